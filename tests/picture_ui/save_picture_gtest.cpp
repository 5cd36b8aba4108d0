#include "app/ErrorReport.h"
#include "app/Exceptions.h"
#include "picture/DialogFileTypes.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/SavePicture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

const QString kJpegFilter = QStringLiteral("JPEG (*.jpeg *.JPEG *.jpg *.JPG)");
const QString kBitmapFilter = QStringLiteral("Bitmap (*.bmp *.BMP)");
const QString kPngFilter = QStringLiteral("PNG (*.png *.PNG)");

Picture Sample(int width = 64, int height = 48)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x * 4, y * 5, (x + y) % 256);
    }
    return picture;
}

// The first line of the error report for what `save` throws, or "nothing thrown".
QString ReportedBy(const std::function<void()> &save)
{
    try {
        save();
    } catch (const std::exception &error) {
        return ErrorReportText(error).section(u'\n', 0, 0);
    }
    return QStringLiteral("nothing thrown");
}

// Root, which the tests may run as, writes through any permission bits, so a case about them runs in a
// child process that becomes an ordinary user first. The child works in `folder` by relative paths: the
// private temporary folders above it are closed to other users. It passes when `work` gives `expected`.
// The child is a fresh run of this test program up to this point, with threads of its own: a save writes
// away from the window's thread, on the thread pool, which a mere fork would have without its threads.
void ExpectAsOrdinaryUser(const QString &folder, const std::function<QString()> &work, const QString &expected)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (chdir(QFile::encodeName(folder).constData()) != 0 ||
                (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))) {
                std::perror("cannot become an ordinary user in the test folder");
                std::_Exit(2);
            }
            const QString got = work();
            std::fprintf(stderr, "%s\n", qPrintable(got));
            std::_Exit(got == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "expected: " << expected.toStdString();
}

QByteArray FormatOf(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

class SavePictureTest : public testing::Test
{
protected:
    void SetUp() override { ui = ScriptedUiServices::Install(); }

    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ScriptedUiServices *ui = nullptr;
};

} // namespace

TEST(FileTypes1, TheSevenTypesAndTheirDialogFilters)
{
    const QStringList names{"Bitmap", "JPEG", "GIF", "All Images", "MPO", "PNG", "TIFF"};
    ASSERT_EQ(FileTypes1::pAllFileTypes().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(FileTypes1::pAllFileTypes()[i]->name(), names[i]);
    EXPECT_EQ(&FileTypes1::PNG(), &FileTypes1::PNG());
    EXPECT_EQ(&FileTypes1::PNG(), FileTypes1::pAllFileTypes()[5]);
    EXPECT_EQ(FileTypes1::AllImages().extensionsText(), ".bmp; .jpeg; .jpg; .gif; .png; .tif; .tiff; .jps");
    EXPECT_EQ(FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}),
              QStringList({"All Images (*.bmp *.BMP *.jpeg *.JPEG *.jpg *.JPG *.gif *.GIF *.png *.PNG *.tif *.TIF "
                           "*.tiff *.TIFF *.jps *.JPS)",
                           "MPO (*.mpo *.MPO)"}));
    EXPECT_TRUE(FileTypes1::AllImages().Matches("stereo.JPS"));
    EXPECT_TRUE(FileTypes1::TIFF().Matches("scan.tif"));
    EXPECT_FALSE(FileTypes1::MPO().Matches("scan.tif"));
    EXPECT_FALSE(FileTypes1::MPO().Matches("mpo"));
}

