#pragma once

#include "picture/Picture.h"

#include <QWidget>

class QPainter;
class QPushButton;
class QTimer;

/// @brief The full-screen viewer: Module1::pFullScreen alone on black, shrunk until it fits the screen and
///        centred, with one "&Close" button (Return and Escape press it too). Not modal.
/// @note Callers store their picture in Module1::pFullScreen and call frmViewFullScreen(); the viewer reads
///       it when it draws, 1 ms after opening, and never changes it.
class frmViewFullScreen : public QWidget
{
    Q_OBJECT

public:
    frmViewFullScreen();

    QWidget *pictureCanvas = nullptr;
    QPushButton *closeButton = nullptr;
    /// One shot, 1 ms: draws once the window is up.
    QTimer *drawTimer = nullptr;

    /// The screen-sized picture the canvas shows; nil until the first draw.
    Picture pImage;

    void OnPictureCanvasPaint(QPainter &g);
    void OnCloseClicked();
    void OnDrawTimer();
    /// Makes pImage: black, the screen's size, with Module1::pFullScreen fitted and centred on it.
    /// @throws NilObjectException when Module1::pFullScreen is nil.
    /// @note The drawing runs as window work: the window goes on repainting, and a close waits for it.
    void DrawImage();
    /// A black picture of `screen`'s size with `picture` fitted and centred on it; reads only `picture`.
    static Picture FittedOnBlack(const Picture &picture, QSize screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

/// The open viewer, or a new one, shown full screen.
class frmViewFullScreen *frmViewFullScreen();
/// The open viewer, or nullptr: never builds one.
class frmViewFullScreen *frmViewFullScreenIfOpen();
