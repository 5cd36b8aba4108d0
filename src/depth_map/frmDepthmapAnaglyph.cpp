#include "frmDepthmapAnaglyph.h"

#include "app/SingleWindow.h"

class frmDepthmapAnaglyph *frmDepthmapAnaglyph()
{
    return SingleWindow<class frmDepthmapAnaglyph>::get([] { return new class frmDepthmapAnaglyph(); });
}

frmDepthmapAnaglyph::frmDepthmapAnaglyph()
{
    setWindowTitle(QStringLiteral("Depthmap Anaglyph"));
    AddFileCloseMenu();
    SetContentSize(QSize(783, 663), true);
}

void frmDepthmapAnaglyph::forgetWindow()
{
    SingleWindow<class frmDepthmapAnaglyph>::forget(this);
}
