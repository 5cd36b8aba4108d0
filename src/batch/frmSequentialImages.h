#pragma once

#include "app/WorkWindow.h"

/// @brief The "Sequential Images" window.
class frmSequentialImages : public WorkWindow
{
    Q_OBJECT

public:
    frmSequentialImages();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmSequentialImages *frmSequentialImages();
