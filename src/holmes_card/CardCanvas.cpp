#include "CardCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

QStringList ExtensionsOf(const QString &kind)
{
    if (kind == QLatin1String("JPEG"))
        return {QStringLiteral("jpg"), QStringLiteral("jpeg")};
    if (kind == QLatin1String("GIF"))
        return {QStringLiteral("gif")};
    if (kind == QLatin1String("BMP"))
        return {QStringLiteral("bmp")};
    if (kind == QLatin1String("MPO"))
        return {QStringLiteral("mpo")};
    if (kind == QLatin1String("PICT"))
        return {QStringLiteral("pict"), QStringLiteral("pct"), QStringLiteral("pic")};
    return {};
}

} // namespace

CardCanvas::CardCanvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CardCanvas::AcceptFileDrop(const QStringList &kinds)
{
    myDropKinds = kinds;
    setAcceptDrops(true);
}

bool CardCanvas::DropKindAccepts(const QStringList &kinds, const QString &file)
{
    const QString extension = QFileInfo(file).suffix().toLower();
    for (const QString &kind : kinds)
        if (ExtensionsOf(kind).contains(extension))
            return true;
    return false;
}

QString CardCanvas::DroppedFile(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

void CardCanvas::paintEvent(QPaintEvent *)
{
    if (!Paint)
        return;
    QPainter g(this);
    Paint(g);
}

void CardCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    myPressClaimed = MouseDown && MouseDown(at.x(), at.y());
    event->setAccepted(myPressClaimed);
}

void CardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!myPressClaimed)
        return;
    myPressClaimed = false;
    if (MouseUp) {
        const QPoint at = event->position().toPoint();
        MouseUp(at.x(), at.y());
    }
}

void CardCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DropObject || !event->mimeData()->hasUrls())
        return;
    // A drag that carries no file is taken, so that its drop can tell the user so.
    const QString file = DroppedFile(*event->mimeData());
    if (file.isEmpty() || DropKindAccepts(myDropKinds, file))
        event->acceptProposedAction();
}

void CardCanvas::dropEvent(QDropEvent *event)
{
    if (!DropObject)
        return;
    event->acceptProposedAction();
    DropObject(DroppedFile(*event->mimeData()));
}
