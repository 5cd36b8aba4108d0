#pragma once

#include "app/WorkWindow.h"

/// @brief The "Depthmap Anaglyph" window.
class frmDepthmapAnaglyph : public WorkWindow
{
    Q_OBJECT

public:
    frmDepthmapAnaglyph();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmDepthmapAnaglyph *frmDepthmapAnaglyph();
