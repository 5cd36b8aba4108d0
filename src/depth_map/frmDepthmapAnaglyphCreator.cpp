/*
 * Opens the modal creator for a new depth map or for the current one, and takes its drawing back
 * as pDepth. Both entry points meet in RunCreator, where a null picture means a new drawing. The
 * source picture goes along as the overlay.
 */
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
    RunCreator(Picture());
}

void frmDepthmapAnaglyph::mEditDepthmap()
{
    if (pDepth.isNull()) {
        Module1::ShowMessageBox(QStringLiteral("No depthmap to edit."), 0);
        return;
    }
    RunCreator(CopyForCreator(pDepth));
}

void frmDepthmapAnaglyph::RunCreator(const Picture &edit)
{
    // ShowModal runs an event loop in which this window can be destroyed, so the guard is tested
    // before any member is touched.
    const QPointer<class frmDepthmapAnaglyph> self(this);
    const std::optional<Picture> drawn = frmDepthmapCreator(edit, CopyForCreator(pSource))->ShowModal();
    if (!self || !drawn)
        return;
    pDepth = CopyForCreator(*drawn);
    depthmapCanvas->repaint();
}

bool frmDepthmapAnaglyph::_mnuCreateDepthmap_Action()
{
    mCreateDepthmap();
    return false;
}
