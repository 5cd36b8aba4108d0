#include "SavePicture.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/WindowWork.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/PictureFileIO.h"

#include <QFileInfo>

#include <array>

bool SavePictureFile(const Picture &pic, const QString &path, const char *format, int quality)
{
    try {
        // The picture by value: the window may replace its own while the file is written.
        WindowWork::Run([pic, path, format, quality] { WritePictureFile(pic, path, format, quality); });
    } catch (const FileWriteException &error) {
        // The full path: the reasons (a full disk, a locked or vanished folder) are about where the file
        // was to go, which its name alone does not say.
        Module1::ShowMessageBox(QStringLiteral("Could not save %1: %2.").arg(error.path(), error.reason()), 2);
        return false;
    }
    return true;
}

namespace Module1 {

namespace {

struct WrittenType
{
    const FileType *type;
    const char *format;
};

// The types a picture can be written as, in the order a chosen name is tested against them.
const std::array<WrittenType, 4> &WrittenTypes()
{
    static const std::array<WrittenType, 4> types = {{{&FileTypes1::JPEG(), "JPEG"},
                                                      {&FileTypes1::BMP(), "BMP"},
                                                      {&FileTypes1::PNG(), "PNG"},
                                                      {&FileTypes1::TIFF(), "TIFF"}}};
    return types;
}

const WrittenType *TypeOfName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const WrittenType &written : WrittenTypes())
        if (written.type->Matches(name))
            return &written;
    return nullptr;
}

// A filter line is known by the type name before its patterns: "PNG (*.png *.PNG)" is the PNG type.
const WrittenType *TypeOfFilter(const QString &filter)
{
    const QString name = filter.section(QStringLiteral(" ("), 0, 0).trimmed();
    for (const WrittenType &written : WrittenTypes())
        if (written.type->name().compare(name, Qt::CaseInsensitive) == 0)
            return &written;
    return nullptr;
}

} // namespace

bool ExportThisImageNoQT(const Picture &pic, const QString &defaultName, int quality)
{
    const QStringList filters = FileTypes1::NameFilters({&FileTypes1::JPEG(), &FileTypes1::BMP(), &FileTypes1::PNG()});
    QString proposed = defaultName;
    for (;;) {
        const UiServices::SaveFileResult chosen = Ui().saveFile(nullptr, proposed, filters);
        if (chosen.path.isEmpty())
            return false;
        // Refused by the write, as any other bad argument is: a cancelled dialog never gets that far.
        if (quality < -1 || quality > 100)
            throw OutOfBoundsException(QStringLiteral("The quality %1 is outside 0 to 100.").arg(quality));
        if (const WrittenType *written = TypeOfName(chosen.path))
            return SavePictureFile(pic, chosen.path, written->format, quality);
        const WrittenType *written = TypeOfFilter(chosen.selectedFilter);
        if (!written)
            written = TypeOfFilter(filters.first());
        const QString path = chosen.path + written->type->extensions().first();
        // The user confirmed the name without the extension; a file under the longer name was never
        // shown to them, so it is not replaced without asking again under that name.
        if (!QFileInfo::exists(path))
            return SavePictureFile(pic, path, written->format, quality);
        proposed = path;
    }
}

bool mSavePicture(const Picture &pic, int quality, const QString &defaultName)
{
    return ExportThisImageNoQT(pic, defaultName, quality);
}

} // namespace Module1
