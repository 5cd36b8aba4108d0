#pragma once

#include "app/WorkWindow.h"

/// @brief The "Batch - Sequential Depthmaps" window.
class frmSequentialDepthmaps : public WorkWindow
{
    Q_OBJECT

public:
    frmSequentialDepthmaps();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmSequentialDepthmaps *frmSequentialDepthmaps();
