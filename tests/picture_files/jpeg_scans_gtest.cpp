#include "support/JpegFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture_files/JpegDecode.h"
#include "picture_files/JpegScanCoverage.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

// A component that no scan carries keeps a plane of zeros in libjpeg-turbo, which says nothing of it: the
// picture would show in wrong colours. Such a file does not decode, whichever way its bytes come.

namespace {

jpeg_scan_info Scan(std::initializer_list<int> components, int ss, int se, int ah, int al)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = int(components.size());
    std::copy(components.begin(), components.end(), scan.component_index);
    scan.Ss = ss;
    scan.Se = se;
    scan.Ah = ah;
    scan.Al = al;
    return scan;
}

/// Each component in a sequential scan of its own.
std::vector<jpeg_scan_info> ScanPerComponent(int components)
{
    std::vector<jpeg_scan_info> scans;
    for (int component = 0; component < components; ++component)
        scans.push_back(Scan({component}, 0, 63, 0, 0));
    return scans;
}

/// Progressive, as mozjpeg writes it: each component's DC in a scan of its own, then each one's AC.
std::vector<jpeg_scan_info> ProgressiveDcScanPerComponent()
{
    return {Scan({0}, 0, 0, 0, 0),  Scan({1}, 0, 0, 0, 0),  Scan({2}, 0, 0, 0, 0),
            Scan({0}, 1, 63, 0, 0), Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 63, 0, 0)};
}

/// Progressive with DC in two passes: each component's first DC bits, then their refinement together.
std::vector<jpeg_scan_info> ProgressiveDcRefined()
{
    return {Scan({0}, 0, 0, 0, 1),  Scan({1}, 0, 0, 0, 1),  Scan({2}, 0, 0, 0, 1), Scan({0, 1, 2}, 0, 0, 1, 0),
            Scan({0}, 1, 63, 0, 0), Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 63, 0, 0)};
}

/// @brief Where one scan of a JPEG stream lies: from its FF DA to the marker after its data.
struct ScanBytes
{
    qsizetype start;
    qsizetype end;
};

/// The scans of `jpeg`, as libjpeg writes a stream: segments back to back, restart markers and stuffed
/// zeros inside each scan's data.
std::vector<ScanBytes> ScansOf(const QByteArray &jpeg)
{
    std::vector<ScanBytes> scans;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at + 1]) != 0xD9) {
        qsizetype next = at + 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
        if (uchar(jpeg[at + 1]) == 0xDA) {
            const auto inData = [&jpeg](qsizetype i) {
                const uchar after = uchar(jpeg[i + 1]);
                return uchar(jpeg[i]) != 0xFF || after == 0x00 || (after >= 0xD0 && after <= 0xD7);
            };
            while (next + 1 < jpeg.size() && inData(next))
                ++next;
            scans.push_back({at, next});
        }
        at = next;
    }
    return scans;
}

/// `jpeg` without the scans whose numbers, from 0, are `removed`.
QByteArray WithoutScans(const QByteArray &jpeg, const std::vector<int> &removed)
{
    const std::vector<ScanBytes> scans = ScansOf(jpeg);
    QByteArray kept = jpeg;
    for (auto number = removed.rbegin(); number != removed.rend(); ++number) {
        EXPECT_LT(std::size_t(*number), scans.size());
        const ScanBytes &scan = scans[std::size_t(*number)];
        kept.remove(scan.start, scan.end - scan.start);
    }
    return kept;
}

/// `jpeg` without its quantisation and Huffman tables, as a TIFF file's JPEG strips are stored, their
/// tables elsewhere.
QByteArray Abbreviated(const QByteArray &jpeg)
{
    QByteArray stream = jpeg;
    for (const uchar marker : {uchar(0xDB), uchar(0xC4)}) {
        for (qsizetype at; (at = JpegSegmentAt(stream, marker)) >= 0;)
            stream.remove(at, 2 + ((uchar(stream[at + 2]) << 8) | uchar(stream[at + 3])));
    }
    return stream;
}

