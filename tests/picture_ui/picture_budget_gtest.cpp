// What opening a picture file may take: its declared size read from the header alone, then within the
// budget at once, over it after the user's answer, beyond the memory available never; and small files
// declaring the largest pictures refused in little memory, before any pixel is decoded.

#include "support/AddressSpace.h"
#include "support/FormatFixtures.h"
#include "support/JpegFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PeakMemory.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/Sanitizers.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include "picture_files/JpegDecode.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/TiffDecode.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include <zlib.h>

namespace {

constexpr qint64 kGB = 1'000'000'000;

// ---- Fixtures

/// A complete 1-bit grey PNG of `width` x `height` black pixels. Rows of zeros deflate about a
/// thousand to one: the largest picture takes 130 KB.
QByteArray OneBitPng(int width, int height)
{
    const auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray length(4, '\0');
        qToBigEndian(quint32(data.size()), length.data());
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                     crc.data());
        return length + body + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // bit depth; colour type 0 (grey), standard compression and filters, no interlace

    // Each row is its filter byte, 0, and the packed pixels.
    std::vector<Bytef> row(1 + std::size_t(width + 7) / 8, 0);
    std::vector<Bytef> out(1 << 16);
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            data.append(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", {});
}

/// @brief A figure of memory as a message reads it.
struct ReadFigure
{
    double bytes = -1;  ///< -1: none is named
    bool below = false; ///< it reads as less than `bytes` ("less than 1 MB")
};

/// Whether `less` reads as less than `more`.
bool ReadsAsLess(const ReadFigure &less, const ReadFigure &more)
{
    return less.bytes >= 0 && !more.below && (less.below ? less.bytes <= more.bytes : less.bytes < more.bytes);
}

/// @brief The memory a refusal for memory names, in bytes as its figures read.
struct RefusalFigures
{
    ReadFigure needs;     ///< none: the message is no such refusal
    ReadFigure available; ///< none: it names none
    bool more = false;    ///< it says the need is more than what is available, not that it could not be had
};

RefusalFigures FiguresOf(const QString &message)
{
    static const QRegularExpression figures(
        QStringLiteral("needs (about|less than) ([0-9.]+ [MG]B) of memory, (which could not be had|more than the "
                       "([0-9.]+ [MG]B) available|more than is available(?: \\(less than ([0-9.]+ [MG]B)\\))?)\\."));
    const auto read = [](const QString &figure, bool below) -> ReadFigure {
        if (figure.isEmpty())
            return {};
        return {figure.section(u' ', 0, 0).toDouble() * (figure.endsWith(QStringLiteral("GB")) ? 1e9 : 1e6), below};
    };
    const QRegularExpressionMatch match = figures.match(message);
    if (!match.hasMatch())
        return {};
    const bool namedAsLess = match.captured(4).isEmpty();
    return {read(match.captured(2), match.captured(1) == QStringLiteral("less than")),
            read(namedAsLess ? match.captured(5) : match.captured(4), namedAsLess),
            match.captured(3).startsWith(QStringLiteral("more"))};
}

/// @brief A figure of memory as a message names it.
struct NamedFigure
{
    qint64 bytes = 0;   ///< as it reads
    qint64 step = 0;    ///< what its last digit counts
    QString text;       ///< "1.04 GB"
    bool below = false; ///< named as "less than" it
};

/// Every figure of memory `message` names, in its order.
std::vector<NamedFigure> NamedFiguresOf(const QString &message)
{
    static const QRegularExpression figure(QStringLiteral("(less than )?\\b([0-9]+)(?:\\.([0-9]+))? ([MG])B\\b"));
    std::vector<NamedFigure> figures;
    for (const QRegularExpressionMatch &match : figure.globalMatch(message)) {
        qint64 step = match.captured(4) == u'G' ? kGB : 1'000'000;
        qint64 bytes = match.captured(2).toLongLong() * step;
        for (const QChar digit : match.captured(3)) {
            step /= 10;
            bytes += digit.digitValue() * step;
        }
        const QString text = match.captured(0).mid(match.capturedLength(1));
        figures.push_back({bytes, step, text, match.capturedLength(1) > 0});
    }
    return figures;
}

/// Expects `figure` to name `bytes` as the nearest figure at its last digit, in gigabytes from 999.5 MB,
/// where megabytes would read 1000, and in megabytes below; below a megabyte as "less than 1 MB", never
/// as "0 MB".
void ExpectNames(const NamedFigure &figure, qint64 bytes)
{
    const std::string text = (figure.below ? "less than " : "") + figure.text.toStdString();
    if (bytes < 1'000'000) {
        EXPECT_TRUE(figure.below && figure.text == QStringLiteral("1 MB")) << text << " for " << bytes << " bytes";
        return;
    }
    EXPECT_FALSE(figure.below) << text << " for " << bytes << " bytes";
    EXPECT_LE(2 * std::abs(figure.bytes - bytes), figure.step) << text << " for " << bytes << " bytes";
    EXPECT_EQ(figure.text.endsWith(QStringLiteral("GB")), bytes >= 999'500'000) << text << " for " << bytes << " bytes";
    EXPECT_FALSE(figure.text.endsWith(QStringLiteral("MB")) && figure.bytes >= kGB) << text;
}

/// `bytes` with [from, to) overwritten by bytes that are no part of any picture.
QByteArray Garbled(QByteArray bytes, qsizetype from, qsizetype to)
{
    for (qsizetype at = from; at < to; ++at)
        bytes[at] = char(0xA5 ^ (at & 0x3F));
    return bytes;
}

} // namespace

// GoogleTest prints these by name in its messages.
static void PrintTo(OpenFailure failure, std::ostream *out)
{
    static const char *const kNames[] = {"None",       "DoesNotDecode", "OverBudget",  "OverMemory",
                                         "Unreadable", "Declined",      "OtherFormat", "UnreadLayout"};
    *out << kNames[int(failure)];
}

static void PrintTo(Budget budget, std::ostream *out)
{
    static const char *const kNames[] = {"Within", "AskFirst", "BeyondMemory"};
    *out << kNames[int(budget)];
}

// ---- The budget

