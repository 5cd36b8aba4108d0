#include "frmDepthmapAnaglyph.h"

#include "app/Module1.h"
#include "picture_ui/Printing.h"

#include <QCheckBox>

bool frmDepthmapAnaglyph::_FileSavePicture_Action()
{
    // Only the flag: the title bar's mark stays as the last conversion set it.
    isDirty = !SaveDocument();
    return false;
}

bool frmDepthmapAnaglyph::_mnuPageSetup_Action()
{
    Module1::ShowPageSetup();
    return false;
}

bool frmDepthmapAnaglyph::_mnuPrint_Action()
{
    Module1::PrintImage(pImage, this, 72, printScaledBox->isChecked());
    return false;
}

bool frmDepthmapAnaglyph::_mnuSIDMHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("SingleImageDepthmap.htm"));
    return false;
}
