#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmSequentialImages.h"

#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace BatchLayout;

void frmSequentialImages::CreateControls()
{
    QWidget *content = centralWidget();

    GroupBox1 = MakeGroupBox(content, content, QStringLiteral("Source Folder"), {20, 14, 313, 244});
    StaticText3 = MakeLabel(GroupBox1, content, QStringLiteral("Left"), {33, 38, 127, 20}, Qt::AlignCenter);
    StaticText4 = MakeLabel(GroupBox1, content, QStringLiteral("Right"), {191, 38, 127, 20}, Qt::AlignCenter);
    Canvas1 = Place(new BatchPreviewCanvas(GroupBox1), content, {33, 70, 128, 128});
    Canvas2 = Place(new BatchPreviewCanvas(GroupBox1), content, {191, 70, 128, 128});
    PushButton1 =
        Place(new QPushButton(QStringLiteral("Locate Source Folder"), GroupBox1), content, {98, 217, 159, 22});

    GroupBox2 = MakeGroupBox(content, content, QStringLiteral("Destination"), {345, 14, 423, 244});
    StaticText5 = MakeLabel(GroupBox2, content, QStringLiteral("Converted"), {627, 38, 127, 20}, Qt::AlignCenter);
    Canvas3 = Place(new BatchPreviewCanvas(GroupBox2), content, {627, 62, 128, 128});
    ProgressBar1 = MakeProgressBar(GroupBox2, content, {358, 202, 396, 20});
    GroupBox5 = MakeGroupBox(GroupBox2, content, QString(), {358, 50, 257, 140});
    CheckBox1 = MakeCaptioned<QCheckBox>(GroupBox5, content, QStringLiteral("JPEG Compression"), {378, 127, 187, 20});
    PushButton2 =
        Place(new QPushButton(QStringLiteral("Locate Destination Folder"), GroupBox5), content, {378, 93, 210, 22});

    GroupBox4 = MakeGroupBox(content, content, QStringLiteral("Options"), {20, 270, 313, 54});
    PopupMenu2 = MakePopupMenu(GroupBox4, content, GlassesMenuCaptions(GlassesMenu::BatchStereo), {33, 294, 285, 20});

    PushButton3 = Place(new QPushButton(QStringLiteral("Start Conversion"), content), content, {627, 302, 141, 22});
    PushButton3->setDefault(true);
    PushButton4 = Place(new QPushButton(QStringLiteral("Close"), content), content, {345, 302, 80, 22});

    myRunLocked = {GroupBox1, GroupBox2, GroupBox4, PushButton3};
}
