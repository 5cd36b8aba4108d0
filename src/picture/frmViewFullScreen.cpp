/*
 * Shows one picture, scaled over black, in a full-screen window obtained through SingleWindow. The
 * constructor builds the controls and starts a one-shot timer; when it fires, DrawImage composes
 * Module1::pFullScreen into pImage, and each later paint of the canvas only copies pImage.
 * Module1::pFullScreen must therefore hold the picture by the time the timer fires. The button and
 * the keys close the window through close(), which ends in closeEvent.
 */
#include "frmViewFullScreen.h"

#include "FullScreenGeometry.h"

#include "app/Module1.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"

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
    // Uses current() rather than get() with a factory, so asking does not make a window.
    return SingleWindow<class frmViewFullScreen>::current();
}

frmViewFullScreen::frmViewFullScreen()
{
    setWindowTitle(QStringLiteral("Full Screen"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(300, 300);

    Canvas1 = new QWidget(this);
    Canvas1->setGeometry(0, 0, 300, 300);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->installEventFilter(this);

    // A child of the canvas, so it is drawn over the picture and its position counts from the
    // canvas's corner.
    PushButton1 = new QPushButton(QStringLiteral("&Close"), Canvas1);
    PushButton1->resize(kButtonSize);
    connect(PushButton1, &QPushButton::clicked, this, &frmViewFullScreen::PushButton1_Action);
    // A plain window has no default or cancel button of its own, so Return and Escape are wired here.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, PushButton1, &QPushButton::click);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &frmViewFullScreen::Timer1_Action);
    // The timeout needs the event loop, so DrawImage runs after the constructor has returned, and
    // the timer calls it once.
    Timer1->start();

    setGeometry(Ui().screenGeometry());
    setWindowState(Qt::WindowFullScreen);
}

void frmViewFullScreen::Canvas1_Paint(QPainter &g)
{
    // Until DrawImage has run, pImage is null and nothing is drawn.
    if (!pImage.isNull())
        g.drawImage(0, 0, pImage);
}

void frmViewFullScreen::PushButton1_Action()
{
    close();
}

void frmViewFullScreen::Timer1_Action()
{
    DrawImage();
}

void frmViewFullScreen::DrawImage()
{
    // The screen's size, not the canvas's: a window manager may apply full-screen mode only after the
    // window is shown, so the canvas can still have its design size when the timer fires.
    const QSize screen = Ui().screenGeometry().size();
    RequirePicture(Module1::pFullScreen, "The full-screen picture");
    Picture canvas = NewPicture(screen.width(), screen.height());
    canvas.fill(Qt::black);
    const QRect place = FitFullScreen(Module1::pFullScreen.size(), screen);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, Module1::pFullScreen);
    }
    pImage = canvas;
    Canvas1->update();
}

bool frmViewFullScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Canvas1 && event->type() == QEvent::Paint) {
        QPainter g(Canvas1);
        Canvas1_Paint(g);
        // True ends the event here, so the widget's own paint handling does not run as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmViewFullScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Canvas1->setGeometry(rect());
    // Keeps the button at a fixed distance from the bottom right corner: at 1920 by 1080 it goes
    // to x = 1920 - 7 - 80 = 1833 and y = 1080 - 8 - 22 = 1050.
    PushButton1->move(width() - kButtonRightMargin - kButtonSize.width(),
                      height() - kButtonBottomMargin - kButtonSize.height());
}

void frmViewFullScreen::closeEvent(QCloseEvent *event)
{
    event->accept();
    SingleWindow<class frmViewFullScreen>::forget(this);
}
