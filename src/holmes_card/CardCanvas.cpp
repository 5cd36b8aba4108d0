/*
 * Decides by file extension whether a canvas takes a dragged file. AcceptFileDrop stores the kinds
 * and switches dropping on; TakesDrag then tests each file against them.
 */
#include "CardCanvas.h"

#include <QFileInfo>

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
    // An unknown kind matches no file. Kind names are compared exactly, so "jpeg" in lower case
    // counts as unknown.
    return {};
}

} // namespace

void CardCanvas::AcceptFileDrop(const QStringList &kinds)
{
    myDropKinds = kinds;
    AcceptFileDrops();
}

bool CardCanvas::DropKindAccepts(const QStringList &kinds, const QString &file)
{
    // Only the part after the last dot counts: "view.old.JPG" gives "jpg".
    const QString extension = QFileInfo(file).suffix().toLower();
    for (const QString &kind : kinds)
        if (ExtensionsOf(kind).contains(extension))
            return true;
    return false;
}

bool CardCanvas::TakesDrag(const QString &file) const
{
    return file.isEmpty() || DropKindAccepts(myDropKinds, file);
}
