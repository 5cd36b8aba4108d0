/*
 * Pins down how preferences are stored, from the text format up to the folder the file lives in.
 * Table tests drive the two text functions of iniClass without a file; the iniClassFile tests then
 * go through GetPreference and SetPreference on a file in a temporary folder and compare its
 * bytes, above all when reading or writing fails. The PreferenceFolder tests cover the step before
 * that, in which an old configuration folder is copied to the data folder before its file is used.
 * Cases about permissions run in a forked child, which hands back its result as an exit code.
 */
#include "IniTestFiles.h"
#include "app/Exceptions.h"
#include "app/PreferenceLocation.h"
#include "app/iniClass.h"
#include "app/modINICheck.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/UnreadableFile.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// One call of TextWithValue: the file's text before, the three arguments, and the exact bytes
// expected after. The name is printed when a case fails.
struct WriteCase
{
    const char *name;
    QByteArray before;
    // Section and key are given without brackets or "=", which the function adds when it writes a
    // new line.
    QByteArray section, key, value;
    QByteArray after;
};

// clang-format off
const WriteCase WriteCases[] = {
    {"the first write makes a header line and an entry",
     "", "PageSetup", "Settings", "QUJD",
     Lines({"[PageSetup]", "Settings=QUJD"})},
    {"a new key ends the last section",
     Lines({"[A]", "x=1"}), "A", "y", "2",
     Lines({"[A]", "x=1", "y=2"})},
    {"a new key goes just before the next section's header",
     Lines({"[A]", "x=1", "[B]", "z=3"}), "A", "y", "2",
     Lines({"[A]", "x=1", "y=2", "[B]", "z=3"})},
    {"a new section ends the file",
     Lines({"[PageSetup]", "Settings=QUJD"}), "HolmesLayout", "CardWidth", "432",
     Lines({"[PageSetup]", "Settings=QUJD", "[HolmesLayout]", "CardWidth=432"})},
    {"a replaced value keeps its line and the stored letter case",
     Lines({"[PAGESETUP]", "SETTINGS=old", "Other=1"}), "PageSetup", "Settings", "new",
     Lines({"[PAGESETUP]", "SETTINGS=new", "Other=1"})},
    {"a value may hold \"=\"",
     Lines({"[PageSetup]", "Settings=old"}), "PageSetup", "Settings", "QUJDRA==",
     Lines({"[PageSetup]", "Settings=QUJDRA=="})},
    {"an empty value",
     Lines({"[A]", "x=1", "y=2"}), "A", "x", "",
     Lines({"[A]", "x=", "y=2"})},
    {"a key matches the tail of a longer key",
     Lines({"[HolmesLayout]", "CardWidth=432", "CardHeight=288"}), "HolmesLayout", "Width", "5",
     Lines({"[HolmesLayout]", "CardWidth=5", "CardHeight=288"})},
    {"the key search stops at the section's end",
     Lines({"[A]", "x=1", "[B]", "y=2"}), "A", "y", "3",
     Lines({"[A]", "x=1", "y=3", "[B]", "y=2"})},
    {"a header with text after its \"]\" is still found",
     Lines({"[A] ", "x=1"}), "A", "x", "2",
     Lines({"[A] ", "x=2"})},
    {"CR and LF never reach the file",
     Lines({"[A]", "x=1"}), "A\r", "y\n", "a\rb\nc\r\n",
     Lines({"[A]", "x=1", "y=abc"})},
    {"8-bit bytes are kept as they are",
     Lines({"[A]", "x=\xe9t\xe9"}), "A", "y", "\xff\x80",
     Lines({"[A]", "x=\xe9t\xe9", "y=\xff\x80"})},
    {"an LF-only file gets CR line ends and keeps its entries",
     "[A]\nx=1\n[B]\nz=3\n", "A", "y", "2",
     Lines({"[A]", "x=1", "y=2", "[B]", "z=3"})},
    {"a CRLF file gets CR line ends",
     "[A]\r\nx=1\r\n", "A", "x", "2",
     Lines({"[A]", "x=2"})},
    {"a last line without its line end is not glued to a new section",
     "[A]\rx=1", "B", "y", "2",
     Lines({"[A]", "x=1", "[B]", "y=2"})},
    {"an empty section does not reach into the next one",
     Lines({"[A]", "[B]", "x=1"}), "A", "x", "2",
     Lines({"[A]", "x=2", "[B]", "x=1"})},
};
// clang-format on

} // namespace

