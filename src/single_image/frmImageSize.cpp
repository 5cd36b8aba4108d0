/*
 * Lets the user type a new width and height and turns them into a checked size. The constructor
 * builds and connects the controls before Event_Open fills the two fields. From then on each text
 * change goes through FieldChanged, which may rewrite the other field and then renews the memory
 * caption. Key presses are screened by eventFilter before a field sees them. Proportions start
 * unlinked and are linked by a one-shot timer when events are first processed.
 */
#include "frmImageSize.h"

#include "ImageSizeRules.h"
#include "app_ui/ReportingErrors.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "app_ui/LayoutControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

/// Keys that change a field without adding text to it.
bool IsEditingKey(const QKeyEvent &key)
{
    // These keys come first because several of them, such as Backspace, Tab and Return, carry a
    // control character as text and would fail the text test below.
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
    // Paste must be told apart before the last test: Ctrl+V holds Control and Shift+Insert has no
    // text, so either would pass there as a key that adds nothing.
    if (key.matches(QKeySequence::Paste))
        return false;
    // Shortcuts (select all, copy, cut, undo) add nothing; printable characters do.
    return key.text().isEmpty() || (key.modifiers() & Qt::ControlModifier);
}

} // namespace

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;

frmImageSize::frmImageSize(QSize size, QWidget *parent)
    : QDialog(parent), myWidth(size.width()), myHeight(size.height())
{
    // A height of 0 would otherwise be the divisor of the ratio in Event_Open.
    if (size.isEmpty())
        throw OutOfBoundsException(QStringLiteral("The picture to resize has no pixels."));
    setWindowTitle(QStringLiteral("Size Image"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(205, 182);
    setModal(true);
    CreateControls();
    Event_Open();
}

void frmImageSize::CreateControls()
{
    memoryBox = MakeGroupBox(this, QString(), QRect(20, 14, 165, 84), 12);
    widthLabel =
        MakeLabel(memoryBox, QStringLiteral("Width"), InsideBox(memoryBox, QRect(32, 31, 57, 20)), Qt::AlignLeft);
    widthField = new QLineEdit(memoryBox);
    widthField->setGeometry(InsideBox(memoryBox, QRect(94, 31, 80, 22)));
    heightLabel =
        MakeLabel(memoryBox, QStringLiteral("Height"), InsideBox(memoryBox, QRect(32, 61, 57, 20)), Qt::AlignLeft);
    heightField = new QLineEdit(memoryBox);
    heightField->setGeometry(InsideBox(memoryBox, QRect(94, 61, 80, 22)));
    keepProportionsBox = MakeCheckBox(this, QStringLiteral("Constrain Proportions"), QRect(20, 110, 165, 20), false);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setGeometry(20, 142, 69, 22);
    // Keeps Cancel from taking over the default role when it gets the focus.
    cancelButton->setAutoDefault(false);
    resizeButton = new QPushButton(QStringLiteral("&Resize"), this);
    resizeButton->setGeometry(116, 142, 69, 22);
    resizeButton->setDefault(true);
    keepProportionsTimer = new QTimer(this);
    keepProportionsTimer->setSingleShot(true);
    keepProportionsTimer->setInterval(1);

    setTabOrder(widthField, heightField);
    setTabOrder(heightField, keepProportionsBox);
    setTabOrder(keepProportionsBox, cancelButton);
    setTabOrder(cancelButton, resizeButton);

    connect(widthField, &QLineEdit::textChanged, this, Reporting([this] { OnWidthChanged(); }));
    connect(heightField, &QLineEdit::textChanged, this, Reporting([this] { OnHeightChanged(); }));
    widthField->installEventFilter(this);
    heightField->installEventFilter(this);
    connect(keepProportionsBox, &QCheckBox::toggled, this, Reporting([this] { OnKeepProportionsToggled(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(resizeButton, &QPushButton::clicked, this, Reporting([this] { OnResizeClicked(); }));
    connect(keepProportionsTimer, &QTimer::timeout, this, Reporting([this] { OnKeepProportionsTimer(); }));
    // The timer can fire only when events are processed, so after Event_Open has set the fields
    // and the ratio.
    keepProportionsTimer->start();
}

void frmImageSize::Event_Open()
{
    // Both writes already run the change handlers while myRatio is still 0. Nothing is derived
    // from it, because the check box starts unticked.
    widthField->setText(QString::number(myWidth));
    heightField->setText(QString::number(myHeight));
    myRatio = static_cast<double>(myWidth) / myHeight;
    DisplayMemory();
}

void frmImageSize::OnKeepProportionsTimer()
{
    keepProportionsBox->setChecked(true);
}

void frmImageSize::OnKeepProportionsToggled()
{
    if (!keepProportionsBox->isChecked())
        return;
    // Ticking drops whatever was typed and starts again from the picture's own size.
    widthField->setText(QString::number(myWidth));
    heightField->setText(QString::number(myHeight));
}

void frmImageSize::OnWidthChanged()
{
    FieldChanged(widthField, heightField, true);
}

void frmImageSize::OnHeightChanged()
{
    FieldChanged(heightField, widthField, false);
}

// The ratio is width over height, so a width is divided by it and a height multiplied. For an 800
// x 600 picture it is about 1.333: typing 400 as the width derives about 300 for the height, and
// typing 300 as the height about 400 for the width. ProportionalSide has the last word on the
// number written.
void frmImageSize::FieldChanged(QLineEdit *own, QLineEdit *other, bool ownIsWidth)
{
    if (!isMine && keepProportionsBox->isChecked()) {
        // setText emits textChanged at once, so the other field's handler runs inside this call.
        // The flag limits it to renewing the caption.
        isMine = true;
        const double typed = Val(own->text());
        const double derived = ownIsWidth ? typed / myRatio : typed * myRatio;
        const int side = ImageSizeRules::ProportionalSide(TruncateToInteger(derived), Val(own->text()));
        other->setText(QString::number(side));
        isMine = false;
    }
    DisplayMemory();
}

bool frmImageSize::OnWidthKeyDown(const QKeyEvent &key)
{
    return FieldKeyDown(widthField, key);
}

bool frmImageSize::OnHeightKeyDown(const QKeyEvent &key)
{
    return FieldKeyDown(heightField, key);
}

bool frmImageSize::FieldKeyDown(const QLineEdit *field, const QKeyEvent &key)
{
    // The rule gets the field's value as it stands before the key takes effect.
    return ImageSizeRules::RefusesKey(Val(field->text()), !IsEditingKey(key));
}

// Returning true swallows the key press. An exception is reported here, since it must not travel
// through Qt's event delivery, and the key that caused it is dropped.
bool frmImageSize::eventFilter(QObject *watched, QEvent *event)
try {
    if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        if (watched == widthField)
            return OnWidthKeyDown(key);
        if (watched == heightField)
            return OnHeightKeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    ReportCaughtError();
    return true;
}

void frmImageSize::DisplayMemory()
{
    memoryBox->setTitle(
        ImageSizeRules::MemoryCaption(myWidth, myHeight, Val(widthField->text()), Val(heightField->text())));
}

void frmImageSize::OnResizeClicked()
{
    const double width = Val(widthField->text());
    const double height = Val(heightField->text());
    // The typed numbers are judged before they become integers. A problem leaves the dialog open
    // with no size chosen, so the user can correct the fields.
    const QString problem = ImageSizeRules::SizeProblem(width, height);
    if (!problem.isEmpty()) {
        Module1::ShowMessageBox(problem, 0);
        return;
    }
    myChosenSize = QSize(TruncateToInteger(width), TruncateToInteger(height));
    accept();
}
