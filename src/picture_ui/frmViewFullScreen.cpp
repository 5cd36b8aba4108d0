#include "frmViewFullScreen.h"

#include "app_ui/ReportingErrors.h"
#include "app_ui/WindowWork.h"
#include "picture/FullScreenGeometry.h"
#include "picture_ui/PicturePass.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/SingleWindow.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {

constexpr QSize kButtonSize{80, 22};
constexpr int kButtonRightMargin = 7;
constexpr int kButtonBottomMargin = 8;

} // namespace

class frmViewFullScreen *frmViewFullScreen()
{
    return SingleWindow<class frmViewFullScreen>::get([] { return new class frmViewFullScreen(); });
}

class frmViewFullScreen *frmViewFullScreenIfOpen()
{
    return SingleWindow<class frmViewFullScreen>::current();
}

frmViewFullScreen::frmViewFullScreen()
{
    setWindowTitle(QStringLiteral("Full Screen"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(300, 300);

    pictureCanvas = new QWidget(this);
    pictureCanvas->setGeometry(0, 0, 300, 300);
    pictureCanvas->setFocusPolicy(Qt::NoFocus);
    pictureCanvas->installEventFilter(this);

    closeButton = new QPushButton(QStringLiteral("&Close"), pictureCanvas);
    closeButton->resize(kButtonSize);
    connect(closeButton, &QPushButton::clicked, this, Reporting(this, &frmViewFullScreen::OnCloseClicked));
    // A plain window has no default or cancel button of its own, so Return and Escape are wired here.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, closeButton, &QPushButton::click);

    drawTimer = new QTimer(this);
    drawTimer->setSingleShot(true);
    drawTimer->setInterval(1);
    connect(drawTimer, &QTimer::timeout, this, Reporting(this, &frmViewFullScreen::OnDrawTimer));
    drawTimer->start();

    setGeometry(Ui().screenGeometry());
    setWindowState(Qt::WindowFullScreen);
}

void frmViewFullScreen::OnPictureCanvasPaint(QPainter &g)
{
    if (!pImage.isNull())
        g.drawImage(0, 0, pImage);
}

void frmViewFullScreen::OnCloseClicked()
{
    close();
}

void frmViewFullScreen::OnDrawTimer()
{
    DrawImage();
}

void frmViewFullScreen::DrawImage()
{
    // The screen's size, not the canvas's: a window manager may apply full-screen mode only after the
    // window is shown, so the canvas can still have its design size when the timer fires.
    const QSize screen = Ui().screenGeometry().size();
    RequirePicture(Module1::pFullScreen, "The full-screen picture");
    // Smooth scaling of a whole camera picture takes long enough to freeze the window; the work keeps its
    // own handle, as another window may put a new picture in Module1::pFullScreen meanwhile.
    pImage = WindowWork::Run([picture = Module1::pFullScreen, screen] {
        return PicturePass::Run("full screen", [&picture, screen] { return FittedOnBlack(picture, screen); });
    });
    pictureCanvas->update();
}

Picture frmViewFullScreen::FittedOnBlack(const Picture &picture, QSize screen)
{
    Picture canvas = NewPicture(screen.width(), screen.height());
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(FitFullScreen(picture.size(), screen), picture);
    painter.end();
    return canvas;
}

bool frmViewFullScreen::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == pictureCanvas && event->type() == QEvent::Paint) {
        QPainter g(pictureCanvas);
        OnPictureCanvasPaint(g);
        return true;
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    ReportCaughtError();
    return true;
}

void frmViewFullScreen::resizeEvent(QResizeEvent *event)
try {
    QWidget::resizeEvent(event);
    pictureCanvas->setGeometry(rect());
    closeButton->move(width() - kButtonRightMargin - kButtonSize.width(),
                      height() - kButtonBottomMargin - kButtonSize.height());
} catch (...) {
    ReportCaughtError();
}

void frmViewFullScreen::closeEvent(QCloseEvent *event)
try {
    event->accept();
    SingleWindow<class frmViewFullScreen>::forget(this);
} catch (...) {
    ReportCaughtError();
}