/// `bytes` with the components of each JPEG frame header in them given the ids `ids`, in the frame's
/// order, and each scan header after it naming its components by those ids: the same picture, told
/// apart by other ids. The headers are found by their markers, so that a TIFF file's JPEG strips are
/// found too.
QByteArray WithComponentIds(const QByteArray &bytes, const std::vector<int> &ids)
{
    QByteArray renamed = bytes;
    std::vector<uchar> frameIds;
    for (qsizetype at = renamed.indexOf('\xFF'); at >= 0 && at + 5 < renamed.size();
         at = renamed.indexOf('\xFF', at + 1)) {
        const uchar marker = uchar(renamed[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            const qsizetype count = uchar(renamed[at + 9]);
            EXPECT_EQ(std::size_t(count), ids.size());
            frameIds.clear();
            for (qsizetype place = 0; place < count && place < qsizetype(ids.size()); ++place) {
                frameIds.push_back(uchar(renamed[at + 10 + 3 * place]));
                renamed[at + 10 + 3 * place] = char(ids[std::size_t(place)]);
            }
        } else if (marker == 0xDA) {
            for (qsizetype entry = 0; entry < uchar(renamed[at + 4]); ++entry) {
                const auto place = std::find(frameIds.begin(), frameIds.end(), uchar(renamed[at + 5 + 2 * entry]));
                EXPECT_NE(place, frameIds.end());
                if (place != frameIds.end())
                    renamed[at + 5 + 2 * entry] = char(ids[std::size_t(place - frameIds.begin())]);
            }
        }
    }
    return renamed;
}

/// Hands `bytes` over in uneven pieces, as a reading thread would.
ArrivingBytes Arriving(const QByteArray &bytes)
{
    return {bytes.constData(), [size = bytes.size()](qsizetype had) { return std::min(size, had + 1 + had % 97); }};
}

/// Reads `bytes` as from a file, as many as the decoder asks for at a time.
BytesReadInPieces ReadInPieces(const QByteArray &bytes)
{
    auto offset = std::make_shared<qsizetype>(0);
    return {[&bytes, offset](char *into, qsizetype most) {
        const qsizetype read = std::min(most, bytes.size() - *offset);
        std::memcpy(into, bytes.constData() + *offset, std::size_t(read));
        *offset += read;
        return read;
    }};
}

/// @brief A file of scans, some removed, and whether it opens.
struct ScanCase
{
    const char *what;
    Encoding encoding;
    std::vector<jpeg_scan_info> scans; ///< libjpeg's own where empty
    std::vector<int> removed;
    bool opens;
    std::vector<int> ids = {}; ///< the components' ids, where they are not libjpeg's own
};

const std::vector<ScanCase> &ScanCases()
{
    const Encoding sequential;
    const Encoding restarts{JCS_YCbCr, 2, 2, false, false, 1};
    const Encoding arithmetic{JCS_YCbCr, 2, 2, false, true};
    const Encoding fourColours{JCS_CMYK, 1, 1};
    const Encoding progressive{JCS_YCbCr, 2, 2, true};
    const std::vector<jpeg_scan_info> eachOfThree = ScanPerComponent(3);
    const std::vector<jpeg_scan_info> eachOfFour = ScanPerComponent(4);
    const std::vector<jpeg_scan_info> dcPerComponent = ProgressiveDcScanPerComponent();
    const std::vector<jpeg_scan_info> dcRefined = ProgressiveDcRefined();
    // clang-format off
    static const std::vector<ScanCase> cases = {
        {"sequential, a scan per component",             sequential,  eachOfThree,        {},        true},
        {"sequential, the Y scan removed",               sequential,  eachOfThree,        {0},       false},
        {"sequential, the Cb scan removed",              sequential,  eachOfThree,        {1},       false},
        {"sequential, the Cr scan removed",              sequential,  eachOfThree,        {2},       false},
        {"sequential, Cb and Cr in one scan, removed",   sequential,  {Scan({0}, 0, 63, 0, 0),
                                                                       Scan({1, 2}, 0, 63, 0, 0)}, {1}, false},
        {"sequential with restart markers",              restarts,    eachOfThree,        {},        true},
        {"sequential with restart markers, Cr removed",  restarts,    eachOfThree,        {2},       false},
        {"arithmetic, a scan per component",             arithmetic,  eachOfThree,        {},        true},
        {"arithmetic, the Cb scan removed",              arithmetic,  eachOfThree,        {1},       false},
        {"four colours, a scan per component",           fourColours, eachOfFour,         {},        true},
        {"four colours, three scanned",                  fourColours, eachOfFour,         {3},       false},
        {"progressive, a DC scan per component",         progressive, dcPerComponent,     {},        true},
        {"progressive, Cb's DC scan removed",            progressive, dcPerComponent,     {1},       false},
        {"progressive, Y's DC and AC scans removed",     progressive, dcPerComponent,     {0, 3},    false},
        {"progressive, every AC scan removed",           progressive, dcPerComponent,     {3, 4, 5}, true},
        {"progressive, Cr's first DC scan removed, its "
         "refinement kept",                              progressive, dcRefined,          {2},       false},
        {"progressive, the DC refinement removed",       progressive, dcRefined,          {3},       true},
        {"libjpeg's progression, cut after its DC scan", progressive, {},                 {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                                                                     true},
        // Components may share an id, as in CMYK files taken from PDF files. libjpeg-turbo takes a scan's
        // n-th entry for the first component of its id from the frame's n-th on.
        {"ids 1, 1, 1 in one scan",                      sequential,  {},                 {},        true,  {1, 1, 1}},
        {"ids 1, 2, 2 in one scan",                      sequential,  {},                 {},        true,  {1, 2, 2}},
        {"four colours, ids 1, 1, 2, 3 in one scan",     fourColours, {},                 {},        true,  {1, 1, 2, 3}},
        {"ids 1, 1, 1, a scan per component",            sequential,  eachOfThree,        {},        false, {1, 1, 1}},
        {"ids 1, 2, 1, Y, then Cb and Cr in one scan",   sequential,  {Scan({0}, 0, 63, 0, 0),
                                                                       Scan({1, 2}, 0, 63, 0, 0)}, {}, true, {1, 2, 1}},
        {"ids 2, 1, 1, Cb, then Y and Cr in one scan",   sequential,  {Scan({1}, 0, 63, 0, 0),
                                                                       Scan({0, 2}, 0, 63, 0, 0)}, {}, false, {2, 1, 1}},
        {"ids 1, 1, 1, progressive, a DC scan per "
         "component",                                    progressive, dcPerComponent,     {},        false, {1, 1, 1}},
    };
    // clang-format on
    return cases;
}

/// The bytes of `c`: a 48 x 40 picture of noise, in three rows of blocks.
QByteArray Bytes(const ScanCase &c)
{
    const QByteArray bytes = WithoutScans(LibjpegJpeg(NoisePicture(48, 40, 7), c.encoding, c.scans), c.removed);
    return c.ids.empty() ? bytes : WithComponentIds(bytes, c.ids);
}

} // namespace

TEST(JpegScans, AComponentThatNoScanCarriesDoesNotDecodeWhicheverWayItsBytesCome)
{
    QTemporaryDir folder;
    const QByteArray left = WithExifSegment(QtJpeg(NoisePicture(16, 16, 1), 90));
    for (const ScanCase &c : ScanCases()) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = Bytes(c);
        const Picture qts = QtDecodedJpeg(bytes);
        // libjpeg-turbo by itself shows them all.
        ASSERT_FALSE(qts.isNull());
        const QString file = WrittenIn(folder, QStringLiteral("scans.jpg"), bytes);
        const QString mpo = WrittenIn(folder, QStringLiteral("scans.mpo"), left + WithExifSegment(bytes));
        const struct
        {
            const char *how;
            Picture decoded;
        } decodes[] = {
            {"the bytes", DecodeJpeg(bytes).value_or(Picture())},
            {"the bytes arriving", DecodeJpeg(Arriving(bytes)).value_or(Picture())},
            {"the bytes read in pieces", DecodeJpeg(ReadInPieces(bytes)).value_or(Picture())},
            {"a file", LoadPicture(file)},
            {"an MPO file's right view", Module1::OpenMPOFile(mpo).right},
        };
        for (const auto &decode : decodes) {
            SCOPED_TRACE(decode.how);
            if (c.opens)
                EXPECT_TRUE(SameBytes(decode.decoded, qts));
            else
                EXPECT_TRUE(decode.decoded.isNull());
        }
    }
}

