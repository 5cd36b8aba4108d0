#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture/AlphaConversions.h"
#include "picture_files/JpegHeader.h"
#include "picture_files/MpoFrames.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "support/AddressSpace.h"
#include "support/PictureAsFile.h"
#include "support/Sanitizers.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

using Found = MpoFrames::Found;

namespace {

// This program defines the C library's pread itself, so that a test can make the reads of one file fail
// from an offset on, as a failing disk does; every other read goes on to the C library's own.
std::atomic<dev_t> gFailingDevice{0};
std::atomic<ino_t> gFailingInode{0};
std::atomic<qint64> gFailFrom{-1};

template <class Function> Function Next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

/// A read of the failing file gives its bytes up to gFailFrom, then fails.
ssize_t ReadFailingFrom(ssize_t (*next)(int, void *, size_t, off_t), int handle, void *into, size_t count, off_t offset)
{
    const qint64 from = gFailFrom.load();
    struct stat status = {};
    if (from < 0 || ::fstat(handle, &status) != 0 || status.st_dev != gFailingDevice.load() ||
        status.st_ino != gFailingInode.load())
        return next(handle, into, count, offset);
    if (offset >= from) {
        errno = EIO;
        return -1;
    }
    return next(handle, into, std::min<size_t>(count, size_t(from - offset)), offset);
}

} // namespace

extern "C" ssize_t pread(int handle, void *into, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    return ReadFailingFrom(next, handle, into, count, offset);
}

extern "C" ssize_t pread64(int handle, void *into, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread64");
    return ReadFailingFrom(next, handle, into, count, offset);
}

namespace {

/// @brief While it lives, every read of the file at `path` from `offset` on fails.
class FailingReads
{
public:
    FailingReads(const QString &path, qint64 offset)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        gFailingDevice = status.st_dev;
        gFailingInode = status.st_ino;
        gFailFrom = offset;
    }
    ~FailingReads() { gFailFrom = -1; }

    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

// ---- Small MPO files made here: Qt's JPEG encoder gives the pictures, the segments are added by hand.

QByteArray Segment(unsigned char marker, const QByteArray &payload)
{
    QByteArray segment("\xFF");
    segment += char(marker);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return segment + payload;
}

/// A JPEG of one colour. Qt writes JFIF: FF D8, then the APP0 segment.
QByteArray Jpeg(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

/// `jpeg` with `segments` inserted right after its start marker, or after its APP0 segment (JFIF first).
QByteArray WithSegments(const QByteArray &jpeg, const QByteArray &segments, bool afterApp0 = false)
{
    const qsizetype at = afterApp0 ? 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5])) : 2;
    return jpeg.left(at) + segments + jpeg.mid(at);
}

/// An Exif segment; `preview` stands inside it as a camera's embedded preview does.
QByteArray ExifSegment(const QByteArray &preview = {})
{
    return Segment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(40, 'e') + preview);
}

/// A picture of an MPO file that begins FF D8 FF E1, as camera pictures do.
QByteArray ExifJpeg(QColor colour, QSize size, const QByteArray &preview = {})
{
    return WithSegments(Jpeg(colour, size), ExifSegment(preview));
}

constexpr int kEntriesAt = 26; // TIFF header 8, field count 2, one field 12, next IFD 4

/// An APP2 "MPF" segment holding an MP Index IFD with `count` zeroed MP entries.
QByteArray MpfSegment(int count, bool littleEndian)
{
    QByteArray tiff(kEntriesAt + 16 * count, '\0');
    auto put16 = [&](int at, quint16 v) {
        littleEndian ? qToLittleEndian(v, tiff.data() + at) : qToBigEndian(v, tiff.data() + at);
    };
    auto put32 = [&](int at, quint32 v) {
        littleEndian ? qToLittleEndian(v, tiff.data() + at) : qToBigEndian(v, tiff.data() + at);
    };
    tiff.replace(0, 2, littleEndian ? "II" : "MM");
    put16(2, 42);
    put32(4, 8);
    put16(8, 1);
    put16(10, 0xB002);
    put16(12, 7);
    put32(14, 16 * count);
    put32(18, kEntriesAt);
    return Segment(0xE2, QByteArray("MPF\0", 4) + tiff);
}

struct MpoFixture
{
    QByteArray bytes;
    QList<QByteArray> pictures;
    QList<qsizetype> starts;
    qsizetype tiff = -1; ///< where the TIFF header of the index stands
    bool littleEndian = false;

    QByteArray frame(int i) const { return bytes.mid(starts[i], pictures[i].size()); }

    /// Writes MP entry `i`: the picture's size and its offset counted from the TIFF header.
    void setEntry(int i, quint32 size, quint32 offset)
    {
        char *entry = bytes.data() + tiff + kEntriesAt + 16 * i;
        littleEndian ? qToLittleEndian(size, entry + 4) : qToBigEndian(size, entry + 4);
        littleEndian ? qToLittleEndian(offset, entry + 8) : qToBigEndian(offset, entry + 8);
    }
};

