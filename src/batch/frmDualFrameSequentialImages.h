#pragma once

#include "app/WorkWindow.h"

/// @brief The "Batch - Dual Images" window.
class frmDualFrameSequentialImages : public WorkWindow
{
    Q_OBJECT

public:
    frmDualFrameSequentialImages();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmDualFrameSequentialImages *frmDualFrameSequentialImages();
