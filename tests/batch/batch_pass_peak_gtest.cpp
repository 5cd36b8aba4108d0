// A batch pass holds a share of the memory figure for its whole peak before it decodes anything. Each
// kind's peak is worked out from its files' headers; here each is measured against what a real run of
// one pass takes, in a fresh child process, for pictures that compress as little as a picture can (the
// writing's worst case) in each output format. A peak that counted only the decodes was below every one.
// The pictures are of over 32 MB, which the C library maps and unmaps on their own, as it does the
// pictures whose memory matters: smaller ones it may keep for the next.

#include "BatchHostRecorder.h"

#include "batch/BatchPassMemory.h"
#include "batch/DepthBatchRun.h"
#include "batch/DualBatchRun.h"
#include "batch/SequentialBatchRun.h"
#include "picture/RecycledPictureMemory.h"
#include "picture/StereoCombiner.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "support/OversizedPictures.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

constexpr qint64 kMB = 1'000'000;

/// A picture of `size` whose every pixel is random: no encoder makes it smaller.
Picture NoisePicture(QSize size, quint32 seed)
{
    Picture picture(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | random.generate();
    }
    return picture;
}

/// A JPEG file's bytes of noise, written by Qt's writer: the program's own encoder would start the work
/// pool, whose threads a child process forked from this one would not have.
QByteArray NoiseJpeg(QSize size, quint32 seed)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(NoisePicture(size, seed)));
    return bytes;
}

/// How much the peak memory of a child process grew, in bytes, while it ran `work` in memory no picture
/// was kept in before, less the picture memory `work` says was kept for reuse meanwhile: the system takes
/// that back whenever it needs it, and the memory figure counts it as room. Nothing where the child did
/// not tell.
std::optional<qint64> PeakGrowthInAChild(const std::function<std::size_t()> &work)
{
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        ReleaseRecycledPictureMemory();
        std::size_t kept = 0;
        const long grownKb = PeakMemoryGrowthKb([&] { kept = work(); });
        const qint64 grown = grownKb < 0 ? -1 : qint64(grownKb) * 1024 - qint64(kept);
        const bool told = write(ends[1], &grown, sizeof grown) == sizeof grown;
        std::_Exit(told ? 0 : 1);
    }
    close(ends[1]);
    qint64 grown = -1;
    const bool told = child > 0 && read(ends[0], &grown, sizeof grown) == sizeof grown;
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!told || grown < 0)
        return std::nullopt;
    return grown;
}

/// Runs `run` and gives the picture memory kept for reuse once it is over, while the pictures it leaves
/// are still held: what the run gave back on its way, its decoded whole side-by-side picture among them,
/// which it gives back before its peak and no picture takes again.
template <typename Run> std::size_t KeptAfter(const Run &run)
{
    BatchHostRecorder host;
    const auto result = run(host);
    return RecycledPictureBytes();
}

/// @brief A folder for a run's sources and one for what it writes.
class PassPeak : public testing::Test
{
protected:
    void SetUp() override
    {
        if (kAddressSanitizer)
            GTEST_SKIP() << "AddressSanitizer keeps freed memory of its own, which the peak counts";
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"left", "right", "out"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(name)));
    }

    QString Path(const QString &relative) const { return root.filePath(relative); }

    /// Empties the destination, so that each run writes its file anew.
    void EmptyDestination()
    {
        QDir out(Path(QStringLiteral("out")));
        ASSERT_TRUE(out.removeRecursively());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("out")));
    }

    /// Runs `run` in a child and expects its peak within `peak`, and the run to have written one file.
    void ExpectWithin(qint64 peak, const std::function<std::size_t()> &run)
    {
        EmptyDestination();
        const std::optional<qint64> grown = PeakGrowthInAChild(run);
        ASSERT_TRUE(grown) << "the child did not tell its peak";
        EXPECT_LE(*grown, peak) << "measured " << *grown / kMB << " MB, worked out " << peak / kMB << " MB";
        EXPECT_EQ(QDir(Path(QStringLiteral("out"))).entryList(QDir::Files).size(), 1) << "the pass wrote nothing";
    }

    QTemporaryDir root;
};

DualBatchSettings DualSettings(DualSource source, int code, bool blackWhite, bool doubleWidth, bool jpeg)
{
    DualBatchSettings settings;
    settings.source = source;
    settings.glassesCode = code;
    settings.blackWhite = blackWhite;
    settings.doubleWidth = doubleWidth;
    settings.naming.jpeg = jpeg;
    return settings;
}

/// @brief A way a dual pass makes its picture.
struct DualCase
{
    int code;
    bool blackWhite;
    bool doubleWidth;
    bool jpeg;
};

// clang-format off
const DualCase kDualCases[] = {
    {0, false, false, false}, {5, false, false, false}, {10, false, false, false}, {9, false, false, true},
    {0, true, false, false}, {7, true, true, false}, {5, false, true, false}, {0, false, false, true},
};
// clang-format on

std::string Describe(const DualCase &c)
{
    return "code " + std::to_string(c.code) + (c.blackWhite ? ", black and white" : "") +
           (c.doubleWidth ? ", double width" : "") + (c.jpeg ? ", JPEG" : ", PNG");
}

} // namespace