struct FixtureOptions
{
    QByteArray junk; ///< bytes before the first picture
    int pictureCount = 2;
    bool index = true; ///< the first picture carries an MP index of every picture
    bool littleEndian = false;
    bool jfifFirst = false;    ///< the first picture is JFIF: no Exif segment, no FF D8 FF E1
    QByteArray previewInFirst; ///< a preview inside the first picture's Exif segment
    /// Bytes of further header segments in every picture, after the index: they take the file and its
    /// views past the first bytes the index is looked for in, so the views are read while they decode.
    qsizetype padding = 0;
};

/// APP3 segments of `size` bytes in all, which decoders skip.
QByteArray Padding(qsizetype size)
{
    QByteArray segments;
    while (segments.size() + 4 < size) {
        const qsizetype payload = std::min<qsizetype>(size - segments.size() - 4, 60000);
        segments += Segment(0xE3, QByteArray(payload, char(0x5A)));
    }
    return segments;
}

FixtureOptions With(void (*set)(FixtureOptions &))
{
    FixtureOptions options;
    set(options);
    return options;
}

const QList<QColor> kColours{Qt::red, Qt::blue, Qt::green, Qt::yellow};
const QList<QSize> kSizes{{48, 32}, {40, 30}, {24, 24}, {16, 8}};

MpoFixture MakeMpo(const FixtureOptions &options)
{
    MpoFixture mpo;
    mpo.littleEndian = options.littleEndian;
    const QByteArray mpf = options.index ? MpfSegment(options.pictureCount, options.littleEndian) : QByteArray();
    for (int i = 0; i < options.pictureCount; ++i) {
        const QByteArray jpeg = Jpeg(kColours[i], kSizes[i]);
        const QByteArray padding = Padding(options.padding);
        if (i > 0)
            mpo.pictures << WithSegments(jpeg, ExifSegment() + padding);
        else if (options.jfifFirst)
            mpo.pictures << WithSegments(jpeg, mpf + padding, true);
        else
            mpo.pictures << WithSegments(jpeg, ExifSegment(options.previewInFirst) + mpf + padding);
    }
    mpo.bytes = options.junk;
    for (const QByteArray &picture : mpo.pictures) {
        mpo.starts << mpo.bytes.size();
        mpo.bytes += picture;
    }
    if (options.index) {
        mpo.tiff = mpo.bytes.indexOf(QByteArray("MPF\0", 4)) + 4;
        for (int i = 0; i < options.pictureCount; ++i)
            mpo.setEntry(i, mpo.pictures[i].size(), i == 0 ? 0 : mpo.starts[i] - mpo.tiff);
    }
    return mpo;
}

/// A preview JPEG that begins FF D8 FF E1, as some cameras embed in their Exif segment.
QByteArray ExifPreview()
{
    return ExifJpeg(Qt::green, {8, 8});
}

/// The split of a file without an index by a plain search of all its bytes at once.
MpoFrames PlainSplit(const QByteArray &bytes)
{
    const QByteArray start("\xFF\xD8\xFF\xE1", 4);
    const qsizetype first = bytes.indexOf(start);
    const qsizetype second = first < 0 ? -1 : bytes.indexOf(start, first + start.size());
    if (second < 0)
        return {first < 0 ? Found::LackingHeader : Found::NotEnoughHeaders};
    const qsizetype third = bytes.indexOf(start, second + start.size());
    const qsizetype end = third < 0 ? bytes.size() : third;
    return {Found::Pattern, first, second - first, second, end - second};
}

Picture DecodedFrame(const QByteArray &bytes)
{
    return Module1::ConvertPictureTo32Bit(PictureOfFile(bytes));
}

class MpoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Module1::ResetGlobals();
        ui = ScriptedUiServices::Install();
    }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    ScriptedUiServices *ui = nullptr;
};

enum class Reading
{
    Probe,
    Open,
};

/// Probes or opens the MPO file at `path` with only `spareBytes` of address space beyond what the
/// process holds, and ends the process: status 0 when the probe read the views' sizes or the open gave
/// the views, 1 when it did not, 2 when it could not allocate what it asked for. Meant for a fresh
/// process of its own (a death test).
[[noreturn]] void ExitByReadingWithin(const QString &path, rlim_t spareBytes, Reading reading = Reading::Probe)
{
    LimitAddressSpaceTo(spareBytes);
    try {
        const OpenFailure failure =
            reading == Reading::Probe ? Module1::ProbeMPOFile(path).probe.failure : Module1::OpenMPOFile(path).failure;
        std::_Exit(failure == OpenFailure::None ? 0 : 1);
    } catch (const std::bad_alloc &) {
        std::fputs("the reader could not allocate its buffer\n", stderr);
        std::_Exit(2);
    }
}

} // namespace

