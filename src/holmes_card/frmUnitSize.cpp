/*
 * Takes one typed number and one unit as its only input and derives every result from them. The
 * constructor builds the controls, puts the starting size in the field and fills the four labels;
 * from then on each edit of the number or change of unit runs UpdateLabels. "Set" converts the
 * same input again through TypedPixels, stores the pixels and accepts the dialog, so the stored
 * result stays empty until that has succeeded.
 */
#include "frmUnitSize.h"

#include "UnitSize.h"
#include "app_ui/ReportingErrors.h"

#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using LayoutControls::InsideBox;
using LayoutControls::MakeLabel;

frmUnitSize::frmUnitSize(double size, double resolution, QWidget *parent)
    : QDialog(parent), myResolution(TruncateToInteger(resolution))
{
    SetUpFixedDialog(*this, QStringLiteral("Size"), QSize(378, 212));
    CreateControls();
    // CreateControls must come first: it creates sizeField and connects textChanged, so this call
    // can already refresh the labels. The explicit UpdateLabels covers the case where the text
    // does not change and no signal is sent.
    sizeField->setText(DoubleText(size));
    UpdateLabels();
}

void frmUnitSize::CreateControls()
{
    CreateSizeBox();
    cancelButton = AddCancelButton(*this, QRect(20, 170, 80, 22), [this] { reject(); });
    setButton = AddDefaultButton(*this, QStringLiteral("Set"), QRect(278, 170, 80, 22), [this] { OnSetClicked(); });

    // Each call places its second widget right after its first, which chains size, unit, "Cancel",
    // "Set". All four must exist by now.
    setTabOrder(sizeField, unitMenu);
    setTabOrder(unitMenu, cancelButton);
    setTabOrder(cancelButton, setButton);

    // Connected last on purpose: filling the menu in CreateSizeBox changes its index while the
    // labels are still null, and UpdateLabels writes to all four.
    connect(sizeField, &QLineEdit::textChanged, this, Reporting(this, &frmUnitSize::OnSizeChanged));
    connect(unitMenu, &QComboBox::currentIndexChanged, this, Reporting(this, &frmUnitSize::OnUnitChanged));
}

void frmUnitSize::CreateSizeBox()
{
    sizeBox = LayoutControls::MakeGroupBox(this, QString(), QRect(20, 14, 338, 144), 12);
    sizeLabel =
        MakeLabel(sizeBox, QStringLiteral("Size"), InsideBox(sizeBox, QRect(42, 43, 40, 20)), Qt::AlignLeft, 12);
    sizeField = new QLineEdit(sizeBox);
    sizeField->setGeometry(InsideBox(sizeBox, QRect(84, 42, 80, 22)));
    sizeField->setFont(LayoutFont(sizeField->font(), 12));
    unitMenu = new QComboBox(sizeBox);
    unitMenu->setGeometry(InsideBox(sizeBox, QRect(185, 43, 151, 20)));
    unitMenu->setFont(QFont());
    // The position in this list is the unit number handed to ConvertUnitSize, so the two must keep
    // the same order.
    unitMenu->addItems(UnitNames());
    unitMenu->setCurrentIndex(0);
    pixelsLabel =
        MakeLabel(sizeBox, QStringLiteral("Pixels:"), InsideBox(sizeBox, QRect(42, 91, 100, 20)), Qt::AlignLeft, 12);
    inchesLabel =
        MakeLabel(sizeBox, QStringLiteral("Inches:"), InsideBox(sizeBox, QRect(223, 91, 113, 20)), Qt::AlignLeft, 12);
    centimetersLabel = MakeLabel(sizeBox, QStringLiteral("Centimeters:"), InsideBox(sizeBox, QRect(42, 123, 131, 20)),
                                 Qt::AlignLeft, 12);
    unitsRule = new QFrame(sizeBox);
    unitsRule->setFrameShape(QFrame::HLine);
    unitsRule->setFrameShadow(QFrame::Sunken);
    unitsRule->setGeometry(InsideBox(sizeBox, QRect(42, 75, 294, 4)));
    millimetersLabel = MakeLabel(sizeBox, QStringLiteral("Millimeters:"), InsideBox(sizeBox, QRect(223, 123, 113, 20)),
                                 Qt::AlignLeft, 12);
}

void frmUnitSize::OnSizeChanged()
{
    UpdateLabels();
}

void frmUnitSize::OnUnitChanged()
{
    UpdateLabels();
}

void frmUnitSize::OnSetClicked()
{
    const double pixels = TypedPixels();
    // The limit itself passes: 4000 is accepted, 4000.5 is refused. A refusal leaves the dialog
    // open with the typed text and stores nothing.
    if (pixels > kLargestUnitSize) {
        Module1::ShowMessageBox(QStringLiteral("Please select a smaller size."), 0);
        return;
    }
    // Stored before accept(), so the caller finds the value as soon as the dialog has closed.
    myChosenPixels = pixels;
    accept();
}

double frmUnitSize::TypedPixels() const
{
    return ConvertUnitSize(Val(sizeField->text()), myResolution, unitMenu->currentIndex()).pixels;
}

void frmUnitSize::UpdateLabels()
{
    // One conversion feeds all four labels, so they describe the same input. TypedPixels passes
    // the same three arguments, which keeps the pixel label and the result of "Set" equal; change
    // both together.
    const UnitSizes sizes = ConvertUnitSize(Val(sizeField->text()), myResolution, unitMenu->currentIndex());
    pixelsLabel->setText(QStringLiteral("Pixels: ") + DoubleText(sizes.pixels));
    inchesLabel->setText(QStringLiteral("Inches: ") + DoubleText(sizes.inches));
    centimetersLabel->setText(QStringLiteral("Centimeters: ") + DoubleText(sizes.centimeters));
    millimetersLabel->setText(QStringLiteral("Millimeters: ") + DoubleText(sizes.millimeters));
}
