#pragma once

#include "app/WorkWindow.h"

/// @brief The "Holmes Card" window.
class frmHolmesCard : public WorkWindow
{
    Q_OBJECT

public:
    frmHolmesCard();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmHolmesCard *frmHolmesCard();