// ---- The real camera files: the frames the index names, the pattern where the index is unusable.

TEST(MpoFrames, RealFilesGiveTheirFirstTwoFrames)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    struct Case
    {
        const char *file;
        Found found;
        qsizetype leftOffset, leftSize, rightOffset, rightSize;
        QSize leftPixels, rightPixels;
    };
    // clang-format off
    const Case cases[] = {
        {"sugarshack.mpo",            Found::Index,   0, 60007,   60008,   60190,   {640, 480},   {640, 480}},
        {"frozenpond.mpo",            Found::Index,   0, 82451,   82452,   83757,   {640, 480},   {640, 480}},
        {"Panasonic-DMC-GX8.mpo",     Found::Index,   0, 1250914, 1251328, 1260771, {1824, 1368}, {1824, 1368}},
        // The first frame is JFIF: only the index finds the second picture.
        {"frame_size.mpo",            Found::Index,   0, 4226,    4226,    10348,   {56, 70},     {349, 434}},
        // The index points past the end of the file.
        {"sugarshack_no_data.mpo",    Found::Pattern, 0, 60008,   60008,   60190,   {640, 480},   {640, 480}},
        // The index's second entry does not point at a picture start.
        {"sugarshack_ifd_offset.mpo", Found::Pattern, 0, 60010,   60010,   60190,   {640, 480},   {640, 480}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = ReadAll(TestDataPath(QStringLiteral("mpo/") + QLatin1String(c.file)));
        const MpoFrames frames = FindMpoFrames(bytes);
        EXPECT_EQ(frames.found, c.found);
        EXPECT_EQ(frames.leftOffset, c.leftOffset);
        EXPECT_EQ(frames.leftSize, c.leftSize);
        EXPECT_EQ(frames.rightOffset, c.rightOffset);
        EXPECT_EQ(frames.rightSize, c.rightSize);
        EXPECT_EQ(PictureOfFile(bytes.mid(frames.leftOffset, frames.leftSize)).size(), c.leftPixels);
        EXPECT_EQ(PictureOfFile(bytes.mid(frames.rightOffset, frames.rightSize)).size(), c.rightPixels);
    }
}

