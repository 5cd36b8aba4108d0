/*
 * Keeps one shared set of picture file types and hands out references into it, so callers may
 * compare or store their addresses. The accessors go through Types(), which builds the set on
 * first use. NameFilters and IsMPOName don't touch that set: they work only on their arguments.
 */
#include "DialogFileTypes.h"

#include <QFileInfo>

namespace FileTypes1 {

namespace {

struct TypeSet
{
    FileType bmp{QStringLiteral("Bitmap"), QStringLiteral(".bmp")};
    FileType jpeg{QStringLiteral("JPEG"), QStringLiteral(".jpeg;.jpg")};
    FileType gif{QStringLiteral("GIF"), QStringLiteral(".gif")};
    FileType allImages{QStringLiteral("All Images"),
                       QStringLiteral(".bmp; .jpeg; .jpg; .gif; .png; .tif; .tiff; .jps")};
    FileType mpo{QStringLiteral("MPO"), QStringLiteral(".mpo")};
    FileType png{QStringLiteral("PNG"), QStringLiteral(".png")};
    FileType tiff{QStringLiteral("TIFF"), QStringLiteral(".tiff; .tif")};
    // These pointers lead to the members of this same object, so a copied TypeSet would still
    // point into the one it came from.
    QList<const FileType *> all{&bmp, &jpeg, &gif, &allImages, &mpo, &png, &tiff};
};

const TypeSet &Types()
{
    static const TypeSet types;
    return types;
}

} // namespace

const FileType &BMP()
{
    return Types().bmp;
}

const FileType &JPEG()
{
    return Types().jpeg;
}

const FileType &GIF()
{
    return Types().gif;
}

const FileType &AllImages()
{
    return Types().allImages;
}

const FileType &MPO()
{
    return Types().mpo;
}

const FileType &PNG()
{
    return Types().png;
}

const FileType &TIFF()
{
    return Types().tiff;
}

const QList<const FileType *> &pAllFileTypes()
{
    return Types().all;
}

QStringList NameFilters(std::initializer_list<const FileType *> types)
{
    QStringList filters;
    for (const FileType *type : types)
        filters << type->NameFilter();
    return filters;
}

bool IsMPOName(const QString &path)
{
    // A name shorter than four characters is compared whole and so fails; a path ending in "/" has
    // an empty file name and fails too.
    return QFileInfo(path).fileName().right(4).compare(QLatin1String(".mpo"), Qt::CaseInsensitive) == 0;
}

} // namespace FileTypes1