TEST_F(SavePictureTest, TheChosenNameOrTheChosenTypeDecidesTheFormat)
{
    struct Case
    {
        const char *typed;   ///< the name the user typed
        QString filter;      ///< the type chosen in the dialog
        const char *written; ///< the file written
        QByteArray format;
    };
    // clang-format off
    const Case cases[] = {
        {"a.jpg",  kJpegFilter,   "a.jpg",       "jpeg"},
        {"b.JPEG", kPngFilter,    "b.JPEG",      "jpeg"},
        {"c.bmp",  kJpegFilter,   "c.bmp",       "bmp"},
        {"d.png",  kBitmapFilter, "d.png",       "png"},
        {"e.tif",  kPngFilter,    "e.tif",       "tiff"},
        // No extension, or one that names no type we write: the dialog's type, with its extension.
        {"f",      kPngFilter,    "f.png",       "png"},
        {"g",      kBitmapFilter, "g.bmp",       "bmp"},
        {"h.txt",  kJpegFilter,   "h.txt.jpeg",  "jpeg"},
        {"i.gif",  kPngFilter,    "i.gif.png",   "png"},
        // A dialog that gives the chosen filter in its own words still names the type.
        {"j",      "Bitmap (*.bmp)", "j.bmp",   "bmp"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui->expectSaveFile(path(c.typed), c.filter);
        EXPECT_TRUE(Module1::ExportThisImageNoQT(Sample(), QStringLiteral("New Depthmap"), 100));
        EXPECT_EQ(FormatOf(path(c.written)), c.format);
        EXPECT_EQ(LoadPicture(path(c.written)).size(), QSize(64, 48));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), std::size(cases));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_EQ(ui->log.first(),
              QStringLiteral("save: New Depthmap [%1;;%2;;%3]").arg(kJpegFilter, kBitmapFilter, kPngFilter));
}