TEST_F(MpoTest, RealFilesLoadAsTheirFramesDecodedDirectly)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    for (const char *name : {"sugarshack.mpo", "frozenpond.mpo", "Panasonic-DMC-GX8.mpo", "frame_size.mpo",
                             "sugarshack_no_data.mpo", "sugarshack_ifd_offset.mpo"}) {
        SCOPED_TRACE(name);
        const QString path = TestDataPath(QStringLiteral("mpo/") + QLatin1String(name));
        const QByteArray bytes = ReadAll(path);
        const MpoFrames frames = FindMpoFrames(bytes);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        ASSERT_EQ(views.failure, OpenFailure::None);
        EXPECT_EQ(views.left.format(), QImage::Format_RGB32);
        EXPECT_EQ(views.right.format(), QImage::Format_RGB32);
        EXPECT_EQ(views.left, DecodedFrame(bytes.mid(frames.leftOffset, frames.leftSize)));
        EXPECT_EQ(views.right, DecodedFrame(bytes.mid(frames.rightOffset, frames.rightSize)));
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST(MpoFrames, TheIndexIsFoundAmongTheFirstBytesAlone)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    // Cameras put a preview of tens of kilobytes before the index.
    const auto head = [](const QByteArray &bytes) { return bytes.first(std::min<qsizetype>(bytes.size(), 65536)); };
    for (const char *name : {"sugarshack.mpo", "frozenpond.mpo", "Panasonic-DMC-GX8.mpo", "frame_size.mpo"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = ReadAll(TestDataPath(QStringLiteral("mpo/") + QLatin1String(name)));
        const MpoFrames whole = FindMpoFrames(bytes);
        const std::optional<MpoFrames> byIndex = FindMpoFramesByIndex(head(bytes), bytes.size());
        ASSERT_TRUE(byIndex.has_value());
        EXPECT_EQ(byIndex->found, Found::Index);
        EXPECT_EQ(byIndex->leftOffset, whole.leftOffset);
        EXPECT_EQ(byIndex->leftSize, whole.leftSize);
        EXPECT_EQ(byIndex->rightOffset, whole.rightOffset);
        EXPECT_EQ(byIndex->rightSize, whole.rightSize);
    }
    const QByteArray noData = ReadAll(TestDataPath(QStringLiteral("mpo/sugarshack_no_data.mpo")));
    EXPECT_FALSE(FindMpoFramesByIndex(noData, noData.size()).has_value());
    // Without the bytes of the right view, its start cannot be checked: the index is taken as it is.
    const QByteArray ifdOffset = ReadAll(TestDataPath(QStringLiteral("mpo/sugarshack_ifd_offset.mpo")));
    const std::optional<MpoFrames> unchecked = FindMpoFramesByIndex(head(ifdOffset), ifdOffset.size());
    ASSERT_TRUE(unchecked.has_value());
    EXPECT_NE(ifdOffset.mid(unchecked->rightOffset, 2), QByteArray("\xFF\xD8", 2));
    // An index segment the first bytes cut off is not read.
    const MpoFixture mpo = MakeMpo({});
    EXPECT_FALSE(FindMpoFramesByIndex(mpo.bytes.first(mpo.tiff + 20), mpo.bytes.size()).has_value());
}

/// @brief Bytes held in memory that count how often they are asked for.
class CountedBytes final : public MpoBytes
{
public:
    explicit CountedBytes(QByteArray bytes) : myBytes(std::move(bytes)) {}

    qint64 Size() const override { return myBytes.size(); }
    QByteArrayView At(qint64 offset, qint64 size) override
    {
        ++calls;
        const qint64 from = std::clamp<qint64>(offset, 0, myBytes.size());
        return QByteArrayView(myBytes).sliced(from, std::clamp<qint64>(size, 0, myBytes.size() - from));
    }

    qint64 calls = 0;

private:
    QByteArray myBytes;
};

// The first picture's markers are walked as a JPEG header is: through a buffer, never a call a byte, and
// over fill bytes up to the walk's bound.
TEST(MpoFrames, TheWalkOverTheFirstPicturesMarkersReadsThroughABufferAndBoundsItsFillBytes)
{
    const auto withFill = [](qsizetype fill) {
        MpoFixture mpo = MakeMpo({});
        // Before the index segment's marker; the index counts the right view from its TIFF header, which
        // moves with it.
        mpo.bytes.insert(mpo.tiff - 8, QByteArray(fill, '\xFF'));
        return mpo.bytes;
    };
    const qsizetype megabytes = qsizetype(4) << 20;
    struct Case
    {
        const char *what;
        QByteArray bytes;
        Found found;
    };
    // clang-format off
    const Case cases[] = {
        {"a start marker and nothing but fill bytes", QByteArray("\xFF\xD8", 2) + QByteArray(megabytes, '\xFF'),
                                                                                          Found::LackingHeader},
        {"fill bytes before the index",               withFill(1000),                     Found::Index},
        {"the most fill bytes before the index",      withFill(kMostJpegHeaderStrayBytes), Found::Index},
        {"one fill byte more: the file is split",     withFill(kMostJpegHeaderStrayBytes + 1), Found::Pattern},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CountedBytes bytes(c.bytes);
        EXPECT_EQ(FindMpoFrames(bytes).found, c.found);
        EXPECT_LE(bytes.calls, std::max<qint64>(64, bytes.Size() / 4096));
    }
}

// ---- Files without a usable index are split where each picture begins with FF D8 FF E1.

TEST(MpoFrames, WithoutAnIndexTheFileIsSplitAtEveryExifPictureStart)
{
    const QByteArray red = ExifJpeg(Qt::red, {48, 32});
    const QByteArray blue = ExifJpeg(Qt::blue, {40, 30});
    const QByteArray green = ExifJpeg(Qt::green, {24, 24});
    const QByteArray jfif = Jpeg(Qt::red, {48, 32});
    const QByteArray junk("junk\xFF\xD8 bytes before the first picture");
    const QByteArray preview = ExifPreview();
    const QByteArray withPreview = ExifJpeg(Qt::red, {48, 32}, preview);
    const qsizetype previewAt = withPreview.indexOf(preview);

    struct Case
    {
        const char *what;
        QByteArray bytes;
        Found found;
        qsizetype leftOffset, leftSize, rightOffset, rightSize;
    };
    // clang-format off
    const Case cases[] = {
        {"two pictures",            red + blue,         Found::Pattern, 0, red.size(), red.size(), blue.size()},
        {"leading junk is skipped", junk + red + blue,  Found::Pattern, junk.size(), red.size(),
                                                                        junk.size() + red.size(), blue.size()},
        {"a third picture is left", red + blue + green, Found::Pattern, 0, red.size(), red.size(), blue.size()},
        // Without an index nothing tells a preview from a picture: the split takes it, as it always did.
        {"a preview with its own Exif segment", withPreview + blue, Found::Pattern,
                                                        0, previewAt, previewAt, withPreview.size() - previewAt},
        {"one Exif picture",        red,                Found::NotEnoughHeaders, 0, 0, 0, 0},
        {"a JFIF picture",          jfif,               Found::LackingHeader,    0, 0, 0, 0},
        {"two JFIF pictures",       jfif + jfif,        Found::LackingHeader,    0, 0, 0, 0},
        {"no bytes",                QByteArray(),       Found::LackingHeader,    0, 0, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MpoFrames frames = FindMpoFrames(c.bytes);
        EXPECT_EQ(frames.found, c.found);
        if (!frames.HasBothViews())
            continue;
        EXPECT_EQ(frames.leftOffset, c.leftOffset);
        EXPECT_EQ(frames.leftSize, c.leftSize);
        EXPECT_EQ(frames.rightOffset, c.rightOffset);
        EXPECT_EQ(frames.rightSize, c.rightSize);
    }
}

// ---- A valid index in the first picture names the views; a broken one falls back to the split.

TEST(MpoFrames, AValidIndexNamesTheFirstTwoPictures)
{
    struct Case
    {
        const char *what;
        FixtureOptions options;
    };
    const Case cases[] = {
        {"big-endian index", {}},
        {"little-endian index", With([](FixtureOptions &o) { o.littleEndian = true; })},
        {"leading junk", With([](FixtureOptions &o) { o.junk = QByteArray("\xFF\xD8 junk \xFF\xE1 before it"); })},
        {"three pictures", With([](FixtureOptions &o) { o.pictureCount = 3; })},
        {"a JFIF first picture", With([](FixtureOptions &o) { o.jfifFirst = true; })},
        {"a preview with its own Exif segment in the first picture",
         With([](FixtureOptions &o) { o.previewInFirst = ExifPreview(); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MpoFixture mpo = MakeMpo(c.options);
        const MpoFrames frames = FindMpoFrames(mpo.bytes);
        EXPECT_EQ(frames.found, Found::Index);
        EXPECT_EQ(frames.leftOffset, mpo.starts[0]);
        EXPECT_EQ(frames.leftSize, mpo.pictures[0].size());
        EXPECT_EQ(frames.rightOffset, mpo.starts[1]);
        EXPECT_EQ(frames.rightSize, mpo.pictures[1].size());
    }
}

TEST(MpoFrames, AnIndexThatDoesNotFitTheFileIsNotUsed)
{
    struct Case
    {
        const char *what;
        std::function<void(MpoFixture &)> spoil;
    };
    const Case cases[] = {
        {"second picture past the end",
         [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size(), m.bytes.size() - m.tiff); }},
        {"second picture runs past the end",
         [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size() + 1, m.starts[1] - m.tiff); }},
        {"size near 4 GB", [](MpoFixture &m) { m.setEntry(1, 0xFFFFFFFFu, m.starts[1] - m.tiff); }},
        {"offset near 4 GB", [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size(), 0xFFFFFFF0u); }},
        {"second picture inside the first",
         [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size(), m.starts[0] + 2 - m.tiff); }},
        {"second entry not at a picture start",
         [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size() - 2, m.starts[1] + 2 - m.tiff); }},
        {"first entry with an offset", [](MpoFixture &m) { m.setEntry(0, m.pictures[0].size(), 4); }},
        {"first picture longer than the file", [](MpoFixture &m) { m.setEntry(0, m.bytes.size() + 1, 0); }},
        {"one entry only", [](MpoFixture &m) { qToBigEndian<quint32>(16, m.bytes.data() + m.tiff + 14); }},
        {"entry list past the segment",
         [](MpoFixture &m) { qToBigEndian<quint32>(0x7FFF, m.bytes.data() + m.tiff + 18); }},
        {"IFD past the segment", [](MpoFixture &m) { qToBigEndian<quint32>(0xFFFFFF, m.bytes.data() + m.tiff + 4); }},
        {"not a TIFF header", [](MpoFixture &m) { m.bytes[m.tiff] = 'X'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MpoFixture mpo = MakeMpo({});
        c.spoil(mpo);
        const MpoFrames frames = FindMpoFrames(mpo.bytes);
        EXPECT_EQ(frames.found, Found::Pattern);
        EXPECT_EQ(frames.leftOffset, 0);
        EXPECT_EQ(frames.rightOffset, mpo.starts[1]);
    }
}

// ---- OpenMPOFile: the views it gives, or why it gives none.

TEST_F(MpoTest, TheViewsComeFromTheIndexWhereThePatternWouldTakeAPreview)
{
    for (const FixtureOptions &options :
         {With([](FixtureOptions &o) { o.previewInFirst = ExifPreview(); }),
          With([](FixtureOptions &o) { o.jfifFirst = true; }), With([](FixtureOptions &o) {
              o.junk = QByteArray(1000, 'j');
              o.pictureCount = 3;
          }),
          With([](FixtureOptions &o) {
              o.previewInFirst = ExifPreview();
              o.padding = 300'000;
          }),
          With([](FixtureOptions &o) {
              o.jfifFirst = true;
              o.padding = 300'000;
          })}) {
        const MpoFixture mpo = MakeMpo(options);
        const QString path = Write(QStringLiteral("pair.mpo"), mpo.bytes);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        ASSERT_EQ(views.failure, OpenFailure::None);
        EXPECT_EQ(views.left.size(), kSizes[0]);
        EXPECT_EQ(views.right.size(), kSizes[1]);
        EXPECT_EQ(views.left, DecodedFrame(mpo.frame(0)));
        EXPECT_EQ(views.right, DecodedFrame(mpo.frame(1)));
        const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
        EXPECT_EQ(probe.probe.failure, OpenFailure::None);
        // The reader holds its buffers, not the file, while both views decode.
        EXPECT_EQ(probe.probe.bytes, PictureBytes(kSizes[0]) + PictureBytes(kSizes[1]) + Module1::kMpoReaderBytes);
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST_F(MpoTest, AnIndexNamingViewsThatDoNotDecodeGivesWayToTheSplit)
{
    struct Case
    {
        const char *what;
        FixtureOptions options;
        std::function<void(MpoFixture &)> lie;
        bool loads; ///< false: the split finds no pair either
    };
    const Case cases[] = {
        {"a right entry of two bytes", {}, [](MpoFixture &m) { m.setEntry(1, 2, m.starts[1] - m.tiff); }, true},
        {"a left entry of two bytes", {}, [](MpoFixture &m) { m.setEntry(0, 2, 0); }, true},
        {"a right entry cut in half",
         {},
         [](MpoFixture &m) { m.setEntry(1, m.pictures[1].size() / 2, m.starts[1] - m.tiff); },
         true},
        {"a lying entry and a JFIF first picture", With([](FixtureOptions &o) { o.jfifFirst = true; }),
         [](MpoFixture &m) { m.setEntry(1, 2, m.starts[1] - m.tiff); }, false},
    };
    for (const Case &c : cases)
        for (const qsizetype padding : {0, 300'000}) {
            SCOPED_TRACE(testing::Message() << c.what << ", padding " << padding);
            FixtureOptions options = c.options;
            options.padding = padding;
            MpoFixture mpo = MakeMpo(options);
            c.lie(mpo);
            ASSERT_EQ(FindMpoFrames(mpo.bytes).found, Found::Index);
            const QString path = Write(QStringLiteral("lying.mpo"), mpo.bytes);
            const Module1::MpoViews views = Module1::OpenMPOFile(path);
            EXPECT_EQ(views.failure == OpenFailure::None, c.loads);
            EXPECT_EQ(views.left, c.loads ? DecodedFrame(mpo.frame(0)) : Picture());
            EXPECT_EQ(views.right, c.loads ? DecodedFrame(mpo.frame(1)) : Picture());
            // The probe sizes the views the open decodes, so its budget check sees the right pictures. A
            // view whose header the index cuts before its first scan counts the coefficients it might
            // keep: never less than the open takes.
            if (c.loads) {
                const PictureProbe probe = Module1::ProbeMPOFile(path).probe;
                EXPECT_EQ(probe.size, views.left.size().expandedTo(views.right.size()));
                EXPECT_GE(probe.bytes, PictureBytes(views.left.size()) + PictureBytes(views.right.size()) +
                                           Module1::kMpoReaderBytes);
            }
        }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST_F(MpoTest, FilesThatAreNoPairAreRefusedWithTheirReason)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message; ///< empty: no message
    };
    const QByteArray red = ExifJpeg(Qt::red, {48, 32});
    const QByteArray blue = ExifJpeg(Qt::blue, {40, 30});
    const Case cases[] = {
        {"a JFIF file", Jpeg(Qt::red, {8, 8}), QStringLiteral("2|case.mpo - Invalid MPO File. Lacking Header.")},
        {"one Exif picture", red, QStringLiteral("2|case.mpo - Invalid MPO File. Not enough headers.")},
        {"left view does not decode", red.left(200) + blue, {}},
        {"right view does not decode", red + blue.left(200), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui = ScriptedUiServices::Install();
        const QString path = Write(QStringLiteral("case.mpo"), c.bytes);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        EXPECT_EQ(views.failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(views.left.isNull() && views.right.isNull());
        EXPECT_EQ(Module1::InvalidMpoMessage(path, views.found), c.message.mid(2));
        const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
        EXPECT_EQ(Module1::InvalidMpoMessage(path, probe.found), c.message.mid(2));
        // The reader itself tells nobody: its callers say what their windows say.
        EXPECT_TRUE(ui->messages.isEmpty());
        EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    }
}

TEST_F(MpoTest, APictureOfAFormatNotReadIsNamedNotTakenForAnMpoFileLackingAHeader)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray("RIFF\x1a\0\0\0WEBPVP8L", 16), "a WebP picture"},
        {QByteArray("P6\n1 1\n255\n\0\0\0", 14), "a PPM picture"},
    };
    for (const auto &[bytes, format] : cases) {
        SCOPED_TRACE(format);
        const QString path = Write(QStringLiteral("case.mpo"), bytes);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        EXPECT_EQ(views.failure, OpenFailure::OtherFormat);
        EXPECT_STREQ(views.otherFormat, format);
        const PictureProbe probe = Module1::ProbeMPOFile(path).probe;
        EXPECT_EQ(probe.failure, OpenFailure::OtherFormat);
        EXPECT_STREQ(probe.otherFormat, format);
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST_F(MpoTest, TheProbeOfALargeFileReadsItsIndexIntoABufferOfTheBytesItReads)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A camera's pair with its index, then zeros up to the largest file read (sparse: no disk space
    // used). The probe needs the index and the views' headers, all within the first kilobytes.
    const QString path = Write(QStringLiteral("large.mpo"), MakeMpo({}).bytes);
    QFile large(path);
    ASSERT_TRUE(large.resize(qint64(1) << 30));
    EXPECT_EXIT(ExitByReadingWithin(path, rlim_t(256) << 20), testing::ExitedWithCode(0), "");
}

TEST_F(MpoTest, AFileWithAnIndexIsReadAsItsViewsNotAsTheWholeFile)
{
    // The index names a right view 300 MB into the file, after zeros that are never written (sparse: no
    // disk space used). The views need a few kilobytes; a reader that held the file would need 300 MB.
    MpoFixture mpo = MakeMpo({});
    const qint64 far = qint64(300) << 20;
    mpo.setEntry(1, quint32(mpo.pictures[1].size()), quint32(far - mpo.tiff));
    const QString path = Write(QStringLiteral("far.mpo"), mpo.bytes.first(mpo.starts[1]));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(far));
        ASSERT_EQ(file.write(mpo.pictures[1]), mpo.pictures[1].size());
    }
    const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
    EXPECT_EQ(probe.found, Found::Index);
    EXPECT_EQ(probe.probe.bytes, PictureBytes(kSizes[0]) + PictureBytes(kSizes[1]) + Module1::kMpoReaderBytes);
    const Module1::MpoViews views = Module1::OpenMPOFile(path);
    ASSERT_EQ(views.failure, OpenFailure::None);
    EXPECT_EQ(views.found, Found::Index);
    EXPECT_EQ(views.left, DecodedFrame(mpo.frame(0)));
    EXPECT_EQ(views.right, DecodedFrame(mpo.pictures[1]));
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Reading reading : {Reading::Probe, Reading::Open}) {
        SCOPED_TRACE(reading == Reading::Probe ? "probe" : "open");
        EXPECT_EXIT(ExitByReadingWithin(path, rlim_t(256) << 20, reading), testing::ExitedWithCode(0), "");
    }
}

TEST_F(MpoTest, ViewsThatCannotAllocateGiveOverMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each view's decode allocates a buffer of a quarter megabyte to read it through, which the address
    // space left cannot hold: the views are refused as the memory's, and nothing ends.
    const QString path = Write(QStringLiteral("pair.mpo"), MakeMpo({}).bytes);
    EXPECT_EXIT(ExitByOpeningWithin([&path] { return Module1::OpenMPOFile(path).failure; }, rlim_t(64) << 10),
                testing::ExitedWithCode(0), "");
}

TEST_F(MpoTest, TheSearchOfALargeFileWithoutAnIndexHoldsAWindowOfItNotTheFile)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two camera pictures without an index, then zeros up to the largest file read (sparse): the right
    // view runs on to the end of the file, and its decode stops at the end of its picture.
    const QString path = Write(QStringLiteral("large.mpo"), ExifJpeg(Qt::red, {48, 32}) + ExifJpeg(Qt::blue, {40, 30}));
    QFile large(path);
    ASSERT_TRUE(large.resize(qint64(1) << 30));
    for (const Reading reading : {Reading::Probe, Reading::Open}) {
        SCOPED_TRACE(reading == Reading::Probe ? "probe" : "open");
        EXPECT_EXIT(ExitByReadingWithin(path, rlim_t(256) << 20, reading), testing::ExitedWithCode(0), "");
    }
}