TEST(PictureBudget, UpTo250MegapixelsOpensOverItAsksBeyondTheMemoryAvailableIsRefused)
{
    const qint64 atTheBudget = PictureBytes(QSize(20000, 12500)); // 250,000,000 pixels
    struct Case
    {
        const char *what;
        qint64 bytes;
        qint64 available; ///< -1: the system cannot tell
        Budget budget;
    };
    // clang-format off
    const Case cases[] = {
        {"a camera picture",                          PictureBytes(QSize(6000, 4000)), 16 * kGB, Budget::Within},
        {"250,000,000 pixels",                        atTheBudget,                     16 * kGB, Budget::Within},
        {"one pixel more",                            atTheBudget + 4,                 16 * kGB, Budget::AskFirst},
        {"the largest picture",                       kLargestPictureBytes,            16 * kGB, Budget::AskFirst},
        {"two views of the largest size",             2 * kLargestPictureBytes,        16 * kGB, Budget::AskFirst},
        {"the largest picture, memory unknown",       kLargestPictureBytes,            -1,       Budget::AskFirst},
        {"within the budget, memory unknown",         atTheBudget,                     -1,       Budget::Within},
        {"exactly the memory available",              kLargestPictureBytes,            kLargestPictureBytes, Budget::AskFirst},
        {"one byte beyond the memory available",      kLargestPictureBytes,            kLargestPictureBytes - 1, Budget::BeyondMemory},
        {"two views of the largest size in 8 GB",     2 * kLargestPictureBytes,        8 * kGB,  Budget::BeyondMemory},
        {"within the budget, beyond the memory",      PictureBytes(QSize(10000, 10000)), 300'000'000, Budget::BeyondMemory},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BudgetFor(c.bytes, c.available), c.budget);
    }
    EXPECT_EQ(kPictureBudgetBytes, atTheBudget);
    EXPECT_EQ(PictureBytes(QSize(kMaxPictureSide, kMaxPictureSide)), qint64(4'294'705'156));
}

TEST(PictureBudget, TheQuestionAndTheRefusalNameTheFileItsSizeAndTheMemoryItNeeds)
{
    struct Case
    {
        const char *file;
        PictureProbe probe;
        const char *question;
    };
    // clang-format off
    const Case cases[] = {
        {"bomb.jpg", {OpenFailure::None, QSize(32767, 32767), kLargestPictureBytes},
         "bomb.jpg is 32767 × 32767 pixels and needs about 4.3 GB of memory. Open it anyway?"},
        {"pair.mpo", {OpenFailure::None, QSize(32767, 32767), 2 * kLargestPictureBytes},
         "pair.mpo is 32767 × 32767 pixels and needs about 8.6 GB of memory. Open it anyway?"},
        {"scan.tif", {OpenFailure::None, QSize(20001, 12500), PictureBytes(QSize(20001, 12500))},
         "scan.tif is 20001 × 12500 pixels and needs about 1.0 GB of memory. Open it anyway?"},
        {"wide panorama.png", {OpenFailure::None, QSize(32000, 9000), PictureBytes(QSize(32000, 9000))},
         "wide panorama.png is 32000 × 9000 pixels and needs about 1.2 GB of memory. Open it anyway?"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(OverBudgetQuestion(QString::fromUtf8(c.file), c.probe), QString::fromUtf8(c.question));
        const QString refusal = OverMemoryMessage(QString::fromUtf8(c.file), c.probe, 900'000'000);
        const QString needs = QString::fromUtf8(c.question).section(QStringLiteral(" of memory"), 0, 0);
        EXPECT_TRUE(refusal.startsWith(needs)) << qPrintable(refusal);
        EXPECT_TRUE(refusal.contains(QStringLiteral("900 MB"))) << qPrintable(refusal);
        EXPECT_FALSE(refusal.contains(QStringLiteral("Open it anyway?"))) << qPrintable(refusal);
    }
    // No picture over the budget needs less than a megabyte; the question would name it as the refusal does.
    EXPECT_EQ(
        OverBudgetQuestion(QStringLiteral("icon.gif"), {OpenFailure::None, QSize(300, 200), 240'000}).toStdString(),
        "icon.gif is 300 × 200 pixels and needs less than 1 MB of memory. Open it anyway?");
}

// A refusal once told of a picture needing 0.4 GB "more than the 24.2 GB available", and of one needing
// 576 MB with 554 MB available, before anything was asked for, that its memory "could not be had": both
// figures round alike in tenths of a gigabyte. Later it named 24 MB available as "0.0 GB", in the unit
// of a need of 4.3 GB, and a need of 999.6 MB as "1000 MB", and then less than half a megabyte as
// "0 MB", available or needed. Each figure is named in a unit of its own, megabytes where they read 999
// at most, and below one as less than a megabyte; figures of one unit to the decimal where the available
// reads as less than the need; a figure at or above the need, or none, says the memory could not be had.
TEST(PictureBudget, TheRefusalNamesTheMemoryAvailableAsLessThanTheNeed)
{
    const QString fewer = QStringLiteral("photo.jpg is 8000 × 6000 pixels and needs about %1 of memory, more than "
                                         "the %2 available. It cannot be opened.");
    const QString fewerThanAMegabyte = QStringLiteral("photo.jpg is 8000 × 6000 pixels and needs about %1 of memory, "
                                                      "more than is available (less than 1 MB). It cannot be opened.");
    const QString belowAMegabyte = QStringLiteral("photo.jpg is 8000 × 6000 pixels and needs less than 1 MB of "
                                                  "memory, more than is available. It cannot be opened.");
    const QString notHad = QStringLiteral("photo.jpg is 8000 × 6000 pixels and needs about %1 of memory, which "
                                          "could not be had. It cannot be opened.");
    const QString notHadBelowAMegabyte = QStringLiteral("photo.jpg is 8000 × 6000 pixels and needs less than 1 MB of "
                                                        "memory, which could not be had. It cannot be opened.");
    struct Case
    {
        qint64 needs;
        qint64 available;
        QString refusal;
    };
    // clang-format off
    const Case cases[] = {
        {576'000'000,   554'000'000,   fewer.arg(QStringLiteral("576 MB"), QStringLiteral("554 MB"))},
        {384'000'000,   0,             fewerThanAMegabyte.arg(QStringLiteral("384 MB"))},
        {384'000'000,   299'008,       fewerThanAMegabyte.arg(QStringLiteral("384 MB"))},
        {4'294'705'156, 999'999,       fewerThanAMegabyte.arg(QStringLiteral("4.3 GB"))},
        {1'499'999,     500'000,       fewerThanAMegabyte.arg(QStringLiteral("1 MB"))},
        {1'000'000,     999'999,       fewerThanAMegabyte.arg(QStringLiteral("1 MB"))},
        {1'000'001,     1'000'000,     fewer.arg(QStringLiteral("1.000001 MB"), QStringLiteral("1.000000 MB"))},
        {999'999,       999'998,       belowAMegabyte},
        {500'000,       0,             belowAMegabyte},
        {100'000'000,   99'000'000,    fewer.arg(QStringLiteral("100 MB"), QStringLiteral("99 MB"))},
        {100'400'000,   100'000'000,   fewer.arg(QStringLiteral("100.4 MB"), QStringLiteral("100.0 MB"))},
        {384'000'000,   383'999'999,   fewer.arg(QStringLiteral("384.000000 MB"), QStringLiteral("383.999999 MB"))},
        {999'499'999,   999'400'000,   fewer.arg(QStringLiteral("999.5 MB"), QStringLiteral("999.4 MB"))},
        {999'999'999,   999'400'000,   fewer.arg(QStringLiteral("1.0 GB"), QStringLiteral("999 MB"))},
        {999'600'000,   999'499'999,   fewer.arg(QStringLiteral("1.0 GB"), QStringLiteral("999 MB"))},
        {999'600'000,   999'550'000,   fewer.arg(QStringLiteral("0.99960 GB"), QStringLiteral("0.99955 GB"))},
        {1'300'000'000, 900'000'000,   fewer.arg(QStringLiteral("1.3 GB"), QStringLiteral("900 MB"))},
        {1'040'000'000, 1'010'000'000, fewer.arg(QStringLiteral("1.04 GB"), QStringLiteral("1.01 GB"))},
        {1'000'000'000, 999'000'000,   fewer.arg(QStringLiteral("1.0 GB"), QStringLiteral("999 MB"))},
        {4'294'705'156, 4'250'000'000, fewer.arg(QStringLiteral("4.29 GB"), QStringLiteral("4.25 GB"))},
        {4'294'705'156, 999'500'000,   fewer.arg(QStringLiteral("4.3 GB"), QStringLiteral("1.0 GB"))},
        {4'294'705'156, 999'499'999,   fewer.arg(QStringLiteral("4.3 GB"), QStringLiteral("999 MB"))},
        {4'294'705'156, 24'200'000,    fewer.arg(QStringLiteral("4.3 GB"), QStringLiteral("24 MB"))},
        {384'000'000,   384'000'000,   notHad.arg(QStringLiteral("384 MB"))},
        {384'000'000,   24'200'000'000, notHad.arg(QStringLiteral("384 MB"))},
        {384'000'000,   -1,            notHad.arg(QStringLiteral("384 MB"))},
        {1'228'800,     -1,            notHad.arg(QStringLiteral("1 MB"))},
        {1'000'000,     -1,            notHad.arg(QStringLiteral("1 MB"))},
        {999'999,       -1,            notHadBelowAMegabyte},
        {499'999,       499'999,       notHadBelowAMegabyte},
        {999'499'999,   -1,            notHad.arg(QStringLiteral("999 MB"))},
        {999'500'000,   -1,            notHad.arg(QStringLiteral("1.0 GB"))},
        {4'294'705'156, -1,            notHad.arg(QStringLiteral("4.3 GB"))},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.needs << " needed, " << c.available << " available");
        const QString refusal = OverMemoryMessage(QStringLiteral("photo.jpg"),
                                                  {OpenFailure::None, QSize(8000, 6000), c.needs}, c.available);
        EXPECT_EQ(refusal.toStdString(), c.refusal.toStdString());
    }
    // However near the two, and wherever the units change. Only a need below a megabyte leaves what is
    // available unnamed: no figure of it would read as less.
    for (const qint64 needs :
         {qint64(1), qint64(499'999), qint64(500'000), qint64(999'999), qint64(1'000'000), qint64(1'000'001),
          qint64(1'499'999), qint64(1'500'000), qint64(999'499'999), qint64(999'999'999), kGB, kGB + 1,
          qint64(1'049'999'999), qint64(1'050'000'000), 17 * kGB + 12'345}) {
        for (const qint64 less :
             {qint64(1), qint64(2), qint64(499'999), qint64(500'000), qint64(500'001), qint64(50'000'001), kGB}) {
            const qint64 available = std::max<qint64>(needs - less, 0);
            SCOPED_TRACE(testing::Message() << needs << " needed, " << available << " available");
            const QString refusal =
                OverMemoryMessage(QStringLiteral("photo.jpg"), {OpenFailure::None, {}, needs}, available);
            const RefusalFigures figures = FiguresOf(refusal);
            EXPECT_TRUE(figures.more) << refusal.toStdString();
            if (figures.available.bytes < 0) {
                EXPECT_TRUE(figures.needs.below) << refusal.toStdString();
            } else {
                EXPECT_TRUE(ReadsAsLess(figures.available, figures.needs)) << refusal.toStdString();
            }
            for (const NamedFigure &figure : NamedFiguresOf(refusal))
                EXPECT_TRUE(figure.text.endsWith(QStringLiteral("GB")) || figure.bytes >= 1'000'000)
                    << refusal.toStdString();
        }
    }
}

// Near pairs across the change from megabytes to gigabytes, and across a megabyte, and far ones: each
// figure reads as it is, at the figure it is named to, and the available as less than the need. Below a
// megabyte a figure reads "less than 1 MB"; a need below one is named alone.
TEST(PictureBudget, TheRefusalNamesEachFigureInAUnitThatShowsItAndTheAvailableAsLess)
{
    constexpr qint64 kChange = 999'500'000;
    std::vector<qint64> figures = {0, 299'008, 24'200'000, 554'000'000, 1'040'000'000, 4'294'705'156};
    for (const qint64 fromChange : {-1'000'001, -500'001, -500'000, -499'999, -50'001, -50'000, -5'001, -5'000, -1, 0,
                                    1, 4'999, 5'000, 49'999, 50'000, 499'999, 500'000, 500'001, 1'000'000})
        figures.push_back(kChange + fromChange);
    for (const qint64 fromMegabyte : {-500'001, -500'000, -499'999, -1, 0, 1, 499'999, 500'000})
        figures.push_back(1'000'000 + fromMegabyte);
    for (const qint64 needs : figures) {
        for (const qint64 available : figures) {
            if (available >= needs)
                continue;
            SCOPED_TRACE(testing::Message() << needs << " needed, " << available << " available");
            const QString refusal = OverMemoryMessage(QStringLiteral("photo.jpg"),
                                                      {OpenFailure::None, QSize(8000, 6000), needs}, available);
            const std::vector<NamedFigure> named = NamedFiguresOf(refusal);
            ASSERT_EQ(named.size(), needs < 1'000'000 ? 1u : 2u) << refusal.toStdString();
            ExpectNames(named[0], needs);
            if (named.size() < 2)
                continue;
            ExpectNames(named[1], available);
            EXPECT_TRUE(named[1].below ? named[1].bytes <= named[0].bytes : named[1].bytes < named[0].bytes)
                << refusal.toStdString();
        }
    }
}

// A batch run's pass-over once named every need up to 1.05 GB "about 1.0 GB of memory, more than a batch
// run takes on (1.0 GB)", and later a need a byte over the budget "1.000000001 GB". The need and the
// budget are named to one decimal, the first where the need reads as more, two at most: a need that
// reads as the budget even then is named as just over it.
TEST(PictureBudget, APassOverNamesTheNeedAsMoreThanTheBudget)
{
    const QString passOver = QStringLiteral("a.jpg needs about %1 of memory, more than a batch run takes on (%2): a "
                                            "run passes over it.");
    const QString justOver =
        QStringLiteral("a.jpg needs just over the 1.0 GB of memory a batch run takes on: a run passes over it.");
    struct Case
    {
        qint64 needs;
        QString message;
    };
    // clang-format off
    const Case cases[] = {
        {4'294'705'156, passOver.arg(QStringLiteral("4.3 GB"), QStringLiteral("1.0 GB"))},
        {1'050'000'000, passOver.arg(QStringLiteral("1.1 GB"), QStringLiteral("1.0 GB"))},
        {1'049'999'999, passOver.arg(QStringLiteral("1.05 GB"), QStringLiteral("1.00 GB"))},
        {1'040'000'000, passOver.arg(QStringLiteral("1.04 GB"), QStringLiteral("1.00 GB"))},
        {1'005'000'000, passOver.arg(QStringLiteral("1.01 GB"), QStringLiteral("1.00 GB"))},
        {1'004'999'999, justOver},
        {1'000'400'000, justOver},
        {1'000'000'001, justOver},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.needs);
        EXPECT_EQ(OverBatchBudgetMessage(QStringLiteral("a.jpg"), {OpenFailure::None, QSize(32767, 32767), c.needs})
                      .toStdString(),
                  c.message.toStdString());
    }

    // Every need just past the budget, and those either side of where a figure's rounding turns, up to
    // 1.1 GB.
    std::vector<qint64> needs;
    for (qint64 past = 1; past <= 1000; ++past)
        needs.push_back(kGB + past);
    for (qint64 step = 10; step <= kGB / 10; step *= 10) {
        for (qint64 at = kGB + step / 2; at <= kGB + kGB / 10 && at <= kGB + 20 * step; at += step) {
            for (const qint64 near : {at - 1, at, at + 1})
                needs.push_back(near);
        }
    }
    for (qint64 at = kGB + 99'991; at <= kGB + kGB / 10; at += 99'991)
        needs.push_back(at);
    for (const qint64 need : needs) {
        SCOPED_TRACE(testing::Message() << need << " needed");
        const QString message = OverBatchBudgetMessage(QStringLiteral("a.jpg"), {OpenFailure::None, {}, need});
        // Where the need reads as the budget in hundredths, the budget alone is named, the need as just over.
        if ((need + kGB / 200) / (kGB / 100) == 100) {
            EXPECT_EQ(message.toStdString(), justOver.toStdString());
            continue;
        }
        const std::vector<NamedFigure> named = NamedFiguresOf(message);
        ASSERT_EQ(named.size(), 2u) << message.toStdString();
        ExpectNames(named[0], need);
        EXPECT_EQ(named[1].bytes, kGB) << message.toStdString();
        EXPECT_EQ(named[0].step, named[1].step) << message.toStdString();
        EXPECT_GE(named[0].step, kGB / 100) << message.toStdString();
        EXPECT_GT(named[0].bytes, named[1].bytes) << message.toStdString();
        // A decimal fewer, the two would read alike.
        const qint64 fewer = named[0].step * 10;
        if (fewer <= kGB / 10) {
            EXPECT_EQ((need + fewer / 2) / fewer, kGB / fewer) << message.toStdString();
        }
    }
}

TEST(PictureBudget, AQuietOpenTakesTheBudgetOrTheMemoryAvailableWhereThatIsLess)
{
    const qint64 available = AvailableMemory();
    ASSERT_GT(available, 0) << "MemAvailable is read on every Linux since 3.14";
    EXPECT_EQ(QuietAllowedBytes(), std::min(available, kPictureBudgetBytes));

    const PictureProbe largest{OpenFailure::None, QSize(32767, 32767), kLargestPictureBytes};
    EXPECT_EQ(QuietVerdict(largest),
              available < kLargestPictureBytes ? OpenFailure::OverMemory : OpenFailure::OverBudget);
    EXPECT_EQ(QuietVerdict({OpenFailure::None, QSize(640, 480), PictureBytes(QSize(640, 480))}), OpenFailure::None);
    // What the probe found wrong stays the verdict.
    for (const OpenFailure failure : {OpenFailure::DoesNotDecode, OpenFailure::Unreadable})
        EXPECT_EQ(QuietVerdict({failure, {}, 0}), failure);
}

// ---- The probe: the declared size from the header alone

TEST(ProbePictureFile, EveryFormatReadGivesItsSizeFromItsHeaderWhateverFollows)
{
    QTemporaryDir folder;
    const QImage picture = NoisePicture(240, 160, 21);
    struct Case
    {
        const char *format;
        /// TIFF keeps its directory, which holds the size, after the pixels: only its middle is garbled.
        bool sizeAtTheEnd;
        /// The memory its decode takes: the picture as its reader decodes it, and the 32-bit copy of
        /// one of another kind. A JPEG file is decoded straight to 32 bits, through a read buffer; a
        /// TIFF file through its reader's buffers besides (added below).
        qint64 bytes;
    };
    const qint64 rgb32 = 240 * 160 * 4;
    // clang-format off
    const Case cases[] = {
        {"bmp", false, rgb32}, {"jpeg", false, rgb32 + kJpegReadBufferBytes}, {"png", false, rgb32},
        {"tiff", true, rgb32},
    };
    // clang-format on
    for (Case c : cases) {
        SCOPED_TRACE(c.format);
        const QByteArray bytes = WrittenAs(picture, c.format);
        if (QByteArray(c.format) == "tiff") {
            QBuffer buffer;
            buffer.setData(bytes);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            const std::optional<TiffDeclaration> declared = DeclaredTiff(buffer);
            ASSERT_TRUE(declared.has_value());
            EXPECT_GT(declared->decoderBytes, 0);
            c.bytes += declared->decoderBytes;
        }
        const qsizetype third = bytes.size() / 3;
        const QByteArray garbled = Garbled(bytes, third, c.sizeAtTheEnd ? 2 * third : bytes.size());
        for (const auto &[what, content] : {std::pair{"whole", bytes}, std::pair{"pixels garbled", garbled}}) {
            SCOPED_TRACE(what);
            const QString path = WrittenIn(folder, QStringLiteral("picture.") + QLatin1String(c.format), content);
            const PictureProbe probe = ProbePictureFile(path);
            EXPECT_EQ(probe.failure, OpenFailure::None);
            EXPECT_EQ(probe.size, QSize(240, 160));
            EXPECT_EQ(probe.bytes, c.bytes);
        }
    }
}

TEST(ProbePictureFile, AJpegGivesTheSizeOfItsFrameHeaderWhereverItStands)
{
    QTemporaryDir folder;
    const Picture picture = NoisePicture(61, 37, 4);
    const QByteArray jpeg = QtJpeg(picture, 90);
    const qsizetype frame = JpegSegmentAt(jpeg, 0xC0);
    ASSERT_GT(frame, 0);
    const qsizetype afterFrame = frame + 2 + ((uchar(jpeg[frame + 2]) << 8) | uchar(jpeg[frame + 3]));
    QByteArray lotsOfSegments;
    for (uchar marker = 0xE3; marker < 0xE8; ++marker)
        lotsOfSegments += JpegSegment(marker, QByteArray(60'000, char(0xFF)));
    const QByteArray thumbnail = QtJpeg(NoisePicture(16, 8, 5), 75);
    const QByteArray exifWithThumbnail = JpegSegment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(30, 'e') + thumbnail);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        /// The decoder keeps the picture's coefficients: it is progressive, or the probe cannot see its
        /// first scan and counts the most.
        bool coefficients;
    };
    // clang-format off
    const Case cases[] = {
        {"Qt's writer",                                       jpeg,                                                   false},
        {"progressive",                                       LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, true}),          true},
        {"arithmetic coding",                                 LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, false, true}),   false},
        {"stored as CMYK",                                    LibjpegJpeg(picture, {JCS_CMYK, 1, 1}),                 false},
        {"300 KB of header segments before the frame header", WithJpegSegments(jpeg, lotsOfSegments),                 false},
        {"an Exif segment holding a smaller picture",         WithJpegSegments(jpeg, exifWithThumbnail),              false},
        {"fill bytes before a marker",                        jpeg.left(frame) + QByteArray(5, char(0xFF)) + jpeg.mid(frame), false},
        {"cut right after the frame header",                  jpeg.left(afterFrame),                                  true},
        {"garbage after the frame header",                    Garbled(jpeg, afterFrame, jpeg.size()),                 true},
    };
    // clang-format on
    // 61 x 37 at 4:2:0: 8 x 6 blocks of luma and 4 x 3 of each chroma, whole MCUs of 2 x 2 luma blocks.
    const qint64 coefficients = (8 * 6 + 2 * 4 * 3) * 128;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The name says PNG: the content decides.
        const PictureProbe probe = ProbePictureFile(WrittenIn(folder, QStringLiteral("picture.png"), c.bytes));
        EXPECT_EQ(probe.failure, OpenFailure::None);
        EXPECT_EQ(probe.size, QSize(61, 37));
        EXPECT_EQ(probe.bytes, 61 * 37 * 4 + kJpegReadBufferBytes + (c.coefficients ? coefficients : 0));
    }
    EXPECT_GT(cases[4].bytes.size(), 300'000);
}

TEST(ProbePictureFile, CameraPicturesGiveTheSizeTheyDecodeTo)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataStereoFiles);
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("mpo/frame_size.mpo");
    for (const char *file : kTestDataStereoFiles) {
        SCOPED_TRACE(file);
        const QString path = TestDataPath(QLatin1String(file));
        const PictureProbe probe = ProbePictureFile(path);
        QImageReader reader(path);
        EXPECT_EQ(probe.failure, OpenFailure::None);
        EXPECT_EQ(probe.size, reader.size());
        // A progressive picture keeps its coefficients besides: its decode, which counts them again
        // from the header it reads, takes no more than its probe said.
        EXPECT_GE(probe.bytes, PictureBytes(reader.size()) + kJpegReadBufferBytes);
        EXPECT_EQ(DecodePictureFile(path, probe.bytes).picture.size(), reader.size());
    }
    // An MPO file's first picture is a JPEG picture, and its views are what ProbeMPOFile reads.
    const Module1::MpoProbe mpo = Module1::ProbeMPOFile(TestDataPath(QStringLiteral("mpo/frame_size.mpo")));
    EXPECT_EQ(mpo.probe.failure, OpenFailure::None);
    EXPECT_EQ(mpo.probe.size, QSize(349, 434));
    // The reader holds its buffers, not the file, while both views decode.
    EXPECT_EQ(mpo.probe.bytes, PictureBytes(QSize(56, 70)) + PictureBytes(QSize(349, 434)) + Module1::kMpoReaderBytes);
    EXPECT_EQ(mpo.found, MpoFrames::Found::Index);
}

TEST(ProbePictureFile, ASizeThatCannotBeReadOrHeldIsNoPicture)
{
    QTemporaryDir folder;
    const QByteArray jpeg = QtJpeg(NoisePicture(61, 37, 4), 90);
    const qsizetype frame = JpegSegmentAt(jpeg, 0xC0);
    const auto declaring = [&](int width, int height) {
        QByteArray bytes = jpeg;
        qToBigEndian(quint16(height), bytes.data() + frame + 5);
        qToBigEndian(quint16(width), bytes.data() + frame + 7);
        return bytes;
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"a JPEG cut before its frame header",     jpeg.left(frame)},
        {"a JPEG declaring a width of 0",          declaring(0, 37)},
        {"a JPEG declaring a side of 32768",       declaring(32768, 37)},
        {"a JPEG declaring 65535 x 65535",         declaring(65535, 65535)},
        {"a PNG declaring a side of 40000",        OneBitPng(40000, 1)},
        {"text",                                   QByteArray("not a picture\n")},
        {"nothing",                                QByteArray()},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WrittenIn(folder, QStringLiteral("picture.jpg"), c.bytes);
        const PictureProbe probe = ProbePictureFile(path);
        EXPECT_EQ(probe.failure, OpenFailure::DoesNotDecode);
        EXPECT_EQ(probe.bytes, 0);
        EXPECT_EQ(LoadPictureWithinBudget(path).failure, OpenFailure::DoesNotDecode);
    }
    EXPECT_EQ(ProbePictureFile(folder.path()).failure, OpenFailure::DoesNotDecode);
    EXPECT_EQ(ProbePictureFile(folder.filePath(QStringLiteral("gone.jpg"))).failure, OpenFailure::DoesNotDecode);
}

// A GIF decodes a larger picture than its first frame's size: it fills its logical screen. The probe reads
// that too, so what decodes is never larger than what the question or the budget saw.
TEST(ProbePictureFile, WhatDecodesIsNeverLargerThanTheProbeSaid)
{
    QTemporaryDir folder;
    // A 4 x 3 frame on a 16000 x 16000 screen.
    const QByteArray gif = QByteArray::fromHex(
        "474946383961803e803e810000000000ff000000ff000000ff21f90401000000002c000000000400030000020844a831"
        "e2408d4801003b");
    // The same file declaring less, small enough to decode here.
    QByteArray smallGif = gif;
    qToLittleEndian(quint16(400), smallGif.data() + 6);
    qToLittleEndian(quint16(300), smallGif.data() + 8);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QSize atLeast;
    } cases[] = {{"a GIF", gif, QSize(16000, 16000)}, {"a small GIF", smallGif, QSize(400, 300)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WrittenIn(folder, QStringLiteral("picture.bin"), c.bytes);
        const PictureProbe probe = ProbePictureFile(path);
        ASSERT_EQ(probe.failure, OpenFailure::None);
        EXPECT_GE(probe.size.width(), c.atLeast.width());
        EXPECT_GE(probe.size.height(), c.atLeast.height());
        if (probe.bytes > 4 * 1000 * 1000)
            continue;
        const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
        ASSERT_FALSE(decoded.picture.isNull());
        EXPECT_LE(decoded.picture.width(), probe.size.width());
        EXPECT_LE(decoded.picture.height(), probe.size.height());
    }
}

// ---- What a decode takes besides its picture

TEST(DecodeBytes, AReaderThatDecodesToAnotherKindTakesItsPictureAndTheCopyAsTheWorkingKind)
{
    const QSize size(4000, 4000);
    struct Case
    {
        const char *what;
        QImage::Format decoded;
        qint64 bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"32 bits, the working kind: no copy",           QImage::Format_RGB32,      64'000'000},
        {"32 bits with alpha: drawn onto white",         QImage::Format_ARGB32,     128'000'000},
        {"a 16-bit colour PNG or TIFF",                  QImage::Format_RGBX64,     192'000'000},
        {"a 16-bit PNG or TIFF with alpha",              QImage::Format_RGBA64,     192'000'000},
        {"a 16-bit grey PNG or TIFF",                    QImage::Format_Grayscale16, 96'000'000},
        {"a float TIFF",                                 QImage::Format_RGBA32FPx4, 320'000'000},
        {"a half-float TIFF",                            QImage::Format_RGBX16FPx4, 192'000'000},
        {"grey or a palette",                            QImage::Format_Indexed8,   80'000'000},
        {"one bit a pixel",                              QImage::Format_Mono,       66'000'000},
        {"a reader that cannot tell before it decodes",  QImage::Format_Invalid,    128'000'000},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeBytes(size, c.decoded), c.bytes);
        EXPECT_EQ(DecodeBytes(size, c.decoded, 1000), c.bytes + 1000);
    }
    // Rows of whole 32-bit words: 33 one-bit pixels take 8 bytes a row.
    EXPECT_EQ(DecodeBytes(QSize(33, 10), QImage::Format_Mono), 80 + 33 * 10 * 4);
}

namespace {

/// A JPEG header alone, up to its first scan's header: a frame header of `marker` for `width` x
/// `height` pixels whose components sample as `factors` give (one byte each, horizontal x 16 +
/// vertical), and a scan of its first `inScan` components. All the probe reads.
QByteArray JpegHeaderUpToScan(uchar marker, int width, int height, const QByteArray &factors, int inScan)
{
    QByteArray frame(1, 8);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += char(factors.size());
    for (int component = 0; component < factors.size(); ++component)
        frame += char(component + 1) + QByteArray(1, factors[component]) + char(0);
    QByteArray scan(1, char(inScan));
    for (int component = 0; component < inScan; ++component)
        scan += char(component + 1) + QByteArray(1, 0);
    scan += QByteArray("\x00\x3F\x00", 3);
    return QByteArray("\xFF\xD8", 2) + JpegSegment(0xDB, QByteArray(65, '\x01')) + JpegSegment(marker, frame) +
           JpegSegment(0xC4, QByteArray(17, '\0')) + JpegSegment(0xDA, scan);
}

} // namespace

TEST(ProbePictureFile, AJpegThatKeepsItsCoefficientsCountsThemByItsFirstScan)
{
    QTemporaryDir folder;
    const QByteArray at420("\x22\x11\x11", 3);
    const QByteArray at444("\x11\x11\x11", 3);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint64 coefficients;
        Budget budget; ///< on a machine with memory to spare
    };
    // clang-format off
    const Case cases[] = {
        // 750 x 500 blocks of luma and 375 x 250 of each chroma.
        {"24 MP progressive at 4:2:0",               JpegHeaderUpToScan(0xC2, 6000, 4000, at420, 1),   72'000'000,    Budget::Within},
        {"24 MP sequential at 4:2:0",                JpegHeaderUpToScan(0xC0, 6000, 4000, at420, 3),   0,             Budget::Within},
        // 1875 x 1875 blocks of each component.
        {"15000 x 15000 progressive at 4:4:4",       JpegHeaderUpToScan(0xC2, 15000, 15000, at444, 1), 1'350'000'000, Budget::AskFirst},
        {"arithmetic-coded progressive",             JpegHeaderUpToScan(0xCA, 15000, 15000, at444, 1), 1'350'000'000, Budget::AskFirst},
        {"15000 x 15000 sequential at 4:4:4",        JpegHeaderUpToScan(0xC1, 15000, 15000, at444, 3), 0,             Budget::Within},
        {"sequential, its first scan lacking one",   JpegHeaderUpToScan(0xC0, 15000, 15000, at444, 2), 1'350'000'000, Budget::AskFirst},
        {"sequential, no scan before the end",       JpegHeaderUpToScan(0xC0, 15000, 15000, at444, 3).chopped(14), 1'350'000'000, Budget::AskFirst},
        // 61 x 37: 8 x 5 blocks of luma rounded up to 8 x 6, 4 x 3 of each chroma.
        {"blocks rounded up to whole MCUs",          JpegHeaderUpToScan(0xC2, 61, 37, at420, 1),       (8 * 6 + 2 * 4 * 3) * 128, Budget::Within},
        // One component's MCU is one block: 8 x 5 blocks, rounded up to its factors all the same.
        {"one grey component sampled 2 x 2",         JpegHeaderUpToScan(0xC2, 61, 37, QByteArray("\x22", 1), 1), 8 * 6 * 128, Budget::Within},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PictureProbe probe = ProbePictureFile(WrittenIn(folder, QStringLiteral("picture.jpg"), c.bytes));
        ASSERT_EQ(probe.failure, OpenFailure::None);
        EXPECT_EQ(probe.bytes, PictureBytes(probe.size) + c.coefficients + kJpegReadBufferBytes);
        EXPECT_EQ(BudgetFor(probe.bytes, 64 * kGB), c.budget);
    }
}

// Every decode is given what its probe held for it, no more: a file that has not changed decodes within
// that in every format read, and a byte less refuses it as a file changed since its probe.
TEST(DecodePictureFile, TheDecodeCountsItsOwnHeaderAsTheProbeDoes)
{
    QTemporaryDir folder;
    const Picture picture = NoisePicture(61, 37, 8);
    QImage alpha = picture.convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    const QImage indexed = IndexedNoise(61, 37, 8);
    QByteArray topDownBmp = WrittenAs(picture, "bmp");
    qToLittleEndian(qint32(-37), topDownBmp.data() + 22);
    GifLayout transparent;
    transparent.extensions = GifTransparentColour(5);
    GifLayout onAScreen;
    onAScreen.screen = QSize(61, 37);
    onAScreen.frameAt = QPoint(7, 3);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"a sequential JPEG",                          QtJpeg(picture, 90)},
        {"a progressive JPEG at 4:2:0",                LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, true})},
        {"a progressive JPEG at 4:4:4",                LibjpegJpeg(picture, {JCS_YCbCr, 1, 1, true})},
        {"a progressive CMYK JPEG",                    LibjpegJpeg(picture, {JCS_CMYK, 1, 1, true})},
        {"a sequential JPEG, a scan each component",   LibjpegJpeg(picture, {JCS_YCbCr, 2, 1, false, false, 0, true})},
        {"a 32-bit PNG",                               WrittenAs(picture, "png")},
        {"a PNG with alpha",                           WrittenAs(alpha, "png")},
        {"a 16-bit PNG",                               WrittenAs(picture.convertToFormat(QImage::Format_RGBX64), "png")},
        {"a 16-bit grey PNG",                          WrittenAs(picture.convertToFormat(QImage::Format_Grayscale16), "png")},
        {"a 16-bit TIFF",                              WrittenAs(picture.convertToFormat(QImage::Format_RGBA64), "tiff")},
        {"a float TIFF",                               WrittenAs(picture.convertToFormat(QImage::Format_RGBA32FPx4), "tiff")},
        {"a paletted PNG",                             WrittenAs(indexed, "png")},
        {"a grey PNG",                                 WrittenAs(picture.convertToFormat(QImage::Format_Grayscale8), "png")},
        {"a 32-bit TIFF",                              WrittenAs(picture, "tiff")},
        {"a paletted TIFF",                            WrittenAs(indexed, "tiff")},
        {"a BMP",                                      WrittenAs(picture, "bmp")},
        {"a paletted BMP",                             WrittenAs(indexed, "bmp")},
        {"a BMP stored top down",                      topDownBmp},
        {"a GIF",                                      GifFile(indexed)},
        {"a GIF with a transparent colour",            GifFile(indexed, transparent)},
        {"a GIF frame on a larger screen",             GifFile(IndexedNoise(40, 20, 9), onAScreen)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WrittenIn(folder, QStringLiteral("picture.bin"), c.bytes);
        const PictureProbe probe = ProbePictureFile(path);
        ASSERT_EQ(probe.failure, OpenFailure::None);
        const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
        EXPECT_EQ(decoded.failure, OpenFailure::None);
        EXPECT_EQ(decoded.picture.size(), QSize(61, 37));
        const DecodedPicture over = DecodePictureFile(path, probe.bytes - 1);
        EXPECT_EQ(over.failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(over.picture.isNull());
    }
    // An MPO file's views, each decode given its own view's share.
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "MPO views, progressive" : "MPO views");
        const QByteArray view = LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, progressive});
        const QString path = WrittenIn(folder, QStringLiteral("pair.mpo"), MpoOf(view, QtJpeg(indexed, 90)));
        const Module1::MpoProbe probe = Module1::ProbeMPOFile(path);
        ASSERT_EQ(probe.probe.failure, OpenFailure::None);
        const Module1::MpoViews views = Module1::OpenMPOFile(path, probe.probe.bytes);
        EXPECT_EQ(views.failure, OpenFailure::None);
        EXPECT_EQ(views.left.size(), QSize(61, 37));
        EXPECT_EQ(views.right.size(), QSize(61, 37));
        const Module1::MpoViews over = Module1::OpenMPOFile(path, probe.probe.bytes - 1);
        EXPECT_EQ(over.failure, OpenFailure::OverBudget);
        EXPECT_TRUE(over.left.isNull() && over.right.isNull());
    }
}

// ---- The fixtures below are what they claim: complete pictures that decode whole at the size made.

TEST(OversizedPictureFixtures, MadeAtTheirTrueSizeTheyDecodeWhole)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        const QByteArray jpeg = FlatGreyArithmeticJpeg(progressive, false);
        const Picture decoded = PictureOfFile(jpeg);
        const int side = progressive ? 3072 : 1024;
        ASSERT_EQ(decoded.size(), QSize(side, side));
        EXPECT_EQ(PixelAt(decoded, 0, 0), qRgb(128, 128, 128));
        EXPECT_EQ(PixelAt(decoded, side - 1, side - 1), qRgb(128, 128, 128));
        const QByteArray largest = FlatGreyArithmeticJpeg(progressive);
        EXPECT_EQ(largest.size(), jpeg.size());
        EXPECT_LT(largest.size(), 250);
        EXPECT_EQ(ProbedAsFile(largest).size, QSize(kMaxPictureSide, kMaxPictureSide));
    }
    const QByteArray grey = FlatGreyArithmeticJpeg(false);
    EXPECT_LT(MpoOf(grey, grey).size(), 400);

    const QImage png = QImage::fromData(OneBitPng(37, 5));
    ASSERT_EQ(png.size(), QSize(37, 5));
    EXPECT_EQ(png.depth(), 1);
    EXPECT_EQ(png.pixel(36, 4), qRgb(0, 0, 0));
    QTemporaryDir folder;
    const QString indexed = WrittenIn(folder, QStringLiteral("indexed.mpo"),
                                      MpoWithIndex(QtJpeg(SolidPicture(24, 16, qRgb(200, 0, 0)), 90),
                                                   QtJpeg(SolidPicture(20, 12, qRgb(0, 0, 200)), 90), 300'000));
    const Module1::MpoViews views = Module1::OpenMPOFile(indexed);
    EXPECT_EQ(views.failure, OpenFailure::None);
    EXPECT_EQ(views.found, MpoFrames::Found::Index);
    EXPECT_EQ(views.left.size(), QSize(24, 16));
    EXPECT_EQ(views.right.size(), QSize(20, 12));
}

// ---- Small files declaring the largest pictures: refused before any pixel is decoded.

namespace {

/// @brief One way of opening a file: `problem` says what it gave that it must not, empty when nothing.
struct Way
{
    const char *what;
    std::function<QString(const QString &path)> problem;
};

/// Takes each way of opening the file at `path` on a fresh peak memory mark, tells how each went on
/// stderr, removes `folder`, and ends the process: status 0 when each gave what it must and none made
/// the peak grow by more than `limitMb`. Meant for a fresh process of its own (a death test), so that
/// a fault decodes gigabytes there, never in the test program.
[[noreturn]] void ExitAfterOpening(const QString &path, const std::vector<Way> &ways, const QString &folder,
                                   long limitMb = 32)
{
    bool allRight = true;
    for (const Way &way : ways) {
        QString problem;
        const long grown = PeakMemoryGrowthKb([&] { problem = way.problem(path); });
        std::fprintf(stderr, "%s: %s; peak memory grew by %ld kB\n", way.what,
                     problem.isEmpty() ? "as it must" : qPrintable(problem), grown);
        allRight = allRight && problem.isEmpty() && grown >= 0 && grown <= limitMb * 1024;
    }
    std::fflush(stderr);
    QDir(folder).removeRecursively();
    std::_Exit(allRight ? 0 : 1);
}

QString Mismatch(const char *what, const QString &got, const QString &expected)
{
    return got == expected ? QString() : QStringLiteral("%1 %2, not %3").arg(QLatin1String(what), got, expected);
}

QString FailureName(OpenFailure failure)
{
    std::ostringstream name;
    PrintTo(failure, &name);
    return QString::fromStdString(name.str());
}

QString ProbeText(const PictureProbe &probe)
{
    return QStringLiteral("%1 %2 x %3 %4 bytes")
        .arg(FailureName(probe.failure))
        .arg(probe.size.width())
        .arg(probe.size.height())
        .arg(probe.bytes);
}

/// @brief A small, complete file declaring the largest picture: a kind that once decoded in full on
///        the window's thread.
struct Bomb
{
    const char *name;
    std::function<QByteArray()> bytes;
    bool mpo = false;
    qint64 needs = kLargestPictureBytes; ///< both views for an MPO file, which needs its reader's buffers too
};

/// What the probe of the file made from `bomb` says its open needs.
qint64 Needs(const Bomb &bomb)
{
    if (!bomb.mpo)
        return bomb.needs;
    return bomb.needs + Module1::kMpoReaderBytes;
}

/// What a quiet open (a batch item, a folder's sample) gives for a file that needs `bytes`: passed over
/// as over the budget, or where this machine has less memory than that, as beyond it.
OpenFailure QuietRefusal(qint64 bytes)
{
    return BudgetFor(bytes, AvailableMemory()) == Budget::BeyondMemory ? OpenFailure::OverMemory
                                                                       : OpenFailure::OverBudget;
}

/// Opens the file with a scripted user who answers Cancel to the question, and checks that exactly
/// the question was asked (on a machine with less memory than the file needs, the refusal came
/// instead) and the open gave Declined.
QString DeclinedOpen(const QString &path, const Bomb &bomb, const std::function<OpenFailure()> &open)
{
    ScriptedUiServices *ui = ScriptedUiServices::Install();
    const QString expected = ExpectDeclinedOpen(ui, QFileInfo(path).fileName(), Needs(bomb));
    const OpenFailure failure = open();
    QStringList problems;
    if (failure != OpenFailure::Declined)
        problems << QStringLiteral("gave ") + FailureName(failure);
    if (!OnlyExchangeBesidesDialogs(*ui, expected) || !ui->done())
        problems << ui->report();
    return problems.join(QStringLiteral("; "));
}

std::vector<Way> PictureWays(const Bomb &bomb)
{
    const PictureProbe declared{OpenFailure::None, QSize(kMaxPictureSide, kMaxPictureSide), bomb.needs};
    const OpenFailure quiet = QuietRefusal(bomb.needs);
    return {
        {"probe",
         [=](const QString &path) {
             return Mismatch("probed", ProbeText(ProbePictureFile(path)), ProbeText(declared));
         }},
        {"load within the budget",
         [=](const QString &path) {
             const DecodedPicture loaded = LoadPictureWithinBudget(path);
             return Mismatch("loaded", FailureName(loaded.failure) + (loaded.picture.isNull() ? "" : " with a picture"),
                             FailureName(quiet));
         }},
        {"load",
         [](const QString &path) { return LoadPicture(path).isNull() ? QString() : QStringLiteral("a picture"); }},
        {"open, answered Cancel",
         [=](const QString &path) {
             return DeclinedOpen(path, bomb, [&] { return OpenPictureFile(nullptr, path).failure; });
         }},
    };
}

std::vector<Way> MpoWays(const Bomb &bomb)
{
    const PictureProbe declared{OpenFailure::None, QSize(kMaxPictureSide, kMaxPictureSide), Needs(bomb)};
    const auto refusedWithin = [](qint64 allowed) {
        return [allowed](const QString &path) {
            const Module1::MpoViews views = Module1::OpenMPOFile(path, allowed);
            return Mismatch("opened", FailureName(views.failure) + (views.left.isNull() ? "" : " with views"),
                            FailureName(OpenFailure::OverBudget));
        };
    };
    return {
        {"probe",
         [=](const QString &path) {
             return Mismatch("probed", ProbeText(Module1::ProbeMPOFile(path).probe), ProbeText(declared));
         }},
        {"open within the budget", refusedWithin(kPictureBudgetBytes)},
        {"open quietly", refusedWithin(QuietAllowedBytes())},
        {"open, answered Cancel",
         [=](const QString &path) {
             return DeclinedOpen(path, bomb, [&] { return OpenMPOFileAsked(nullptr, path).failure; });
         }},
    };
}

/// Writes the file of `bomb` and opens it in each way, then ends the process (see ExitAfterOpening).
[[noreturn]] void MakeAndOpen(const Bomb &bomb)
{
    QTemporaryDir folder;
    const QString path = WrittenIn(folder, QString::fromLatin1(bomb.name), bomb.bytes());
    ExitAfterOpening(path, bomb.mpo ? MpoWays(bomb) : PictureWays(bomb), folder.path());
}

/// Writes an MPO file whose index names a bomb appended after the camera's two pictures, which the split
/// finds, and opens it within the budget: it may give the camera's pictures or refuse, never decode
/// the bomb. Then the process ends (see ExitAfterOpening).
[[noreturn]] void MakeAndOpenLyingIndex()
{
    QTemporaryDir folder;
    const QByteArray right = WithExifSegment(QtJpeg(NoisePicture(64, 48, 2), 90));
    const QByteArray bomb = WithExifSegment(FlatGreyArithmeticJpeg(false));
    const QString path =
        WrittenIn(folder, QStringLiteral("lying.mpo"),
                  MpoWithIndex(QtJpeg(NoisePicture(64, 48, 1), 90), right + bomb, right.size(), bomb.size()));
    const std::vector<Way> ways = {
        {"open within the budget",
         [](const QString &file) {
             const Module1::MpoViews views = Module1::OpenMPOFile(file, kPictureBudgetBytes);
             const bool cameraViews = views.left.size() == QSize(64, 48) && views.right.size() == QSize(64, 48);
             const bool refused = views.failure == OpenFailure::OverBudget;
             return refused || (views.failure == OpenFailure::None && cameraViews)
                        ? QString()
                        : QStringLiteral("gave ") + FailureName(views.failure);
         }},
    };
    ExitAfterOpening(path, ways, folder.path());
}

} // namespace

TEST(OversizedPictures, CompleteSmallFilesDeclaringTheLargestPicturesAreRefusedInLittleMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto grey = [] { return FlatGreyArithmeticJpeg(false); };
    const auto small = [] { return QtJpeg(NoisePicture(64, 48, 9), 90); };
    const qint64 withSmall = kLargestPictureBytes + PictureBytes(QSize(64, 48));
    // A JPEG file is read through a buffer besides its picture.
    const qint64 jpegFile = kLargestPictureBytes + kJpegReadBufferBytes;
    // A progressive picture keeps its coefficients as well: 4096 x 4096 blocks of 128 bytes.
    const qint64 progressive = jpegFile + qint64(4096) * 4096 * 128;
    // A one-bit picture decodes to rows of 4096 bytes, then to its 32-bit copy.
    const qint64 oneBit = qint64(4096) * kMaxPictureSide + kLargestPictureBytes;
    // clang-format off
    const Bomb bombs[] = {
        {"grey.jpg",        grey,                                                       false, jpegFile},
        {"progressive.jpg", [] { return FlatGreyArithmeticJpeg(true); },            false, progressive},
        {"one-bit.png",     [] { return OneBitPng(kMaxPictureSide, kMaxPictureSide); }, false, oneBit},
        {"views.mpo",       [=] { return MpoOf(grey(), grey()); },                      true, 2 * kLargestPictureBytes},
        {"indexed.mpo",     [=] { return MpoWithIndex(grey(), grey()); },               true, 2 * kLargestPictureBytes},
        // Past the first bytes read for the index, the views are sized before they are read.
        {"padded.mpo",      [=] { return MpoWithIndex(grey(), grey(), 300'000); },      true, 2 * kLargestPictureBytes},
        // The index names a small first picture and a bomb appended to it.
        {"appended.mpo",    [=] { return MpoWithIndex(small(), grey()); },              true, withSmall},
        {"padded, appended.mpo", [=] { return MpoWithIndex(small(), grey(), 300'000); }, true, withSmall},
    };
    // clang-format on
    // Each file is made and opened in a fresh process of its own: the test body runs again there up to
    // its own row, and only that row's statement.
    for (const Bomb &bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        EXPECT_EXIT(MakeAndOpen(bomb), testing::ExitedWithCode(0), "");
    }
}

namespace {

/// A complete flat grey JPEG like FlatGreyArithmeticJpeg's, declaring `side` x `side` pixels.
QByteArray FlatGreyJpegDeclaring(int side, bool progressive = false)
{
    QByteArray jpeg = FlatGreyArithmeticJpeg(progressive);
    qToBigEndian(quint32(side) << 16 | quint32(side), jpeg.data() + JpegSegmentAt(jpeg, progressive ? 0xCA : 0xC9) + 5);
    return jpeg;
}

/// @brief A file that is probed as `before`, and holds `after` by the time it decodes.
struct Swap
{
    const char *name;
    QByteArray before;
    QByteArray after;
};

/// Each swap in each way the program opens a file, then the process ends (see ExitAfterOpening): the
/// decode reads the header of the file it decodes, and a picture larger than the accepted one does not
/// decode, whether the user accepted it over the budget or the budget did.
[[noreturn]] void SwapWhileOpening()
{
    QTemporaryDir folder;
    const int over = 16000; // over the budget, and asked about
    const QByteArray largestPng = OneBitPng(kMaxPictureSide, kMaxPictureSide);
    const QByteArray small = QtJpeg(NoisePicture(64, 48, 1), 90);
    // clang-format off
    const Swap asked[] = {
        {"asked.jpg", FlatGreyJpegDeclaring(over), FlatGreyArithmeticJpeg(false)},
        {"asked.png", OneBitPng(over, over),       largestPng},
    };
    const Swap quiet[] = {
        {"quiet.jpg", small,                       FlatGreyArithmeticJpeg(false)},
        {"quiet.png", OneBitPng(64, 48),           largestPng},
        // 900 MB of picture is within the budget; the 450 MB of coefficients it keeps are not.
        {"progressive.jpg", small,                 FlatGreyJpegDeclaring(15000, true)},
    };
    // clang-format on
    std::vector<Way> ways;
    for (const Swap &swap : asked) {
        ways.push_back(
            {swap.name, [&folder, swap](const QString &) {
                 const QString path = WrittenIn(folder, QString::fromLatin1(swap.name), swap.before);
                 ScriptedUiServices *ui = ScriptedUiServices::Install();
                 if (BudgetFor(ProbePictureFile(path).bytes, AvailableMemory()) == Budget::BeyondMemory)
                     return QString(); // this machine refuses it before the question
                 ui->expectQuestion(UiServices::Answer::Action, [&] { EXPECT_TRUE(WriteBytes(path, swap.after)); });
                 const DecodedPicture opened = OpenPictureFile(nullptr, path);
                 QString problem =
                     Mismatch("opened", FailureName(opened.failure), FailureName(OpenFailure::DoesNotDecode));
                 return ui->done() ? problem : problem + ui->report();
             }});
    }
    for (const Swap &swap : quiet) {
        ways.push_back({swap.name, [&folder, swap](const QString &) {
                            const QString path = WrittenIn(folder, QString::fromLatin1(swap.name), swap.before);
                            if (QuietVerdict(ProbePictureFile(path)) != OpenFailure::None)
                                return QStringLiteral("probed over the budget before the swap");
                            const DecodedPicture loaded =
                                LoadPictureWithinBudget(path, [&] { EXPECT_TRUE(WriteBytes(path, swap.after)); });
                            return Mismatch("loaded", FailureName(loaded.failure),
                                            FailureName(OpenFailure::DoesNotDecode));
                        }});
    }
    ExitAfterOpening(folder.path(), ways, folder.path());
}

} // namespace

namespace {

/// An animated WebP file of 140 bytes whose canvas is 16000 x 16000: Qt's WebP reader allocates and fills
/// the canvas as soon as it is asked the picture's size.
QByteArray AnimatedWebpOfAHugeCanvas()
{
    // clang-format off
    static const unsigned char bytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x84, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50,
        0x56, 0x50, 0x38, 0x58, 0x0a, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00,
        0x7f, 0x3e, 0x00, 0x7f, 0x3e, 0x00, 0x41, 0x4e, 0x49, 0x4d, 0x06, 0x00,
        0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x41, 0x4e, 0x4d, 0x46,
        0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x00,
        0x00, 0x0f, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x56, 0x50, 0x38, 0x4c,
        0x0f, 0x00, 0x00, 0x00, 0x2f, 0x0f, 0xc0, 0x03, 0x10, 0x07, 0x10, 0xfd,
        0x8f, 0x02, 0x06, 0x22, 0xa2, 0xff, 0x01, 0x00, 0x41, 0x4e, 0x4d, 0x46,
        0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x00,
        0x00, 0x0f, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x56, 0x50, 0x38, 0x4c,
        0x0f, 0x00, 0x00, 0x00, 0x2f, 0x0f, 0xc0, 0x03, 0x00, 0x07, 0x10, 0xd1,
        0xff, 0xfe, 0x07, 0x22, 0xa2, 0xff, 0x01, 0x00
    };
    // clang-format on
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

/// Writes the animated WebP file as `name` and opens it in each way, then ends the process (see
/// ExitAfterOpening): refused as a WebP picture, whatever its name, before any of its canvas is taken.
[[noreturn]] void MakeAndOpenAnimatedWebp(const QString &name)
{
    QTemporaryDir folder;
    const QString path = WrittenIn(folder, name, AnimatedWebpOfAHugeCanvas());
    const QString refusal = OtherFormatMessage(name, "a WebP picture");
    const std::vector<Way> ways = {
        {"probe",
         [](const QString &file) {
             const PictureProbe probe = ProbePictureFile(file);
             return Mismatch("probed", FailureName(probe.failure) + u' ' + QLatin1String(probe.otherFormat),
                             FailureName(OpenFailure::OtherFormat) + QStringLiteral(" a WebP picture"));
         }},
        {"load within the budget",
         [](const QString &file) {
             return Mismatch("loaded", FailureName(LoadPictureWithinBudget(file).failure),
                             FailureName(OpenFailure::OtherFormat));
         }},
        {"decode",
         [](const QString &file) {
             return Mismatch("decoded", FailureName(DecodePictureFile(file, kNoMemoryBound).failure),
                             FailureName(OpenFailure::DoesNotDecode));
         }},
        {"open",
         [refusal](const QString &file) {
             ScriptedUiServices *ui = ScriptedUiServices::Install();
             ui->expectMessage();
             const OpenFailure failure = OpenPictureFile(nullptr, file).failure;
             QStringList problems;
             if (failure != OpenFailure::Declined)
                 problems << QStringLiteral("gave ") + FailureName(failure);
             if (!OnlyExchangeBesidesDialogs(*ui, QStringLiteral("message: ") + refusal) || !ui->done())
                 problems << ui->report();
             return problems.join(QStringLiteral("; "));
         }},
    };
    ExitAfterOpening(path, ways, folder.path(), 64);
}

/// Whether `message`, refusing a picture for its memory, names no memory available at or above what the
/// picture needs, as it reads.
bool NamesNoRoomForItsNeed(const QString &message)
{
    const RefusalFigures figures = FiguresOf(message);
    return figures.needs.bytes >= 0 && (figures.available.bytes < 0 || ReadsAsLess(figures.available, figures.needs));
}

/// Opens a file in `open` with a scripted user looking on and only `spareBytes` of address space to
/// spare, and ends the process: status 0 where the open gave Declined after telling the user one thing,
/// which begins with `expected` and names no memory available at or above the picture's need; 1 otherwise, with what
/// happened on stderr. Meant for a fresh process of its own (a death test).
[[noreturn]] void ExitByOpeningForTheUserWithin(const std::function<OpenFailure()> &open, const QString &expected,
                                                rlim_t spareBytes)
{
    ScriptedUiServices *ui = ScriptedUiServices::Install();
    ui->expectMessage();
    LimitAddressSpaceTo(spareBytes);
    const OpenFailure failure = open();
    const bool told = OnlyExchangeBesidesDialogs(*ui, expected) && ui->done() &&
                      std::ranges::all_of(ui->messages, NamesNoRoomForItsNeed);
    std::fprintf(stderr, "gave %s; %s\n", qPrintable(FailureName(failure)), qPrintable(ui->report()));
    std::fflush(stderr);
    std::_Exit(failure == OpenFailure::Declined && told ? 0 : 1);
}

} // namespace

TEST(OversizedPictures, AnAnimatedWebpOfAHugeCanvasIsRefusedAsAFormatNotReadBeforeItsCanvasIsTaken)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("webp")) << "Qt's WebP plugin is missing";
    for (const char *name : {"animation.webp", "animation.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(MakeAndOpenAnimatedWebp(QString::fromLatin1(name)), testing::ExitedWithCode(0), "");
    }
}

TEST(OversizedPictures, AFileReplacedByALargerOneAfterItsProbeDoesNotDecode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SwapWhileOpening(), testing::ExitedWithCode(0), "");
}

// A quiet load's decode takes no more than the memory held for its probe, however much the memory would
// hold: a file replaced meanwhile decodes only where its picture takes no more.
TEST(LoadPictureWithinBudget, AFileReplacedAfterItsProbeDecodesOnlyWithinWhatItsProbeHeld)
{
    QTemporaryDir folder;
    const QByteArray probed = WrittenAs(NoisePicture(64, 48, 1), "png");
    struct Case
    {
        const char *what;
        QByteArray replacement;
        OpenFailure failure;
        QSize size;
    };
    // clang-format off
    const Case cases[] = {
        {"other pixels of the same size", WrittenAs(NoisePicture(64, 48, 2), "png"), OpenFailure::None,          QSize(64, 48)},
        {"a smaller picture",             WrittenAs(NoisePicture(40, 30, 3), "png"), OpenFailure::None,          QSize(40, 30)},
        {"a row more",                    WrittenAs(NoisePicture(64, 49, 4), "png"), OpenFailure::DoesNotDecode, QSize(0, 0)},
        {"a larger picture",              WrittenAs(NoisePicture(80, 60, 5), "png"), OpenFailure::DoesNotDecode, QSize(0, 0)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WrittenIn(folder, QStringLiteral("picture.png"), probed);
        const DecodedPicture loaded =
            LoadPictureWithinBudget(path, [&] { ASSERT_TRUE(WriteBytes(path, c.replacement)); });
        EXPECT_EQ(loaded.failure, c.failure);
        EXPECT_EQ(loaded.picture.size(), c.size);
    }
}

TEST(OversizedPictures, AnIndexNamingABombAfterTheCamerasTwoPicturesNeverDecodesIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MakeAndOpenLyingIndex(), testing::ExitedWithCode(0), "");
}

TEST(OpenPictureFile, AnOpenWhoseMemoryRunsOutSaysTheMemoryCouldNotBeHad)
{
    // The decode ran out of memory though the picture was within what the probe allowed (see
    // DecodePictureFile): the user is told that its memory could not be had, not of a picture that does
    // not open, nor of more memory available than it needs.
    const PictureProbe probe{OpenFailure::None, QSize(640, 480), PictureBytes(QSize(640, 480))};
    PictureOpenSteps outOfMemory;
    outOfMemory.probe = [&probe](const QString &) { return probe; };
    outOfMemory.decode = [](const QString &, qint64) { return DecodedPicture{{}, OpenFailure::OverMemory}; };
    outOfMemory.probeMpo = [&probe](const QString &) { return Module1::MpoProbe{probe, MpoFrames::Found::Index}; };
    outOfMemory.openMpo = [](const QString &, qint64) { return Module1::MpoViews{{}, {}, OpenFailure::OverMemory}; };
    const PictureOpenSteps plain = SetPictureOpenSteps(outOfMemory);
    struct Case
    {
        const char *file;
        std::function<OpenFailure(const QString &file)> open;
    };
    const Case cases[] = {
        {"picture.png", [](const QString &file) { return OpenPictureFile(nullptr, file).failure; }},
        {"working.png", [](const QString &file) { return OpenWorkingPicture(nullptr, file).failure; }},
        {"pair.mpo", [](const QString &file) { return OpenMPOFileAsked(nullptr, file).failure; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.file);
        const QString expected = QStringLiteral("message: ") + name +
                                 QStringLiteral(" is 640 × 480 pixels and needs about 1 MB of memory, which could "
                                                "not be had. It cannot be opened.");
        ScriptedUiServices *ui = ScriptedUiServices::Install();
        ui->expectMessage();
        EXPECT_EQ(c.open(QDir::temp().filePath(name)), OpenFailure::Declined);
        EXPECT_TRUE(OnlyExchangeBesidesDialogs(*ui, expected) && ui->done()) << qPrintable(ui->report());
    }
    SetPictureOpenSteps(plain);
}

TEST(OpenPictureFile, APictureWhoseMemoryCannotBeHadIsRefusedNamingNoMoreMemoryThanItNeeds)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Pictures of 100 MB, opened with 80 MB of address space to spare: what they are read through fits,
    // their pictures do not; a paletted picture of 25 MB fits, its working kind does not. Every window
    // opens through these.
    constexpr int kSide = 5000;
    QTemporaryDir folder;
    const QByteArray grey = FlatGreyJpegOfSize({kSide, kSide});
    const QString jpeg = WrittenIn(folder, QStringLiteral("picture.jpg"), grey);
    const QString mpo = WrittenIn(folder, QStringLiteral("pair.mpo"), MpoOf(grey, grey));
    const QString paletted = WrittenIn(folder, QStringLiteral("paletted.bmp"), RunLengthBmpOfSide(kSide));
    struct Case
    {
        const char *what;
        QString file;
        PictureProbe probe;
        std::function<OpenFailure(const QString &file)> open;
    };
    const Case cases[] = {
        {"open", jpeg, ProbePictureFile(jpeg),
         [](const QString &file) { return OpenPictureFile(nullptr, file).failure; }},
        {"open as the working kind", jpeg, ProbePictureFile(jpeg),
         [](const QString &file) { return OpenWorkingPicture(nullptr, file).failure; }},
        {"open a paletted picture as the working kind", paletted, ProbePictureFile(paletted),
         [](const QString &file) { return OpenWorkingPicture(nullptr, file).failure; }},
        {"open MPO views", mpo, Module1::ProbeMPOFile(mpo).probe,
         [](const QString &file) { return OpenMPOFileAsked(nullptr, file).failure; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.probe.failure, OpenFailure::None);
        // The memory available is read again when the message is made, as what the limit leaves.
        const QString message = OverMemoryMessage(QFileInfo(c.file).fileName(), c.probe, 0);
        const QString expected =
            QStringLiteral("message: ") + message.first(message.indexOf(QStringLiteral(" of memory")));
        EXPECT_EXIT(ExitByOpeningForTheUserWithin([&c] { return c.open(c.file); }, expected, rlim_t(80) << 20),
                    testing::ExitedWithCode(0), "");
    }
}
