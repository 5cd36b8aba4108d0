#include "frmImageSize.h"

#include "ImageSizeRules.h"

#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "picture/Picture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

/// Keys that change a field without adding text to it.
bool IsEditingKey(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    if (key.matches(QKeySequence::Paste))
        return false;
    // Shortcuts (select all, copy, cut, undo) add nothing; printable characters do.
    return key.text().isEmpty() || (key.modifiers() & Qt::ControlModifier);
}

} // namespace

frmImageSize::frmImageSize(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Size Image"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(205, 182);
    setModal(true);
    CreateControls();
    Event_Open();
}

void frmImageSize::CreateControls()
{
    GroupBox1 = new QGroupBox(QString(), this);
    GroupBox1->setGeometry(20, 14, 165, 84);
    GroupBox1->setFont(LayoutFont(GroupBox1->font(), 12));
    // Controls inside the box are given in window coordinates, less the box's corner.
    const QPoint box(20, 14);
    StaticText1 = MakeLabel(GroupBox1, QStringLiteral("Width"), QRect(QPoint(32, 31) - box, QSize(57, 20)));
    EditField1 = new QLineEdit(GroupBox1);
    EditField1->setGeometry(QRect(QPoint(94, 31) - box, QSize(80, 22)));
    StaticText2 = MakeLabel(GroupBox1, QStringLiteral("Height"), QRect(QPoint(32, 61) - box, QSize(57, 20)));
    EditField2 = new QLineEdit(GroupBox1);
    EditField2->setGeometry(QRect(QPoint(94, 61) - box, QSize(80, 22)));
    CheckBox1 = new QCheckBox(QStringLiteral("Constrain Proportions"), this);
    CheckBox1->setGeometry(20, 110, 165, 20);
    PushButton1 = new QPushButton(QStringLiteral("&Cancel"), this);
    PushButton1->setGeometry(20, 142, 69, 22);
    PushButton1->setAutoDefault(false);
    PushButton2 = new QPushButton(QStringLiteral("&Resize"), this);
    PushButton2->setGeometry(116, 142, 69, 22);
    PushButton2->setDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);

    setTabOrder(EditField1, EditField2);
    setTabOrder(EditField2, CheckBox1);
    setTabOrder(CheckBox1, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    connect(EditField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
    connect(EditField2, &QLineEdit::textChanged, this, [this] { EditField2_TextChange(); });
    EditField1->installEventFilter(this);
    EditField2->installEventFilter(this);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });
    Timer1->start();
}

void frmImageSize::Event_Open()
{
    const Picture &picture = Module1::gPicture;
    RequirePicture(picture, "the picture to resize");
    EditField1->setText(QString::number(picture.width()));
    EditField2->setText(QString::number(picture.height()));
    myRatio = static_cast<double>(picture.width()) / picture.height();
    myWidth = picture.width();
    myHeight = picture.height();
    DisplayMemory();
}

void frmImageSize::Timer1_Action()
{
    CheckBox1->setChecked(true);
}

void frmImageSize::CheckBox1_Action()
{
    if (!CheckBox1->isChecked())
        return;
    EditField1->setText(QString::number(myWidth));
    EditField2->setText(QString::number(myHeight));
}

void frmImageSize::EditField1_TextChange()
{
    FieldChanged(EditField1, EditField2, true);
}

void frmImageSize::EditField2_TextChange()
{
    FieldChanged(EditField2, EditField1, false);
}

void frmImageSize::FieldChanged(QLineEdit *own, QLineEdit *other, bool ownIsWidth)
{
    if (!isMine && CheckBox1->isChecked()) {
        isMine = true;
        const double typed = Val(own->text());
        const double derived = ownIsWidth ? typed / myRatio : typed * myRatio;
        const int side = ImageSizeRules::ProportionalSide(TruncateToInteger(derived), Val(own->text()));
        other->setText(QString::number(side));
        isMine = false;
    }
    DisplayMemory();
}

bool frmImageSize::EditField1_KeyDown(const QKeyEvent &key)
{
    return FieldKeyDown(EditField1, key);
}

bool frmImageSize::EditField2_KeyDown(const QKeyEvent &key)
{
    return FieldKeyDown(EditField2, key);
}

bool frmImageSize::FieldKeyDown(const QLineEdit *field, const QKeyEvent &key)
{
    return ImageSizeRules::RefusesKey(Val(field->text()), !IsEditingKey(key));
}

bool frmImageSize::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        if (watched == EditField1)
            return EditField1_KeyDown(key);
        if (watched == EditField2)
            return EditField2_KeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}

void frmImageSize::DisplayMemory()
{
    GroupBox1->setTitle(
        ImageSizeRules::MemoryCaption(myWidth, myHeight, Val(EditField1->text()), Val(EditField2->text())));
}

void frmImageSize::PushButton1_Action()
{
    reject();
}

void frmImageSize::reject()
{
    Module1::gPicture = Picture();
    QDialog::reject();
}

void frmImageSize::PushButton2_Action()
{
    const double width = Val(EditField1->text());
    const double height = Val(EditField2->text());
    const QString problem = ImageSizeRules::SizeProblem(width, height);
    if (!problem.isEmpty()) {
        Module1::ShowMessageBox(problem, 0);
        return;
    }
    const QSize size(TruncateToInteger(width), TruncateToInteger(height));
    Picture resized = Module1::gPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (resized.format() != QImage::Format_RGB32)
        resized = resized.convertToFormat(QImage::Format_RGB32);
    // The same size still gives a picture of its own.
    resized.detach();
    Module1::gPicture = resized;
    accept();
}
