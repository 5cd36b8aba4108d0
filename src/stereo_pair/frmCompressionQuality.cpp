#include "frmCompressionQuality.h"

#include "app/UiServices.h"
#include "app_ui/FixedDialog.h"
#include "app_ui/LayoutControls.h"
#include "app_ui/ReportingErrors.h"

#include <QLabel>
#include <QSlider>

using LayoutControls::MakeLabel;

std::optional<int> AskCompressionQuality(QWidget *parent, int quality)
{
    frmCompressionQuality dialog(quality, parent);
    Ui().showModal(dialog);
    return dialog.chosenQuality();
}

frmCompressionQuality::frmCompressionQuality(int quality, QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Compression Quality"), QSize(600, 108));
    CreateControls();
    // The slider holds the value within its range, whatever number is handed in.
    qualitySlider->setValue(quality);
    // A quality of 1 leaves the slider where it was built and raises no change; the number shows all
    // the same.
    OnQualityChanged();
}

void frmCompressionQuality::CreateControls()
{
    qualityCaption = MakeLabel(this, QStringLiteral("Compression Quality"), QRect(20, 20, 161, 20), Qt::AlignLeft, 12);

    qualitySlider = LayoutControls::MakeSlider(this, Qt::Horizontal, QRect(193, 20, 326, 24), 1, 100, 1, 20);
    connect(qualitySlider, &QSlider::valueChanged, this, Reporting(this, &frmCompressionQuality::OnQualityChanged));

    lblValue = MakeLabel(this, QStringLiteral("..."), QRect(531, 20, 49, 20), Qt::AlignLeft, 12);

    okButton = AddDefaultButton(*this, QStringLiteral("OK"), QRect(500, 66, 80, 22), [this] { OnOkClicked(); });
    cancelButton = AddCancelButton(*this, QRect(20, 66, 80, 22), [this] { reject(); });
}

void frmCompressionQuality::OnQualityChanged()
{
    lblValue->setText(QString::number(qualitySlider->value()));
}

void frmCompressionQuality::OnOkClicked()
{
    myChosen = qualitySlider->value();
    accept();
}
