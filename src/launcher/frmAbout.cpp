/*
 * Lays out a fixed-size About box from labels, two self-painting canvases and a link label, then
 * fills in the version texts. Painting and mouse handlers catch their own exceptions and report
 * them, so none passes through Qt's frames. The child widgets are created with the dialog as
 * parent and are destroyed with it.
 */
#include "frmAbout.h"

#include "App.h"
#include "app/LayoutFont.h"
#include "app/UiServices.h"
#include "app_ui/LayoutControls.h"
#include "app_ui/ReportingErrors.h"
#include "picture/AlphaConversions.h"
#include "picture/ShippedPictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// Serves both as the link's visible text and as the address it opens, since frmAboutLink reads its
// own text; a change here alters both.
const QString frmAbout::kSupportPage = QStringLiteral("quendrel.example.org/support");
const QString frmAbout::kSupportMail = QStringLiteral("support@quendrel.example.org");

namespace {

void SetTextColour(QWidget *widget, QRgb colour)
{
    // This is a copy, so the new colour takes effect only through setPalette. QColor ignores the
    // alpha byte of the value, which makes 0x0000FF an opaque blue.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    widget->setPalette(palette);
}

class SplashCanvas : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    try {
        // Fetched at each paint; a null picture leaves the canvas blank.
        const Picture splash = MainSplash2();
        if (!splash.isNull())
            QPainter(this).drawImage(0, 0, splash);
    } catch (...) {
        ReportCaughtError();
    }
};

} // namespace

void frmAboutLogo::paintEvent(QPaintEvent *)
try {
    const Picture logo = Module1::Transparent(TLXLogo2x1());
    QPainter(this).drawImage(0, 0, logo);
} catch (...) {
    ReportCaughtError();
}

void frmAboutLink::mousePressEvent(QMouseEvent *event)
try {
    // Only a left press arms the link; a press of another button disarms it. Accepting the event
    // keeps it from passing on to the dialog and makes the matching release arrive here.
    myPressed = event->button() == Qt::LeftButton;
    event->accept();
} catch (...) {
    ReportCaughtError();
}

void frmAboutLink::mouseReleaseEvent(QMouseEvent *event)
try {
    event->accept();
    // Reads and clears the flag in one step, so one press opens the page at most once and a
    // release without an armed press does nothing.
    if (!std::exchange(myPressed, false))
        return;
    // The text is written without a scheme; the browser needs one to take it as a web address.
    Ui().openUrl(QUrl::fromUserInput(text()));
} catch (...) {
    ReportCaughtError();
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quendrel"));
    // CustomizeWindowHint drops the default window decorations, so just the title and the close
    // button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(526, 271);

    auto *splash = new SplashCanvas(this);
    splash->setGeometry(20, 14, 225, 225);
    splash->setFocusPolicy(Qt::NoFocus);
    using LayoutControls::MakeLabel;
    QLabel *name = MakeLabel(this, QStringLiteral("Quendrel"), QRect(273, 14, 233, 30), Qt::AlignHCenter, 24);
    versionLabel = MakeLabel(this, QStringLiteral("version"), QRect(273, 46, 233, 20), Qt::AlignHCenter, 12);
    supportLink = new frmAboutLink(kSupportPage, this);
    supportLink->setGeometry(273, 75, 233, 20);
    supportLink->setAlignment(Qt::AlignCenter);
    QFont linkFont = LayoutFont(supportLink->font(), 12);
    linkFont.setUnderline(true);
    supportLink->setFont(linkFont);
    SetTextColour(supportLink, 0x0000FF);
    supportLink->setCursor(Qt::PointingHandCursor);
    QLabel *mail = MakeLabel(this, kSupportMail, QRect(273, 94, 233, 20), Qt::AlignHCenter, 12);
    auto *logo = new frmAboutLogo(this);
    logo->setGeometry(319, 146, 140, 36);
    logo->setFocusPolicy(Qt::NoFocus);
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setGeometry(349, 217, 80, 22);
    // Return presses the default button, which accepts the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    noticeLabel = MakeLabel(this, QString(), QRect(20, 251, 486, 20), Qt::AlignHCenter, 12);
    // The link is left out of this list because it keeps the blue set above.
    for (QLabel *label : {name, versionLabel, mail, noticeLabel})
        SetTextColour(label, 0x000000);

    // Must follow the creation of both labels it writes to; it replaces the placeholder "version"
    // and the empty notice.
    Event_Open();
}

void frmAbout::Event_Open()
{
    versionLabel->setText(App::ShortVersion);
    noticeLabel->setText(App::LongVersion);
}