TEST_F(SavePictureTest, SavePictureTakesTheQualityBeforeTheName)
{
    ui->expectSaveFile(path("low.jpg"));
    ui->expectSaveFile(path("high.jpg"));
    EXPECT_TRUE(Module1::mSavePicture(Sample(), 5, QStringLiteral("New Anaglyph Image")));
    EXPECT_TRUE(Module1::mSavePicture(Sample(), 100, QStringLiteral("Trip")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_TRUE(ui->log[0].startsWith("save: New Anaglyph Image ["));
    EXPECT_TRUE(ui->log[1].startsWith("save: Trip ["));
    EXPECT_LT(QFileInfo(path("low.jpg")).size() * 2, QFileInfo(path("high.jpg")).size());
}

TEST_F(SavePictureTest, CancellingWritesNothing)
{
    ui->expectSaveFile(QString());
    EXPECT_FALSE(Module1::mSavePicture(Sample(), 100, QStringLiteral("New Anaglyph Image")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SavePictureTest, AnAddedExtensionNeverReplacesAFileUnasked)
{
    QFile existing(path("pair.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's file");
    existing.close();

    // The dialog confirmed "pair"; "pair.png" is asked for again under its own name.
    ui->expectSaveFile(path("pair"), kPngFilter);
    ui->expectSaveFile(path("other.png"));
    EXPECT_TRUE(Module1::mSavePicture(Sample(), 100, QStringLiteral("pair")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_TRUE(ui->log[1].startsWith(QStringLiteral("save: ") + path("pair.png") + " ["));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "the user's file");
    EXPECT_EQ(FormatOf(path("other.png")), "png");
}

TEST_F(SavePictureTest, AFailedWriteNamesTheFileAndTheReasonAndKeepsWhatWasThere)
{
    QFile plainFile(path("not a folder"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.png"));

    const struct
    {
        QString chosen;  ///< the name confirmed in the dialog
        QString filter;  ///< the type chosen there
        QString written; ///< the file that was to be written
        int error;       ///< the reason's error number; 0 where the reason is Qt's own
    } cases[] = {
        {path("not a folder/x.png"), kPngFilter, path("not a folder/x.png"), ENOTDIR},
        {path("missing folder/x.png"), kPngFilter, path("missing folder/x.png"), ENOENT},
        // The extension the dialog's type adds is part of the name the message gives.
        {path("missing folder/y"), kBitmapFilter, path("missing folder/y.bmp"), ENOENT},
        {path("taken.png"), kPngFilter, path("taken.png"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.chosen));
        // The writer names the failure for whoever catches it; a save the user asked for tells it once,
        // as a stop message, and answers that nothing was saved.
        try {
            WritePictureFile(Sample(), c.written, "PNG");
            ADD_FAILURE() << "nothing thrown";
        } catch (const FileWriteException &error) {
            EXPECT_EQ(error.path(), c.written);
            EXPECT_EQ(error.message(), QStringLiteral("Could not write %1: %2").arg(c.written, error.reason()));
            if (c.error != 0) {
                EXPECT_EQ(error.reason().toStdString(), SystemReason(c.error).toStdString());
            }
        }
        const int shown = ui->messages.size();
        ui->expectSaveFile(c.chosen, c.filter);
        ui->expectMessage();
        EXPECT_FALSE(Module1::mSavePicture(Sample(), 100, QStringLiteral("x")));
        ASSERT_EQ(ui->messages.size(), shown + 1);
        const QString told = ui->messages.last();
        const QString named = QStringLiteral("2|Could not save %1: ").arg(c.written);
        if (c.error != 0) {
            EXPECT_EQ(told.toStdString(), (named + SystemReason(c.error) + u'.').toStdString());
        } else {
            EXPECT_TRUE(told.startsWith(named)) << qPrintable(told);
            EXPECT_GT(told.size(), named.size() + 1);
            EXPECT_TRUE(told.endsWith(u'.')) << qPrintable(told);
            EXPECT_FALSE(told.contains(QStringLiteral("Unknown error"))) << qPrintable(told);
        }
    }
    EXPECT_TRUE(QFileInfo(path("taken.png")).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);

    // Faults of the program are not the system's: they still go to the error report.
    ui->expectSaveFile(path("nil.png"));
    EXPECT_THROW(Module1::mSavePicture(Picture(), 100, QStringLiteral("x")), NilObjectException);
    // A quality out of range is refused once a file is chosen; cancelling still just gives false.
    ui->expectSaveFile(path("quality.jpg"));
    EXPECT_THROW(Module1::mSavePicture(Sample(), 101, QStringLiteral("x")), OutOfBoundsException);
    ui->expectSaveFile(QString());
    EXPECT_FALSE(Module1::mSavePicture(Sample(), -2, QStringLiteral("x")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_FALSE(QFileInfo::exists(path("nil.png")));
    EXPECT_FALSE(QFileInfo::exists(path("quality.jpg")));
}

TEST_F(SavePictureTest, AWriteCutShortSaysWhyAndKeepsTheFileItWasToReplace)
{
    // The size limit fails a write the way a full disk does, with an error number in place of Qt's
    // "Unknown error"; the small pictures fail when the buffer is flushed, the large ones while the
    // encoder writes, and the TIFF encoder seeks back after the failure, which must not hide it.
    for (const char *name : {"kept.png", "kept.jpg", "kept.bmp", "kept.tif"}) {
        for (const QSize size : {QSize(64, 48), QSize(600, 400)}) {
            SCOPED_TRACE(testing::Message() << name << " " << size.width());
            QFile kept(path(name));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("the user's file");
            kept.close();
            ui->expectSaveFile(path(name));
            ui->expectMessage();
            bool saved = true;
            {
                const FileSizeLimit diskFull(100);
                saved = Module1::mSavePicture(Sample(size.width(), size.height()), 100, QStringLiteral("x"));
            }
            EXPECT_FALSE(saved);
            ASSERT_FALSE(ui->messages.isEmpty());
            EXPECT_EQ(ui->messages.last().toStdString(),
                      QStringLiteral("2|Could not save %1: %2.").arg(path(name), SystemReason(EFBIG)).toStdString());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), "the user's file");
            kept.close();
        }
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 4);
}

TEST_F(SavePictureTest, AFolderWithoutWritePermissionIsNamedWithTheReason)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("locked")));
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const Picture picture = Sample();
    ExpectAsOrdinaryUser(
        folder.path(),
        [&] { return ReportedBy([&] { WritePictureFile(picture, QStringLiteral("locked/x.png"), "PNG"); }); },
        QStringLiteral("Error: Could not write locked/x.png: %1").arg(SystemReason(EACCES)));
    ExpectAsOrdinaryUser(
        folder.path(),
        [&] {
            ui->expectSaveFile(QStringLiteral("locked/y.png"));
            ui->expectMessage();
            const bool saved = Module1::mSavePicture(picture, 100, QStringLiteral("y"));
            return saved ? QStringLiteral("saved") : ui->messages.join(u'/');
        },
        QStringLiteral("2|Could not save locked/y.png: %1.").arg(SystemReason(EACCES)));
    EXPECT_TRUE(QDir(path("locked")).isEmpty());
}