TEST(JpegScans, TheWalkOverAStreamsMarkersFindsWhatTheDecoderFinds)
{
    for (const ScanCase &c : ScanCases()) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = Bytes(c);
        EXPECT_EQ(JpegDataCoversEveryComponent(bytes), c.opens);
        EXPECT_EQ(JpegDataCoversEveryComponent(Abbreviated(bytes)), c.opens) << "without its tables";
    }
}

TEST(JpegScans, TheWalkPassesOverWhatTheDecoderPassesOverAndRefusesWhatItRefuses)
{
    const QByteArray whole = LibjpegJpeg(NoisePicture(48, 40, 7), {}, ScanPerComponent(3));
    const std::vector<ScanBytes> scans = ScansOf(whole);
    ASSERT_EQ(scans.size(), 3u);
    const qsizetype lastScan = scans[2].start;
    const qsizetype frame = JpegSegmentAt(whole, 0xC0);
    ASSERT_GT(frame, 0);
    const qsizetype frameEnd = frame + 2 + ((uchar(whole[frame + 2]) << 8) | uchar(whole[frame + 3]));
    const QByteArray strayAndFill("\x12\x34\xFF\xFF\xFF", 5);
    // clang-format off
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool covered;
    } cases[] = {
        {"the whole stream",                          whole,                                                       true},
        {"stray and fill bytes before the last scan", whole.left(lastScan) + strayAndFill + whole.mid(lastScan),  true},
        {"a restart marker before the last scan",     whole.left(lastScan) + "\xFF\xD3" + whole.mid(lastScan),     true},
        {"cut inside the last scan's data",           whole.left(scans[2].end - 10),                               true},
        {"cut inside the last scan's header",         whole.left(lastScan + 6),                                    false},
        {"cut before the last scan",                  whole.left(lastScan),                                        false},
        {"the last scan after the end marker",        whole.left(lastScan) + "\xFF\xD9" + whole.mid(lastScan),     false},
        {"no start marker first",                     whole.mid(2),                                                false},
        {"a byte before the start marker",            QByteArray(1, '\0') + whole,                                 false},
        {"a second start marker",                     whole.left(lastScan) + "\xFF\xD8" + whole.mid(lastScan),     false},
        {"a second frame header",                     whole.left(lastScan) + whole.mid(frame, frameEnd - frame)
                                                          + whole.mid(lastScan),                                   false},
        {"a second frame header after the last scan", whole.left(scans[2].end) + whole.mid(frame, frameEnd - frame)
                                                          + whole.mid(scans[2].end),                               true},
        {"no frame header",                           whole.left(frame) + whole.mid(frameEnd),                     false},
        // libjpeg-turbo looks the second entry's id 2 up from the second component on, finds the one the
        // first entry took, and refuses the scan.
        {"ids 1, 2, 2, Y, then Cb and Cr in one scan",WithComponentIds(LibjpegJpeg(NoisePicture(48, 40, 7), {},
                                                          {Scan({0}, 0, 63, 0, 0), Scan({1, 2}, 0, 63, 0, 0)}),
                                                          {1, 2, 2}),                                              false},
        {"a scan of an id the frame lacks",           QByteArray(whole).replace(
                                                          QByteArray("\xFF\xDA\0\x08\x01\x03", 6),
                                                          QByteArray("\xFF\xDA\0\x08\x01\x09", 6)),            false},
        {"nothing",                                   QByteArray(),                                                false},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JpegDataCoversEveryComponent(c.bytes), c.covered);
    }
}