// Writing looks for the key only within its section but accepts the tail of a longer key: Width in
// [HolmesLayout] finds CardWidth=432 and turns it into CardWidth=5. A key that is not found goes
// in at the end of the section, just before the next header.
TEST(iniClassText, WritesTheFileFormatByteForByte)
{
    for (const WriteCase &c : WriteCases)
        EXPECT_EQ(iniClass::TextWithValue(c.before, c.section, c.key, c.value), c.after) << c.name;
}

// Reading differs from writing in two ways. Its key search runs on past the section's end, so key
// y of [A] gives 2 from [B], where a write would add a new y to [A]. And a header with text after
// its "]" is not found, though a write does find it.
TEST(iniClassText, ReadsValuesByTheSearchRules)
{
    struct ReadCase
    {
        const char *name;
        QByteArray text;
        QByteArray section, key;
        // Empty stands for a missing file, section or key as well as for a stored empty value; the
        // result does not tell them apart.
        QByteArray value;
    };
    // clang-format off
    const ReadCase cases[] = {
        {"no file", "", "PageSetup", "Settings", ""},
        {"a plain entry", Lines({"[PageSetup]", "Settings=QUJD"}), "PageSetup", "Settings", "QUJD"},
        {"names ignore letter case", Lines({"[PAGESETUP]", "SETTINGS=QUJD"}), "pagesetup", "settings", "QUJD"},
        {"a value ending in \"==\" is whole", Lines({"[P]", "S=QUJDRA=="}), "P", "S", "QUJDRA=="},
        {"an empty value", Lines({"[P]", "S=", "T=1"}), "P", "S", ""},
        {"a missing section", Lines({"[P]", "S=1"}), "Q", "S", ""},
        {"a missing key", Lines({"[P]", "S=1"}), "P", "T", ""},
        {"the key search runs on into later sections", Lines({"[A]", "x=1", "[B]", "y=2"}), "A", "y", "2"},
        {"a key matches the tail of a longer key", Lines({"[HolmesLayout]", "CardWidth=432"}), "HolmesLayout",
         "Width", "432"},
        {"a header with text after its \"]\" is not found", Lines({"[A] ", "x=1"}), "A", "x", ""},
        {"an LF file's sections are found", "[A]\nx=1\n", "A", "x", "1"},
        {"a CRLF file's sections are found", "[A]\r\nx=1\r\n", "A", "x", "1"},
        {"a value of an LF file ends at its line end", "[A]\nx=1\ny=2\n", "A", "x", "1"},
        {"a header with text after its \"]\" in an LF file is not found", "[A] \nx=1\n", "A", "x", ""},
        {"the key search runs on into later sections of a CRLF file", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "y",
         "2"},
        {"a last line without its line end", "[A]\rx=1", "A", "x", "1"},
        {"8-bit bytes", Lines({"[A]", "x=\xe9\xff"}), "A", "x", "\xe9\xff"},
    };
    // clang-format on
    for (const ReadCase &c : cases)
        EXPECT_EQ(iniClass::ValueInText(c.text, c.section, c.key), c.value) << c.name;
}

namespace {

// Gives each test a temporary folder of its own, since googletest builds a new fixture object for
// every test. The folder goes away with the fixture.
class iniClassFile : public testing::Test
{
protected:
    // Only names the file; a test that needs it to exist writes it first.
    QString path() const { return folder.filePath(QStringLiteral("Quendrel.ini")); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(iniClassFile, NoFileReadsEmptyAndTheFirstWriteCreatesTwoLines)
{
    iniClass ini(path());
    // Starts with some text to show that a read that finds nothing clears the variable instead of
    // leaving it alone.
    QString value = QStringLiteral("stale");
    EXPECT_EQ(ini.GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value), 0);
    EXPECT_EQ(value, QString());
    // Reading must not create the file; only the first write does.
    EXPECT_FALSE(QFile::exists(path()));

    ini.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("QUJDRA=="));
    EXPECT_EQ(ReadBytes(path()), Lines({"[PageSetup]", "Settings=QUJDRA=="}));
    // The return value is the length of the value read, here the 8 characters of "QUJDRA==",
    // padding included.
    EXPECT_EQ(ini.GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value), 8);
    EXPECT_EQ(value, QStringLiteral("QUJDRA=="));
}