TEST_F(PassPeak, APassOfTwoFoldersTakesNoMoreThanItsPeak)
{
    // 3800 x 3000 combines through channels, 4200 x 3000 as a large pair through a buffer.
    for (const QSize size : {QSize(3800, 3000), QSize(4200, 3000)}) {
        const QString left = WrittenIn(root, QStringLiteral("left/a.jpg"), NoiseJpeg(size, 1));
        const QString right = WrittenIn(root, QStringLiteral("right/a.jpg"), NoiseJpeg(size, 2));
        for (const DualCase &c : kDualCases) {
            if (size.width() <= Module1::kLargePairSide && c.code > 4)
                continue;
            SCOPED_TRACE(std::to_string(size.width()) + " wide, " + Describe(c));
            DualBatchSettings settings =
                DualSettings(DualSource::DualFolders, c.code, c.blackWhite, c.doubleWidth, c.jpeg);
            settings.leftFolder = Path(QStringLiteral("left"));
            settings.rightFolder = Path(QStringLiteral("right"));
            settings.destination = Path(QStringLiteral("out"));
            ExpectWithin(DualFoldersPassPeak(ProbePictureFile(left), ProbePictureFile(right), settings), [&settings] {
                return KeptAfter([&settings](BatchHost &host) { return RunDualBatch(settings, host); });
            });
        }
    }
}

TEST_F(PassPeak, ASideBySidePassAndAnMpoPassTakeNoMoreThanTheirPeaks)
{
    const QString whole = WrittenIn(root, QStringLiteral("left/a.jpg"), NoiseJpeg(QSize(8000, 3000), 3));
    const QByteArray view = NoiseJpeg(QSize(4000, 3000), 4);
    const QString mpo =
        WrittenIn(root, QStringLiteral("right/a.mpo"), MpoWithIndex(view, NoiseJpeg(QSize(4000, 3000), 5)));
    for (const DualCase &c : {DualCase{0, false, false, false}, DualCase{5, false, false, false},
                              DualCase{10, true, false, false}, DualCase{0, false, false, true}}) {
        SCOPED_TRACE(Describe(c));
        DualBatchSettings sideBySide =
            DualSettings(DualSource::SideBySide, c.code, c.blackWhite, c.doubleWidth, c.jpeg);
        sideBySide.leftFolder = Path(QStringLiteral("left"));
        sideBySide.destination = Path(QStringLiteral("out"));
        ExpectWithin(SideBySidePassPeak(ProbePictureFile(whole), sideBySide), [&sideBySide] {
            return KeptAfter([&sideBySide](BatchHost &host) { return RunDualBatch(sideBySide, host); });
        });
        DualBatchSettings mpoFiles = DualSettings(DualSource::MpoFiles, c.code, c.blackWhite, c.doubleWidth, c.jpeg);
        mpoFiles.leftFolder = Path(QStringLiteral("right"));
        mpoFiles.destination = Path(QStringLiteral("out"));
        const Module1::MpoProbe views = Module1::ProbeMPOFile(mpo);
        ASSERT_EQ(views.probe.failure, OpenFailure::None);
        SCOPED_TRACE("MPO files");
        ExpectWithin(MpoPassPeak(views.probe, mpoFiles), [&mpoFiles] {
            return KeptAfter([&mpoFiles](BatchHost &host) { return RunDualBatch(mpoFiles, host); });
        });
    }
}

TEST_F(PassPeak, ASequentialPassTakesNoMoreThanItsPeak)
{
    const QSize size(4000, 3000);
    const QString first = WrittenIn(root, QStringLiteral("left/1.jpg"), NoiseJpeg(size, 6));
    const QString second = WrittenIn(root, QStringLiteral("left/2.jpg"), NoiseJpeg(size, 7));
    for (const auto &[code, jpeg] : {std::pair{0, false}, std::pair{5, false}, std::pair{4, true}}) {
        SCOPED_TRACE("code " + std::to_string(code) + (jpeg ? ", JPEG" : ", PNG"));
        SequentialBatchSettings settings;
        settings.source = Path(QStringLiteral("left"));
        settings.destination = Path(QStringLiteral("out"));
        settings.glassesCode = code;
        settings.jpeg = jpeg;
        // The run reads the start frame, whose left view it holds, before its one pass.
        ExpectWithin(ProbePictureFile(first).bytes + SequentialPassPeak(ProbePictureFile(second), size, code, jpeg),
                     [&settings] {
                         return KeptAfter([&settings](BatchHost &host) { return RunSequentialBatch(settings, host); });
                     });
    }
}

TEST_F(PassPeak, ADepthMapPassTakesNoMoreThanItsPeak)
{
    const QString picture = WrittenIn(root, QStringLiteral("left/a.jpg"), NoiseJpeg(QSize(4000, 3000), 8));
    for (const QSize depthSize : {QSize(4000, 3000), QSize(2000, 1500), QSize(5000, 4000)}) {
        const QString depth = WrittenIn(root, QStringLiteral("right/a.jpg"), NoiseJpeg(depthSize, 9));
        for (const auto &[scale, jpeg] : {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
            SCOPED_TRACE(std::to_string(depthSize.width()) + " wide map" + (scale ? ", stretched" : "") +
                         (jpeg ? ", JPEG" : ", PNG"));
            DepthBatchSettings settings;
            settings.imageFolder = Path(QStringLiteral("left"));
            settings.depthFolder = Path(QStringLiteral("right"));
            settings.destination = Path(QStringLiteral("out"));
            settings.scaleDepthmap = scale;
            settings.naming.jpeg = jpeg;
            ExpectWithin(DepthPassPeak(ProbePictureFile(picture), ProbePictureFile(depth), jpeg), [&settings] {
                return KeptAfter([&settings](BatchHost &host) { return RunDepthBatch(settings, host); });
            });
        }
    }
}