TEST(JpegScanCoverage, AProgressiveComponentIsCarriedByTheScanThatStartsItsDc)
{
    const int all[] = {0, 1, 2};
    const int first[] = {0};
    const int beyond[] = {3};
    // clang-format off
    const struct
    {
        const char *what;
        bool progressive;
        std::span<const int> places;
        int ss;
        int ah;
        bool covers;
    } cases[] = {
        {"sequential, all in one scan",                false, all,    0,  0, true},
        {"sequential, whatever its spectral fields",   false, all,    1,  1, true},
        {"sequential, one component",                  false, first,  0,  0, false},
        {"sequential, a place beyond the frame",       false, beyond, 0,  0, false},
        {"progressive, DC first",                      true,  all,    0,  0, true},
        {"progressive, DC refined",                    true,  all,    0,  1, false},
        {"progressive, AC first",                      true,  all,    1,  0, false},
        {"progressive, AC refined",                    true,  all,    1,  1, false},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        JpegScanCoverage coverage(3, c.progressive);
        EXPECT_FALSE(coverage.CoversEveryComponent());
        coverage.TakeScan(c.places, c.ss, c.ah);
        EXPECT_EQ(coverage.CoversEveryComponent(), c.covers);
    }
}

// A TIFF file's JPEG strips are checked by the walk alone: libtiff's decoder is not watched.
TEST(JpegScans, AStripWhoseComponentsShareAnIdOpensAsOneWithDistinctIds)
{
    const QByteArray distinct = TiffWriterFile(
        {.width = 24, .height = 16, .compression = COMPRESSION_JPEG, .rowsPerStrip = 16, .smooth = true});
    const QByteArray shared = WithComponentIds(distinct, {1, 1, 1});
    ASSERT_NE(shared, distinct);
    QTemporaryDir folder;
    const Picture expected = LoadPicture(WrittenIn(folder, QStringLiteral("distinct.tif"), distinct));
    ASSERT_EQ(expected.size(), QSize(24, 16));
    EXPECT_TRUE(SameBytes(LoadPicture(WrittenIn(folder, QStringLiteral("shared.tif"), shared)), expected));
}