TEST_F(iniClassFile, ReplacingUnderUpperCaseNamesReadsBackTheNewValue)
{
    WriteBytes(path(), Lines({"[PAGESETUP]", "SETTINGS=old"}));
    iniClass ini(path());
    ini.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("fresh"));
    // The names are matched without regard to case, and the line keeps the spelling it had in the
    // file. A second, differently spelled entry would leave the old value first in the search.
    EXPECT_EQ(ReadBytes(path()), Lines({"[PAGESETUP]", "SETTINGS=fresh"}));
    QString value;
    EXPECT_EQ(ini.GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value), 5);
    EXPECT_EQ(value, QStringLiteral("fresh"));
}

TEST_F(iniClassFile, TheThirteenHolmesLayoutKeysFollowThePageSetupInOrder)
{
    WriteBytes(path(), Lines({"[PageSetup]", "Settings=QUJD"}));
    // clang-format off
    const QList<std::pair<QString, QString>> entries = {
        {"CardWidth", "432"}, {"CardHeight", "216"}, {"PictureWidth", "180"}, {"PictureHeight", "200"},
        {"DividerWidth", "12"}, {"Resolution", "300"}, {"BackColor", "&h00FFFFFF"},
        {"DividerColor", "&h00000000"}, {"CardBorder", "True"}, {"PictureBorder", "False"},
        {"ColorChange", "True"}, {"RoundedCorners", "False"}, {"ColorChangeType", "1"},
    };
    // clang-format on
    iniClass ini(path());
    // Each new key goes to the end of its section, so the order of these calls becomes the order
    // in the file. The first call also adds the header.
    for (const auto &[key, value] : entries)
        ini.SetPreference(QStringLiteral("HolmesLayout"), key, value);

    EXPECT_EQ(ReadBytes(path()),
              Lines({"[PageSetup]", "Settings=QUJD", "[HolmesLayout]", "CardWidth=432", "CardHeight=216",
                     "PictureWidth=180", "PictureHeight=200", "DividerWidth=12", "Resolution=300",
                     "BackColor=&h00FFFFFF", "DividerColor=&h00000000", "CardBorder=True", "PictureBorder=False",
                     "ColorChange=True", "RoundedCorners=False", "ColorChangeType=1"}));
    // No key in the list is the tail of another, so each lookup can only meet its own line. A key
    // named just Width would find CardWidth first.
    for (const auto &[key, value] : entries) {
        QString read;
        EXPECT_EQ(ini.GetPreference(QStringLiteral("HolmesLayout"), key, read), value.size()) << key.toStdString();
        EXPECT_EQ(read, value);
    }
}

TEST_F(iniClassFile, EightBitTextRoundTripsAsLatin1Bytes)
{
    iniClass ini(path());
    const QString typed = QStringLiteral("4\u00bd\u00e9");
    ini.SetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), typed);
    // Each of the three characters becomes one byte: "4", then U+00BD as BD and U+00E9 as E9. In
    // UTF-8 the same text would take five bytes, and the length checked below counts characters.
    EXPECT_EQ(ReadBytes(path()), Lines({"[HolmesLayout]", "CardWidth=4\xbd\xe9"}));
    QString value;
    EXPECT_EQ(ini.GetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), value), 3);
    EXPECT_EQ(value, typed);
}

