#include "frmDepthmapAnaglyph.h"

#include "DepthmapCanvas.h"
#include "frmDepthmapCreator.h"

#include "app/Module1.h"
#include "picture/AlphaConversions.h"

#include <QPointer>

namespace {

/// The pictures cross to and from the creator as 32-bit copies: neither side draws into the other's.
Picture CopyForCreator(const Picture &picture)
{
    return Module1::ConvertPictureTo32Bit(picture);
}

} // namespace

void frmDepthmapAnaglyph::mCreateDepthmap()
{
    Module1::gPicture = Picture();
    Module1::gPicture2 = CopyForCreator(pSource);
    RunCreator();
}

void frmDepthmapAnaglyph::mEditDepthmap()
{
    if (pDepth.isNull()) {
        Module1::ShowMessageBox(QStringLiteral("No depthmap to edit."), 0);
        return;
    }
    Module1::gPicture = CopyForCreator(pDepth);
    Module1::gPicture2 = CopyForCreator(pSource);
    RunCreator();
}

void frmDepthmapAnaglyph::RunCreator()
{
    const QPointer<class frmDepthmapAnaglyph> self(this);
    frmDepthmapCreator()->ShowModal();
    if (!self || Module1::gPicture.isNull())
        return;
    pDepth = CopyForCreator(Module1::gPicture);
    Canvas1->repaint();
}

bool frmDepthmapAnaglyph::_mnuCreateDepthmap_Action()
{
    mCreateDepthmap();
    return false;
}
