#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmDualFrameSequentialImages.h"

#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace BatchLayout;

void frmDualFrameSequentialImages::CreateControls()
{
    QWidget *content = centralWidget();

    GroupBox1 = MakeGroupBox(content, content, QStringLiteral("Source Folders"), {20, 14, 342, 248});
    Canvas1 = Place(new BatchPreviewCanvas(GroupBox1), content, {34, 71, 140, 140});
    Canvas2 = Place(new BatchPreviewCanvas(GroupBox1), content, {209, 71, 140, 140});
    PushButton1 = Place(new QPushButton(QStringLiteral("Left Image Folder"), GroupBox1), content, {34, 223, 138, 22});
    PushButton5 = Place(new QPushButton(QStringLiteral("Right Image Folder"), GroupBox1), content, {209, 223, 140, 22});
    PopupMenu2 = MakePopupMenu(
        GroupBox1, content,
        {QStringLiteral("Dual Folders"), QStringLiteral(".MPO Files"), QStringLiteral("Side By Side Images")},
        {34, 39, 315, 20});

    GroupBox5 = MakeGroupBox(content, content, QStringLiteral("Output Options"), {20, 278, 342, 88});
    CheckBox3 = MakeCaptioned<QCheckBox>(GroupBox5, content, QStringLiteral("Double Width"), {34, 336, 140, 20});
    CheckBox2 = MakeCaptioned<QCheckBox>(GroupBox5, content, QStringLiteral("Black / White"), {209, 336, 140, 20});
    PopupMenu3 = MakePopupMenu(GroupBox5, content, GlassesMenuCaptions(GlassesMenu::BatchStereo), {34, 304, 315, 20});

    GroupBox2 = MakeGroupBox(content, content, QStringLiteral("Destination"), {374, 14, 414, 352});
    GroupBox7 = MakeGroupBox(GroupBox2, content, QString(), {388, 67, 233, 214});
    CheckBox1 = MakeCaptioned<QCheckBox>(GroupBox7, content, QStringLiteral("JPEG Compression"), {409, 241, 140, 20});
    PushButton2 =
        Place(new QPushButton(QStringLiteral("Locate Destination Folder"), GroupBox7), content, {409, 207, 186, 22});
    GroupBox6 = MakeGroupBox(GroupBox7, content, QString(), {408, 108, 187, 80});
    RadioButton3 =
        MakeCaptioned<QRadioButton>(GroupBox6, content, QStringLiteral("Sequential Filename"), {424, 130, 150, 20});
    RadioButton4 =
        MakeCaptioned<QRadioButton>(GroupBox6, content, QStringLiteral("Original Filename"), {424, 155, 150, 20});
    RadioButton3->setChecked(true);
    Label1 = MakeLabel(GroupBox7, content, QStringLiteral("File Naming:"), {408, 87, 100, 20});
    Canvas3 = Place(new BatchPreviewCanvas(GroupBox2), content, {633, 104, 140, 140});
    ProgressBar1 = MakeProgressBar(GroupBox2, content, {388, 319, 385, 20});
    ShowBarOnlyWhileRunning();

    PushButton3 = Place(new QPushButton(QStringLiteral("Start Conversion"), content), content, {658, 378, 130, 22});
    PushButton3->setDefault(true);
    PushButton4 = Place(new QPushButton(QStringLiteral("Close"), content), content, {20, 378, 130, 22});

    myRunLocked = {GroupBox1, GroupBox2, GroupBox5, PushButton3};
}