TEST_F(iniClassFile, NoFileNameIsANilObject)
{
    // An empty file name makes an object that can be read, giving nothing, but not written.
    iniClass ini({});
    QString value;
    EXPECT_EQ(ini.GetPreference(QStringLiteral("A"), QStringLiteral("x"), value), 0);
    EXPECT_THROW(ini.SetPreference(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")), NilObjectException);
}

namespace {

// Shorthand for the one entry that most failure cases write. The value is taken as Latin-1, so
// each byte is one character.
void Set(iniClass &ini, const char *value)
{
    ini.SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QLatin1String(value));
}

// Drops the length that GetPreference returns, so a missing entry and an empty one both come back
// as an empty string.
QString Get(const iniClass &ini)
{
    QString value;
    ini.GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value);
    return value;
}

// Root, which the tests may run as, reads and writes through any permission bits, so a case about them
// runs in a child process that becomes an ordinary user first. The child works in `folder` by relative
// paths: the private temporary folders above it are closed to other users. It passes when `work` gives
// `expected`. The child is a fork of this process, without the thread pool's threads: `work` must not
// need them.
void ExpectAsOrdinaryUser(const QString &folder, const std::function<std::string()> &work, const std::string &expected)
{
    // The order matters. The child enters the folder while it still has the rights to reach it,
    // then gives up its groups, and its user id last, because after setuid it could no longer
    // change the groups. A process that is not root skips the change of user. std::_Exit ends the
    // child without running destructors, so its copy of the fixture does not delete the folder the
    // parent still uses.
    EXPECT_EXIT(
        {
            if (chdir(QFile::encodeName(folder).constData()) != 0 ||
                (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))) {
                // Exit code 2 marks a failed set-up and 1 a wrong result. Both fail the test, and
                // the text on stderr tells which it was.
                std::perror("cannot become an ordinary user in the test folder");
                std::_Exit(2);
            }
            const std::string got = work();
            std::fprintf(stderr, "%s\n", got.c_str());
            std::_Exit(got == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "expected: " << expected;
}

// Sets the immutable attribute (chattr +i) while it lives; `set` is false where the file system or the
// process's rights do not allow it.
class Immutable
{
public:
    // Tries at once and records the outcome in `set`, so the caller has to look at it before
    // relying on the attribute.
    explicit Immutable(const QString &path) : myPath(QFile::encodeName(path)) { set = change(true); }
    // Takes the attribute off again only if this object put it on. Until then the file cannot be
    // deleted, so this has to happen before the temporary folder is removed; a local object in a
    // test is destroyed before the fixture's members.
    ~Immutable()
    {
        if (set)
            change(false);
    }
    // A copy would clear the attribute when it is destroyed, while the first object still counts
    // on it.
    Immutable(const Immutable &) = delete;
    Immutable &operator=(const Immutable &) = delete;

    bool set = false;

private:
    bool change(bool on)
    {
        // Reading access is enough to change attributes through ioctl. O_NONBLOCK keeps open from
        // waiting if the path is a FIFO.
        const int fd = open(myPath.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            // Changes the one bit and writes the others back as they were read. With
            // FS_IMMUTABLE_FL at 0x10, flags of 0x80000 become 0x80010 and later 0x80000 again.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    QByteArray myPath;
};

} // namespace

TEST_F(iniClassFile, AFileThatCannotBeReadIsLeftAsItIsAndTheRunKeepsItsValuesInMemory)
{
    // Runs the whole sequence for each kind of unreadable file, all at the same path, so every
    // round has to clear up after itself.
    for (const UnreadableFile &unreadable : UnreadableFile::All) {
        SCOPED_TRACE(unreadable.name);
        ASSERT_TRUE(unreadable.MakeAt(path()));
        // Taken before any iniClass touches the file and compared at the end of the round, to show
        // that neither reads nor writes changed it.
        const std::string before = Fingerprint(path());

        // Met by a write in the middle of a run: nothing is thrown, nothing waits for a FIFO's writer.
        {
            iniClass ini(path());
            EXPECT_EQ(Reported<RuntimeException>([&] { EXPECT_EQ(Get(ini), QString()); }), "nothing thrown");
            EXPECT_EQ(Reported<RuntimeException>([&] { Set(ini, "QUJD"); }), "nothing thrown");
            // The file is unreadable, so this value can only come from the object's memory.
            EXPECT_EQ(Get(ini), QStringLiteral("QUJD"));
            EXPECT_EQ(ini.CheckReadable(), QLatin1String(unreadable.reason));
        }
        // Found at start-up: the run starts without values and keeps every one it sets, in the file's
        // order and search rules.
        {
            // A new object starts without the values the one above kept in memory, which is why
            // the first read below is empty again.
            iniClass ini(path());
            EXPECT_EQ(ini.CheckReadable(), QLatin1String(unreadable.reason));
            EXPECT_EQ(Get(ini), QString());
            ini.SetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), QStringLiteral("432"));
            Set(ini, "QUJD");
            // The second write replaces the first in memory, just as it would in a file.
            Set(ini, "QUJDRA==");
            QString value;
            // Width finds CardWidth=432 here too: values kept in memory follow the same tail match
            // as those in a file.
            EXPECT_EQ(ini.GetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("Width"), value), 3);
            EXPECT_EQ(value, QStringLiteral("432"));
            EXPECT_EQ(Get(ini), QStringLiteral("QUJDRA=="));
        }
        EXPECT_EQ(Fingerprint(path()), before);
        // Nothing may be left beside the file, such as a half-written replacement. QDir::System is
        // needed to list FIFOs and other special files, which would otherwise be missing from the
        // result.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("Quendrel.ini")});
        // The next kind is made at the same path, so this one has to be gone, and the check stops
        // the test if it is not.
        RemoveAt(path());
        ASSERT_EQ(Fingerprint(path()), "missing");
    }
}

// An empty string from CheckReadable means that there is nothing to report, and that includes a
// file that does not exist yet.
TEST_F(iniClassFile, AReadableFileOrNoFileIsNoReadFailure)
{
    iniClass ini(path());
    EXPECT_EQ(ini.CheckReadable(), QString());
    Set(ini, "QUJD");
    EXPECT_EQ(ini.CheckReadable(), QString());
    EXPECT_EQ(ReadBytes(path()), Lines({"[PageSetup]", "Settings=QUJD"}));

    // A file of exactly the size limit is still read (sparse: it takes no room).
    ASSERT_TRUE(QFile::resize(path(), iniClass::MaximumFileSize));
    // The resize fills the file up with zero bytes after the last line end, so the value still
    // ends at its CR and reads as "QUJD".
    EXPECT_EQ(ini.CheckReadable(), QString());
    EXPECT_EQ(Get(ini), QStringLiteral("QUJD"));
}

TEST_F(iniClassFile, HandEditedLineEndsReadLikeTheProgramsOwnAndAWriteMakesThemCr)
{
    struct LineEnds
    {
        const char *name;
        const char *end;
    };
    // Writes the same four lines with each kind of line end. The file is overwritten in every
    // round, and a new iniClass reads it.
    for (const LineEnds &lineEnds : {LineEnds{"CR", "\r"}, LineEnds{"LF", "\n"}, LineEnds{"CRLF", "\r\n"}}) {
        SCOPED_TRACE(lineEnds.name);
        QByteArray text;
        for (const char *line : {"[PageSetup]", "Settings=QUJDRA==", "[HolmesLayout]", "CardWidth=432"})
            text += QByteArray(line) + lineEnds.end;
        WriteBytes(path(), text);

        iniClass ini(path());
        EXPECT_EQ(ini.CheckReadable(), QString());
        EXPECT_EQ(Get(ini), QStringLiteral("QUJDRA=="));
        QString value;
        EXPECT_EQ(ini.GetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), value), 3);
        EXPECT_EQ(value, QStringLiteral("432"));

        ini.SetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardHeight"), QStringLiteral("288"));
        // Adding one key rewrites every line end as CR, also those of lines the write did not
        // otherwise touch.
        EXPECT_EQ(ReadBytes(path()),
                  Lines({"[PageSetup]", "Settings=QUJDRA==", "[HolmesLayout]", "CardWidth=432", "CardHeight=288"}));
    }
}

