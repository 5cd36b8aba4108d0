#include "BatchLayout.h"
#include "BatchPreviewCanvas.h"
#include "frmSequentialDepthmaps.h"

#include "picture/GlassesCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace BatchLayout;

void frmSequentialDepthmaps::CreateControls()
{
    QWidget *content = centralWidget();

    GroupBox1 = MakeGroupBox(content, content, QStringLiteral("Source Folders"), {20, 14, 342, 214});
    Canvas1 = Place(new BatchPreviewCanvas(GroupBox1), content, {33, 38, 140, 140});
    Canvas2 = Place(new BatchPreviewCanvas(GroupBox1), content, {208, 38, 140, 140});
    PushButton1 = Place(new QPushButton(QStringLiteral("Image Folder"), GroupBox1), content, {33, 190, 138, 22});
    PushButton5 = Place(new QPushButton(QStringLiteral("Depthmap Folder"), GroupBox1), content, {208, 190, 140, 22});

    GroupBox5 = MakeGroupBox(content, content, QStringLiteral("Output Options"), {20, 247, 342, 137});
    StaticText4 = MakeLabel(GroupBox5, content, QStringLiteral("Depth:"), {27, 301, 49, 20});
    StaticText3 = MakeLabel(GroupBox5, content, QStringLiteral("7"), {87, 301, 20, 20});
    CheckBox2 =
        MakeCaptioned<QCheckBox>(GroupBox5, content, QStringLiteral("Scale Depthmap to Picture"), {27, 353, 233, 20});
    CheckBox2->setChecked(true);
    Slider1 = Place(new QSlider(Qt::Horizontal, GroupBox5), content, {27, 324, 321, 26});
    Slider1->setRange(1, 10);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(2);
    Slider1->setTracking(true);
    Slider1->setValue(7);
    PopupMenu2 =
        MakePopupMenu(GroupBox5, content, GlassesMenuCaptions(GlassesMenu::ColourPairsOnly), {27, 271, 321, 20});

    GroupBox2 = MakeGroupBox(content, content, QStringLiteral("Destination"), {374, 14, 414, 313});
    GroupBox7 = MakeGroupBox(GroupBox2, content, QString(), {388, 50, 233, 203});
    CheckBox1 = MakeCaptioned<QCheckBox>(GroupBox7, content, QStringLiteral("JPEG Compression"), {409, 213, 140, 20});
    PushButton2 =
        Place(new QPushButton(QStringLiteral("Locate Destination Folder"), GroupBox7), content, {409, 179, 186, 22});
    GroupBox6 = MakeGroupBox(GroupBox7, content, QString(), {409, 87, 187, 80});
    RadioButton3 =
        MakeCaptioned<QRadioButton>(GroupBox6, content, QStringLiteral("Sequential Filename"), {425, 109, 150, 20});
    RadioButton4 =
        MakeCaptioned<QRadioButton>(GroupBox6, content, QStringLiteral("Original Filename"), {425, 134, 150, 20});
    RadioButton3->setChecked(true);
    Label1 = MakeLabel(GroupBox7, content, QStringLiteral("File Naming:"), {409, 68, 100, 20});
    Canvas3 = Place(new BatchPreviewCanvas(GroupBox2), content, {633, 83, 140, 140});
    ProgressBar1 = MakeProgressBar(GroupBox2, content, {388, 296, 385, 20});

    PushButton3 = Place(new QPushButton(QStringLiteral("Start Conversion"), content), content, {658, 396, 130, 22});
    PushButton3->setDefault(true);
    PushButton4 = Place(new QPushButton(QStringLiteral("Close"), content), content, {20, 396, 130, 22});

    myRunLocked = {GroupBox1, GroupBox2, GroupBox5, PushButton3};
}