TEST_F(MpoTest, ASearchAWindowAtATimeFindsTheViewsAPlainSearchOfTheWholeFileFinds)
{
    const QByteArray red = ExifJpeg(Qt::red, {48, 32});
    const QByteArray blue = ExifJpeg(Qt::blue, {40, 30});
    const QByteArray green = ExifJpeg(Qt::green, {24, 24});
    const qsizetype window = MpoBytes::kMostBytesAt;
    const qsizetype start = 4; // FF D8 FF E1
    struct Case
    {
        std::string what;
        QByteArray bytes;
        MpoFrames expected;
    };
    std::vector<Case> cases;
    const auto add = [&cases](std::string what, QByteArray bytes) {
        const MpoFrames expected = PlainSplit(bytes);
        cases.push_back({std::move(what), std::move(bytes), expected});
    };
    // Each search looks for the next picture start from 4 bytes past the last one: the first from the
    // file's start (the left view's start), the second from the left view's (the right view's start), the
    // third from the right view's (where the right view ends). A start at every offset around the end of
    // each search's first window: inside it, cut by its end at each byte, and past it.
    for (qsizetype before = -2; before <= start + 2; ++before) {
        const std::string at = std::to_string(before) + " bytes before the end of its first window";
        add("the left view " + at, QByteArray(window - before, 'j') + red + blue);
        add("the right view " + at, red + QByteArray(start + window - before - red.size(), 'j') + blue);
        add("a third picture " + at, red + blue + QByteArray(start + window - before - blue.size(), 'j') + green);
    }
    // An index after the first window, which only the search finds.
    const MpoFixture indexed = MakeMpo(With([](FixtureOptions &o) { o.junk = QByteArray(300'000, 'j'); }));
    cases.push_back({"an index after junk", indexed.bytes,
                     MpoFrames{Found::Index, indexed.starts[0], indexed.pictures[0].size(), indexed.starts[1],
                               indexed.pictures[1].size()}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.expected.HasBothViews());
        const MpoFrames frames = FindMpoFrames(c.bytes);
        EXPECT_EQ(frames.found, c.expected.found);
        EXPECT_EQ(frames.leftOffset, c.expected.leftOffset);
        EXPECT_EQ(frames.leftSize, c.expected.leftSize);
        EXPECT_EQ(frames.rightOffset, c.expected.rightOffset);
        EXPECT_EQ(frames.rightSize, c.expected.rightSize);
        const QString path = Write(QStringLiteral("searched.mpo"), c.bytes);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        EXPECT_EQ(views.failure, OpenFailure::None);
        EXPECT_EQ(views.found, c.expected.found);
        EXPECT_EQ(views.left, DecodedFrame(c.bytes.mid(c.expected.leftOffset, c.expected.leftSize)));
        EXPECT_EQ(views.right, DecodedFrame(c.bytes.mid(c.expected.rightOffset, c.expected.rightSize)));
        const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
        EXPECT_EQ(probe.found, c.expected.found);
        EXPECT_EQ(probe.probe.size, views.left.size().expandedTo(views.right.size()));
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST_F(MpoTest, AReadThatFailsPartwayMakesTheFileUnreadableNotHalfRead)
{
    const QByteArray red = ExifJpeg(Qt::red, {48, 32});
    const QByteArray blue = ExifJpeg(Qt::blue, {40, 30});
    const QByteArray green = ExifJpeg(Qt::green, {24, 24});
    // Without an index, each picture start past the window before it: the search reads on and on.
    const qsizetype gap = 300'000;
    const QByteArray searched = red + QByteArray(gap, 'j') + blue + QByteArray(gap, 'j') + green;
    const qsizetype blueAt = red.size() + gap;
    const qsizetype greenAt = blueAt + blue.size() + gap;
    // With an index, the views past the first window.
    const MpoFixture indexed = MakeMpo(With([](FixtureOptions &o) { o.padding = 300'000; }));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint64 failFrom;
    };
    // clang-format off
    const Case cases[] = {
        {"in the first window",                      searched,      1000},
        {"in the search for the right view",         searched,      blueAt - 1000},
        {"at the right view's start",                searched,      blueAt + 2},
        {"in the search for the right view's end",   searched,      greenAt - 1000},
        {"in the index's first view",                indexed.bytes, indexed.starts[1] - 1000},
        {"in the index's right view",                indexed.bytes, indexed.starts[1] + indexed.pictures[1].size() - 1000},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("failing.mpo"), c.bytes);
        ASSERT_EQ(Module1::OpenMPOFile(path).failure, OpenFailure::None);
        const FailingReads failing(path, c.failFrom);
        const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
        EXPECT_EQ(probe.probe.failure, OpenFailure::Unreadable);
        const Module1::MpoViews views = Module1::OpenMPOFile(path);
        EXPECT_EQ(views.failure, OpenFailure::Unreadable);
        EXPECT_TRUE(views.left.isNull() && views.right.isNull());
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}

TEST_F(MpoTest, FilesThatCannotBeReadAreUnreadable_ALargeOneUnread)
{
    QFile huge(folder.filePath(QStringLiteral("huge.mpo")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize((qint64(1) << 30) + 1)); // sparse: no disk space used
    huge.close();
    const std::pair<QString, const char *> cases[] = {
        {folder.filePath(QStringLiteral("missing.mpo")), "No such file or directory"},
        {folder.path(), "it is a folder"},
        {huge.fileName(), "it is larger than 1024 MB"},
    };
    for (const auto &[path, reason] : cases) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(Module1::OpenMPOFile(path).failure, OpenFailure::Unreadable);
        EXPECT_EQ(Module1::ProbeMPOFile(path).probe.failure, OpenFailure::Unreadable);
        EXPECT_EQ(Module1::UnreadableMpoMessage(path), QStringLiteral("Could not read %1: %2.").arg(path, reason));
    }
    EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
}
