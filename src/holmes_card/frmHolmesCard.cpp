#include "frmHolmesCard.h"

#include "app/SingleWindow.h"

class frmHolmesCard *frmHolmesCard()
{
    return SingleWindow<class frmHolmesCard>::get([] { return new class frmHolmesCard(); });
}

frmHolmesCard::frmHolmesCard()
{
    setWindowTitle(QStringLiteral("Holmes Card"));
    AddFileCloseMenu();
    SetContentSize(QSize(784, 596), true);
}

void frmHolmesCard::forgetWindow()
{
    SingleWindow<class frmHolmesCard>::forget(this);
}