TEST_F(iniClassFile, AFileThatCannotBeCreatedIsANilObjectNamingTheFileAndTheReason)
{
    const QString notAFolder = folder.filePath(QStringLiteral("TLXQuendrel"));
    WriteBytes(notAFolder, "a file");
    const QString missingFolder = folder.filePath(QStringLiteral("missing"));
    // Two ways for the path to be impossible: a regular file standing where a folder is needed
    // gives ENOTDIR, and a folder that does not exist gives ENOENT. Where no file can be created
    // the exception is NilObjectException, while a failure to replace an existing file is a
    // RuntimeException.
    for (const auto &[file, error] : {std::pair{notAFolder + QStringLiteral("/Quendrel.ini"), ENOTDIR},
                                      std::pair{missingFolder + QStringLiteral("/Quendrel.ini"), ENOENT}}) {
        iniClass ini(file);
        EXPECT_EQ(Reported<NilObjectException>([&] { Set(ini, "1"); }),
                  QStringLiteral("Error: Could not write %1: %2").arg(file, SystemReason(error)).toStdString());
    }
    EXPECT_EQ(ReadBytes(notAFolder), QByteArray("a file"));
    // The write does not create the folder it misses.
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

TEST_F(iniClassFile, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old = Lines({"[PageSetup]", "Settings=QUJDRA=="});
    WriteBytes(path(), old);
    iniClass ini(path());
    // Declared outside the block, so that the size limit is lifted again before the checks below
    // read files and report results.
    std::string reported;
    {
        // The size limit fails the write the way a full disk does.
        const FileSizeLimit limit(old.size());
        // The limit is the old file's 30 bytes. The new text needs 15 more for the header line and
        // 14 for the entry, 59 in all, so writing it fails with EFBIG.
        reported = Reported<RuntimeException>([&] {
            ini.SetPreference(QStringLiteral("HolmesLayout"), QStringLiteral("CardWidth"), QStringLiteral("432"));
        });
    }
    EXPECT_EQ(reported, QStringLiteral("Error: Could not write %1: %2").arg(path(), SystemReason(EFBIG)).toStdString());
    EXPECT_EQ(ReadBytes(path()), old);
    // The unfinished new file must be gone as well, and only the old one remains.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Quendrel.ini")});
}

TEST_F(iniClassFile, AnImmutableFileIsLeftAsItIsWithoutAWord)
{
    const QByteArray old = Lines({"[PageSetup]", "Settings=old"});
    WriteBytes(path(), old);
    // Comes after WriteBytes, because once the attribute is set the file takes no more writes.
    const Immutable immutable(path());
    if (!immutable.set)
        GTEST_SKIP() << "this file system or process cannot make a file immutable";
    iniClass ini(path());
    EXPECT_EQ(Reported<RuntimeException>([&] { Set(ini, "new"); }), "nothing thrown");
    EXPECT_EQ(ReadBytes(path()), old);
    // Unlike with an unreadable file, the new value is not kept in memory: the file can still be
    // read, and its old value holds.
    EXPECT_EQ(Get(ini), QStringLiteral("old"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Quendrel.ini")});
}

TEST_F(iniClassFile, ReadOnlyAndUnreadableFilesAsAnOrdinaryUserMeetsThem)
{
    // Each file stands in a folder the user may write in; only its own permissions differ.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::WriteOther | QFileDevice::ExeOther));
    // Both files start with the same content, so the different results below come from their
    // permissions alone.
    const QByteArray old = Lines({"[PageSetup]", "Settings=old"});
    for (const char *name : {"readonly.ini", "unreadable.ini"})
        WriteBytes(folder.filePath(QLatin1String(name)), old);
    ASSERT_TRUE(
        QFile::setPermissions(folder.filePath("readonly.ini"), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    // With no permission bits at all even the owner is refused, so the case also works when the
    // tests run as an ordinary user.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("unreadable.ini"), {}));

    // A read-only file: the write does nothing and says nothing, and reads go on giving the old value.
    ExpectAsOrdinaryUser(
        folder.path(),
        [] {
            // The name is relative because the child has made the test folder its working
            // directory.
            iniClass ini(QStringLiteral("readonly.ini"));
            // Each step is its own statement: the operands of "+" may be evaluated in any order.
            const std::string thrown = Reported<RuntimeException>([&] { Set(ini, "new"); });
            const std::string after = Get(ini).toStdString();
            return thrown + " " + after;
        },
        "nothing thrown old");
    EXPECT_EQ(ReadBytes(folder.filePath("readonly.ini")), old);

    // A file that cannot be read gives no value and is left as it is; the run keeps the new value in
    // memory and says why the file could not be read.
    const std::string before = Fingerprint(folder.filePath("unreadable.ini"));
    ExpectAsOrdinaryUser(
        folder.path(),
        [] {
            // Only one string can be compared in the child, so the first value, the outcome of the
            // write, the value after it and the reason are joined. The brackets make an empty
            // first value visible.
            iniClass ini(QStringLiteral("unreadable.ini"));
            const std::string first = Get(ini).toStdString();
            const std::string thrown = Reported<RuntimeException>([&] { Set(ini, "new"); });
            const std::string after = Get(ini).toStdString();
            const std::string reason = ini.CheckReadable().toStdString();
            return "[" + first + "] " + thrown + " " + after + " | " + reason;
        },
        "[] nothing thrown new | " + SystemReason(EACCES).toStdString());
    EXPECT_EQ(Fingerprint(folder.filePath("unreadable.ini")), before);
    // The owner needs the read bit back before the content can be compared when the tests do not
    // run as root.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("unreadable.ini"), QFileDevice::ReadOwner));
    EXPECT_EQ(ReadBytes(folder.filePath("unreadable.ini")), old);
}

TEST_F(iniClassFile, AWritableFileInAFolderClosedToWritingSaysWhy)
{
    // The new file is written beside the old one before it takes its place, which a folder closed to
    // writing refuses; the old file stays as it was.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("closed")));
    const QString file = folder.filePath(QStringLiteral("closed/Quendrel.ini"));
    const QByteArray old = Lines({"[PageSetup]", "Settings=old"});
    WriteBytes(file, old);
    // The file itself may be written by anyone, so a refusal can only come from its folder.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther));
    // Without the write bit nobody but root can add or rename entries in this folder, while files
    // in it can still be opened.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath(QStringLiteral("closed")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
    // The child's relative path starts in this folder, and looking up "closed" in it needs the
    // execute bit for other users.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ExeOther));
    ExpectAsOrdinaryUser(
        folder.path(),
        [] {
            iniClass ini(QStringLiteral("closed/Quendrel.ini"));
            // The file exists and can be read, so the failure is a RuntimeException, and the
            // message gives the path just as it was passed in.
            return Reported<RuntimeException>([&] { Set(ini, "new"); });
        },
        QStringLiteral("Error: Could not write closed/Quendrel.ini: %1").arg(SystemReason(EACCES)).toStdString());
    EXPECT_EQ(ReadBytes(file), old);
    // Open again, so that the temporary folder can be removed when the tests do not run as root.
    QFile::setPermissions(folder.filePath(QStringLiteral("closed")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

// The preference folders of the private test home, cleared of earlier cases' folders before each case.
class PreferenceFolder : public testing::Test
{
protected:
    // Everything named TLXQuendrel* is deleted here, so the assertions come first: both base
    // folders must lie within the private test home's parent folder. If one fails, SetUp returns
    // before the loop and googletest does not run the test body.
    void SetUp() override
    {
        const QString root = QFileInfo(TestHome()).path();
        ASSERT_FALSE(TestHome().isEmpty());
        // The added slash keeps a sibling whose name merely begins like the root from passing, as
        // /tmp/ab would for /tmp/a.
        ASSERT_TRUE(dataFolder().startsWith(root + u'/')) << dataFolder().toStdString();
        ASSERT_TRUE(configFolder().startsWith(root + u'/')) << configFolder().toStdString();
        for (const QString &base : {dataFolder(), configFolder()})
            for (const QFileInfo &entry : Ours(base)) {
                if (entry.isDir())
                    QDir(entry.filePath()).removeRecursively();
                else
                    QFile::remove(entry.filePath());
            }
    }

    // The trailing star also catches names that only begin with TLXQuendrel, so a folder left over
    // under a longer name is cleared, and shows up in DataFolderEntries.
    static QFileInfoList Ours(const QString &base)
    {
        return QDir(base).entryInfoList({QStringLiteral("TLXQuendrel*")},
                                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    static QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    static QString configFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }
    // The new folder lies under the data location and the old one under the configuration
    // location, both with the same name.
    static QString newFolder() { return dataFolder() + QStringLiteral("/TLXQuendrel"); }
    static QString oldFolder() { return configFolder() + QStringLiteral("/TLXQuendrel"); }

    // Puts a hidden file in a subfolder next to the preference file, so that a copy that skips
    // hidden files or does not go into subfolders is noticed. It returns void because ASSERT_TRUE
    // needs that.
    static void MakeOldFolder(const QByteArray &ini)
    {
        ASSERT_TRUE(QDir().mkpath(oldFolder() + QStringLiteral("/Extra")));
        WriteBytes(oldFolder() + QStringLiteral("/Quendrel.ini"), ini);
        WriteBytes(oldFolder() + QStringLiteral("/Extra/.note"), "kept");
    }

    static QStringList DataFolderEntries()
    {
        QStringList names;
        for (const QFileInfo &entry : Ours(dataFolder()))
            names << entry.fileName();
        return names;
    }
};

} // namespace

TEST_F(PreferenceFolder, TheOldFolderIsCopiedOnceAndItsFileUsed)
{
    const QByteArray ini = Lines({"[PageSetup]", "Settings=QUJD"});
    MakeOldFolder(ini);

    // MakePreferenceFile brings the old folder over by itself; the test does not call
    // CheckINILocation first.
    const std::shared_ptr<iniClass> preferences = MakePreferenceFile();
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->iniFileName, newFolder() + QStringLiteral("/Quendrel.ini"));
    EXPECT_EQ(ReadBytes(preferences->iniFileName), ini);
    EXPECT_EQ(ReadBytes(newFolder() + QStringLiteral("/Extra/.note")), QByteArray("kept"));
    // The old folder is copied and not moved, so its file is still there.
    EXPECT_EQ(ReadBytes(oldFolder() + QStringLiteral("/Quendrel.ini")), ini);
    // Exactly one entry: the copy leaves no second folder with a longer name behind.
    EXPECT_EQ(DataFolderEntries(), QStringList{QStringLiteral("TLXQuendrel")});
    QString value;
    EXPECT_EQ(preferences->GetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), value), 4);

    // Once the new folder exists, later changes of the old one are not copied again.
    WriteBytes(oldFolder() + QStringLiteral("/Quendrel.ini"), Lines({"[PageSetup]", "Settings=changed"}));
    // The new folder's existence alone decides that nothing is copied, so the changed text in the
    // old folder has no effect.
    modINICheck::CheckINILocation(QStringLiteral("TLXQuendrel"));
    EXPECT_EQ(ReadBytes(newFolder() + QStringLiteral("/Quendrel.ini")), ini);
}

TEST_F(PreferenceFolder, NothingIsCopiedWhenTheNewFolderExists)
{
    MakeOldFolder(Lines({"[PageSetup]", "Settings=old"}));
    ASSERT_TRUE(QDir().mkpath(newFolder()));
    const QByteArray current = Lines({"[PageSetup]", "Settings=new"});
    WriteBytes(newFolder() + QStringLiteral("/Quendrel.ini"), current);

    const std::shared_ptr<iniClass> preferences = MakePreferenceFile();
    EXPECT_EQ(ReadBytes(preferences->iniFileName), current);
    // The folders are not merged either: Extra exists only in the old one and stays there.
    EXPECT_FALSE(QFileInfo::exists(newFolder() + QStringLiteral("/Extra")));
}

TEST_F(PreferenceFolder, WithoutAnOldFolderAnEmptyFolderIsMade)
{
    // With no old folder to copy, CheckINILocation makes nothing. The empty folder comes from
    // MakePreferenceFile, and the file only from the first write.
    modINICheck::CheckINILocation(QStringLiteral("TLXQuendrel"));
    EXPECT_FALSE(QFileInfo::exists(newFolder()));

    const std::shared_ptr<iniClass> preferences = MakePreferenceFile();
    EXPECT_TRUE(QFileInfo(newFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(preferences->iniFileName));
    preferences->SetPreference(QStringLiteral("PageSetup"), QStringLiteral("Settings"), QStringLiteral("QUJD"));
    EXPECT_EQ(ReadBytes(preferences->iniFileName), Lines({"[PageSetup]", "Settings=QUJD"}));
}

TEST_F(PreferenceFolder, AFailedCopyLeavesNoHalfFolderBehind)
{
    MakeOldFolder(Lines({"[PageSetup]", "Settings=QUJD"}));
    // With 4096 bytes this file exceeds the limit of 1024 set below, while the two small files
    // fit, so the copy fails on this one.
    WriteBytes(oldFolder() + QStringLiteral("/Extra/large"), QByteArray(4096, 'x'));
    {
        const FileSizeLimit limit(1024);
        modINICheck::CheckINILocation(QStringLiteral("TLXQuendrel"));
    }
    // A partly copied folder would count as the new folder and block every later copy, so nothing
    // may remain under either its final name or a longer one.
    EXPECT_EQ(DataFolderEntries(), QStringList());

    // Without the limit the same call now copies everything, which shows that the failure did not
    // rule out a second try.
    modINICheck::CheckINILocation(QStringLiteral("TLXQuendrel"));
    EXPECT_EQ(ReadBytes(newFolder() + QStringLiteral("/Extra/large")), QByteArray(4096, 'x'));
}
