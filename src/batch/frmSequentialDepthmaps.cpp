#include "frmSequentialDepthmaps.h"

#include "BatchPreviewCanvas.h"
#include "mbDualSequential.h"

#include "app/Module1.h"
#include "app_ui/SingleWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

const QString kHelpPage = QStringLiteral("DualSequentialImages.htm");

} // namespace

class frmSequentialDepthmaps *frmSequentialDepthmaps()
{
    return SingleWindow<class frmSequentialDepthmaps>::get([] { return new class frmSequentialDepthmaps(); });
}

frmSequentialDepthmaps::frmSequentialDepthmaps()
{
    setWindowTitle(QStringLiteral("Batch - Sequential Depthmaps"));
    // The bar's left-source command chooses the image folder, its right-source command the depth maps.
    mbDualSequential(menuBar(), {[this] { PushButton1->click(); }, [this] { PushButton5->click(); },
                                 [this] { PushButton2->click(); }, [this] { close(); },
                                 [] { Module1::OpenThisHelpFile(kHelpPage); }});
    SetContentSize(QSize(808, 438), false);
    CreateControls();
    BindHandlers();
    Timer1->start();
}

void frmSequentialDepthmaps::BindHandlers()
{
    BindBatchControls();
    Canvas2->pressed = [this] { PushButton5->click(); };
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
}

void frmSequentialDepthmaps::forgetWindow()
{
    SingleWindow<class frmSequentialDepthmaps>::forget(this);
}

void frmSequentialDepthmaps::PushButton1_Action()
{
    PickSourceFolder(lsf, pSource, QStringLiteral("Locate the Left Images Source Folder."));
}

void frmSequentialDepthmaps::PushButton5_Action()
{
    PickSourceFolder(rsf, pDepth, QStringLiteral("Locate the Right Images Source Folder."));
}

void frmSequentialDepthmaps::Slider1_ValueChanged()
{
    StaticText3->setText(QString::number(Slider1->value()));
}
