/*
 * Checks how a picture is saved through a save dialog: which format and file name come out, when a
 * second question is asked, and what stays on disk after a cancel or an error. A test first queues
 * the dialog's answers with expectSaveFile, then calls Module1, then looks at the files in a
 * temporary folder and at the log of dialogs shown. Answers are used in the order queued, so they
 * must be set up before the call that asks for them. The exceptions tell a failed write, a null
 * picture and a bad quality apart.
 */
#include "app/Exceptions.h"
#include "picture/FileTypes1.h"
#include "picture/PictureFile.h"
#include "picture/SavePicture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kJpegFilter = QStringLiteral("JPEG (*.jpeg *.JPEG *.jpg *.JPG)");
const QString kBitmapFilter = QStringLiteral("Bitmap (*.bmp *.BMP)");
const QString kPngFilter = QStringLiteral("PNG (*.png *.PNG)");

Picture Sample()
{
    // The 64 by 48 size keeps the channels in range without wrapping: red ends at 63 * 4 = 252,
    // green at 47 * 5 = 235 and blue at 63 + 47 = 110.
    Picture picture = NewPicture(64, 48);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x * 4, y * 5, (x + y) % 256);
    }
    return picture;
}

QByteArray FormatOf(const QString &path)
{
    // The reader judges by the file's bytes, not its suffix, so a PNG stored under a .jpg name is
    // reported as png. A file that is absent or unreadable gives an empty format, which fails the
    // comparison in the caller.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

class SavePictureTest : public testing::Test
{
protected:
    void SetUp() override { ui = ScriptedUiServices::Install(); }

    QString path(const QString &name) const { return folder.filePath(name); }

    // GoogleTest builds a new fixture for each test, so the folder starts empty and is deleted
    // afterwards. The tests that count entries rely on this.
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
    // Both calls must give the same object, because the types are told apart by address; the next
    // check finds that object in the list too.
    EXPECT_EQ(&FileTypes1::PNG(), &FileTypes1::PNG());
    EXPECT_EQ(&FileTypes1::PNG(), FileTypes1::pAllFileTypes()[5]);
    EXPECT_EQ(FileTypes1::AllImages().extensionsText(), ".bmp; .jpeg; .jpg; .gif; .png; .tif; .tiff; .jps");
    // An extension appears in lower and upper case because a dialog may match its patterns with
    // regard to case.
    EXPECT_EQ(FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}),
              QStringList({"All Images (*.bmp *.BMP *.jpeg *.JPEG *.jpg *.JPG *.gif *.GIF *.png *.PNG *.tif *.TIF "
                           "*.tiff *.TIFF *.jps *.JPS)",
                           "MPO (*.mpo *.MPO)"}));
    EXPECT_TRUE(FileTypes1::AllImages().Matches("stereo.JPS"));
    EXPECT_TRUE(FileTypes1::TIFF().Matches("scan.tif"));
    EXPECT_FALSE(FileTypes1::MPO().Matches("scan.tif"));
    // A bare "mpo" has no dot, so it is a file name without an extension.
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
        // This call takes the title before the quality, the reverse of mSavePicture.
        EXPECT_TRUE(Module1::ExportThisImageNoQT(Sample(), QStringLiteral("New Depthmap"), 100));
        EXPECT_EQ(FormatOf(path(c.written)), c.format);
        EXPECT_EQ(LoadPicture(path(c.written)).size(), QSize(64, 48));
    }
    // The ten cases write ten different names, so an equal count shows that no extra file, such as
    // a bare "h.txt", was left beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), std::size(cases));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // The dialog offers three types, joined by the ";;" that Qt puts between filters. TIFF is not
    // among them, so the e.tif case reaches it through the typed extension alone.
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
    // A factor of two, not merely a smaller size, shows that 5 and 100 really reached the encoder
    // as qualities. Had the arguments been ignored, both files would be the same size.
    EXPECT_LT(QFileInfo(path("low.jpg")).size() * 2, QFileInfo(path("high.jpg")).size());
}

TEST_F(SavePictureTest, CancellingWritesNothing)
{
    // An empty file name is how the scripted dialog reports a cancel.
    ui->expectSaveFile(QString());
    EXPECT_FALSE(Module1::mSavePicture(Sample(), 100, QStringLiteral("New Anaglyph Image")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SavePictureTest, AnAddedExtensionNeverReplacesAFileUnasked)
{
    // With the PNG filter, the typed name "pair" becomes "pair.png", which is this file. The
    // dialog has only seen "pair", so the user has not yet agreed to replace it.
    QFile existing(path("pair.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's file");
    existing.close();

    // The dialog confirmed "pair"; "pair.png" is asked for again under its own name.
    ui->expectSaveFile(path("pair"), kPngFilter);
    // The answer to the second question. The picture goes here, and the save still counts as a
    // success.
    ui->expectSaveFile(path("other.png"));
    EXPECT_TRUE(Module1::mSavePicture(Sample(), 100, QStringLiteral("pair")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // The second dialog carries the full path of the clashing file as its title, in place of the
    // title passed in.
    EXPECT_TRUE(ui->log[1].startsWith(QStringLiteral("save: ") + path("pair.png") + " ["));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "the user's file");
    EXPECT_EQ(FormatOf(path("other.png")), "png");
}

TEST_F(SavePictureTest, AFailedWriteRaisesAndKeepsWhatWasThere)
{
    // An ordinary file in the place where the first target needs a folder.
    QFile plainFile(path("not a folder"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // A folder that already has the third target's name, so no file can be put there.
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken.png"));

    for (const QString &target : {path("not a folder/x.png"), path("missing folder/x.png"), path("taken.png")}) {
        SCOPED_TRACE(qPrintable(target));
        ui->expectSaveFile(target);
        EXPECT_THROW(Module1::mSavePicture(Sample(), 100, QStringLiteral("x")), RuntimeException);
    }
    EXPECT_TRUE(QFileInfo(path("taken.png")).isDir());
    // The two entries are the ones made above. A higher count would mean that a failed save left a
    // partial file behind or created the missing folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);

    // A write cut short (the disk full) leaves the file it was to replace as it was.
    QFile kept(path("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the user's file");
    kept.close();
    ui->expectSaveFile(path("kept.png"));
    {
        // The limit lasts for this block, so the file can be read back and the later saves run
        // without it.
        const FileSizeLimit diskFull(100);
        EXPECT_THROW(Module1::mSavePicture(Sample(), 100, QStringLiteral("x")), RuntimeException);
    }
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's file");

    // A null picture raises its own exception type, not the RuntimeException of a failed write.
    ui->expectSaveFile(path("nil.png"));
    EXPECT_THROW(Module1::mSavePicture(Picture(), 100, QStringLiteral("x")), NilObjectException);
    // A quality out of range is refused once a file is chosen; cancelling still just gives false.
    ui->expectSaveFile(path("quality.jpg"));
    EXPECT_THROW(Module1::mSavePicture(Sample(), 101, QStringLiteral("x")), OutOfBoundsException);
    ui->expectSaveFile(QString());
    EXPECT_FALSE(Module1::mSavePicture(Sample(), -2, QStringLiteral("x")));
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    // The refused saves must not leave even an empty file under the chosen names.
    EXPECT_FALSE(QFileInfo::exists(path("nil.png")));
    EXPECT_FALSE(QFileInfo::exists(path("quality.jpg")));
}
