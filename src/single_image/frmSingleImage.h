#pragma once

#include "app/WorkWindow.h"

/// @brief The "Single Image Anaglyph" window.
class frmSingleImage : public WorkWindow
{
    Q_OBJECT

public:
    frmSingleImage();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmSingleImage *frmSingleImage();
