#include "frmUnitSize.h"

#include "UnitSize.h"

#include "app/FixedDialog.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel *MakeLabel(QWidget *parent, const QPoint &box, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place.translated(-box));
    label->setFont(LayoutFont(label->font(), 12));
    return label;
}

} // namespace

frmUnitSize::frmUnitSize(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Size"), QSize(378, 212));
    CreateControls();
    Event_Open();
}

void frmUnitSize::CreateControls()
{
    // Controls inside the group box are placed in window coordinates, less the box's own corner.
    const QPoint box(20, 14);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(QRect(box, QSize(338, 144)));
    GroupBox1->setFont(LayoutFont(GroupBox1->font(), 12));
    Label1 = MakeLabel(GroupBox1, box, QStringLiteral("Size"), QRect(42, 43, 40, 20));
    TextField1 = new QLineEdit(GroupBox1);
    TextField1->setGeometry(QRect(84, 42, 80, 22).translated(-box));
    TextField1->setFont(LayoutFont(TextField1->font(), 12));
    PopupMenu1 = new QComboBox(GroupBox1);
    PopupMenu1->setGeometry(QRect(185, 43, 151, 20).translated(-box));
    PopupMenu1->setFont(QFont());
    PopupMenu1->addItems(UnitNames());
    PopupMenu1->setCurrentIndex(0);
    Label2 = MakeLabel(GroupBox1, box, QStringLiteral("Pixels:"), QRect(42, 91, 100, 20));
    Label3 = MakeLabel(GroupBox1, box, QStringLiteral("Inches:"), QRect(223, 91, 113, 20));
    Label4 = MakeLabel(GroupBox1, box, QStringLiteral("Centimeters:"), QRect(42, 123, 131, 20));
    Separator1 = new QFrame(GroupBox1);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(QRect(42, 75, 294, 4).translated(-box));
    Label5 = MakeLabel(GroupBox1, box, QStringLiteral("Millimeters:"), QRect(223, 123, 113, 20));
    PushButton1 = AddCancelButton(*this, QRect(20, 170, 80, 22), [this] { PushButton1_Action(); });
    PushButton2 =
        AddDefaultButton(*this, QStringLiteral("Set"), QRect(278, 170, 80, 22), [this] { PushButton2_Action(); });

    setTabOrder(TextField1, PopupMenu1);
    setTabOrder(PopupMenu1, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    connect(TextField1, &QLineEdit::textChanged, this, &frmUnitSize::TextField1_TextChange);
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, &frmUnitSize::PopupMenu1_Change);
}

void frmUnitSize::TextField1_TextChange()
{
    UpdateLabels();
}

void frmUnitSize::PopupMenu1_Change()
{
    UpdateLabels();
}

void frmUnitSize::PushButton1_Action()
{
    Module1::gHitCancel = true;
    QDialog::reject();
}

void frmUnitSize::reject()
{
    PushButton1_Action();
}

void frmUnitSize::PushButton2_Action()
{
    const double pixels = TypedPixels();
    if (pixels > kLargestUnitSize) {
        Module1::ShowMessageBox(QStringLiteral("Please select a smaller size."), 0);
        return;
    }
    Module1::gDouble = pixels;
    accept();
}

void frmUnitSize::Event_Open()
{
    TextField1->setText(DoubleText(Module1::gDouble));
    UpdateLabels();
}

double frmUnitSize::TypedPixels() const
{
    return ConvertUnitSize(Val(TextField1->text()), TruncateToInteger(Module1::gDouble2), PopupMenu1->currentIndex())
        .pixels;
}

void frmUnitSize::UpdateLabels()
{
    const UnitSizes sizes =
        ConvertUnitSize(Val(TextField1->text()), TruncateToInteger(Module1::gDouble2), PopupMenu1->currentIndex());
    Label2->setText(QStringLiteral("Pixels: ") + DoubleText(sizes.pixels));
    Label3->setText(QStringLiteral("Inches: ") + DoubleText(sizes.inches));
    Label4->setText(QStringLiteral("Centimeters: ") + DoubleText(sizes.centimeters));
    Label5->setText(QStringLiteral("Millimeters: ") + DoubleText(sizes.millimeters));
}
