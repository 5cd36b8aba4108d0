#include "frmCompressionQuality.h"

#include "app/FixedDialog.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"

#include <QLabel>
#include <QSlider>

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setFont(LayoutFont(label->font(), 12));
    return label;
}

} // namespace

frmCompressionQuality::frmCompressionQuality(QWidget *parent) : QDialog(parent)
{
    SetUpFixedDialog(*this, QStringLiteral("Compression Quality"), QSize(600, 108));
    CreateControls();
    Event_Open();
}

void frmCompressionQuality::CreateControls()
{
    Label1 = MakeLabel(this, QStringLiteral("Compression Quality"), QRect(20, 20, 161, 20));

    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setGeometry(193, 20, 326, 24);
    Slider1->setRange(1, 100);
    Slider1->setValue(1);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(20);
    Slider1->setTracking(true);
    connect(Slider1, &QSlider::valueChanged, this, &frmCompressionQuality::Slider1_ValueChanged);

    lblValue = MakeLabel(this, QStringLiteral("..."), QRect(531, 20, 49, 20));

    PushButton1 =
        AddDefaultButton(*this, QStringLiteral("OK"), QRect(500, 66, 80, 22), [this] { PushButton1_Action(); });
    PushButton2 = AddCancelButton(*this, QRect(20, 66, 80, 22), [this] { PushButton2_Action(); });
}

void frmCompressionQuality::Event_Open()
{
    // The slider holds the value within its range, whatever number is handed in.
    Slider1->setValue(TruncateToInteger(Module1::gDouble));
    // A quality of 1 leaves the slider where it was built and raises no change; the number shows all
    // the same.
    Slider1_ValueChanged();
}

void frmCompressionQuality::Slider1_ValueChanged()
{
    lblValue->setText(QString::number(Slider1->value()));
}

void frmCompressionQuality::PushButton1_Action()
{
    Module1::gDouble = Slider1->value();
    accept();
}

void frmCompressionQuality::PushButton2_Action()
{
    reject();
}