TEST(JpegScans, ComponentsThatShareAnIdOpenAsWithDistinctIdsWhereOneScanHoldsThemAll)
{
    QTemporaryDir folder;
    const QByteArray left = WithExifSegment(QtJpeg(NoisePicture(16, 16, 1), 90));
    // clang-format off
    const struct
    {
        const char *what;
        Encoding encoding;
        std::vector<int> ids;
    } cases[] = {
        {"1, 1, 1",             {},                 {1, 1, 1}},
        {"1, 2, 2",             {},                 {1, 2, 2}},
        {"1, 1, 2, 3, CMYK",    {JCS_CMYK, 1, 1},   {1, 1, 2, 3}},
        {"1, 1, 1, 1, YCCK",    {JCS_YCCK, 2, 2},   {1, 1, 1, 1}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray distinct = LibjpegJpeg(NoisePicture(40, 24, 3), c.encoding);
        const QByteArray shared = WithComponentIds(distinct, c.ids);
        const Picture expected = DecodeJpeg(distinct).value_or(Picture());
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(SameBytes(LoadPicture(WrittenIn(folder, QStringLiteral("shared.jpg"), shared)), expected));
        const QString mpo = WrittenIn(folder, QStringLiteral("shared.mpo"), left + WithExifSegment(shared));
        EXPECT_TRUE(SameBytes(Module1::OpenMPOFile(mpo).right, expected));
    }
}
