#include "PictureBudget.h"

#include "MemoryRoom.h"
#include "picture/RecycledPictureMemory.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include <sys/resource.h>

namespace {

constexpr qint64 kGigabyte = 1'000'000'000;
constexpr qint64 kMegabyte = 1'000'000;

/// @brief A unit a message names memory in.
struct MemoryUnit
{
    qint64 bytes;
    qint64 step; ///< what its figures are rounded to where no two need telling apart: `bytes` over a power of ten
    const char *name;
};

/// The unit of a message that names `bytes`: megabytes, to the megabyte, where they round to 999 of them
/// at most, and gigabytes to a tenth from 999.5 MB, which would read as "1000 MB".
MemoryUnit UnitOf(qint64 bytes)
{
    return bytes < kGigabyte - kMegabyte / 2 ? MemoryUnit{kMegabyte, kMegabyte, "MB"}
                                             : MemoryUnit{kGigabyte, kGigabyte / 10, "GB"};
}

/// `bytes` (0 or more) in the nearest whole count of `step`s.
qint64 Steps(qint64 bytes, qint64 step)
{
    return bytes / step + (bytes % step >= step - step / 2 ? 1 : 0);
}

/// `bytes` in `unit`, to the nearest `step` bytes: "0.38 GB".
QString MemoryText(qint64 bytes, const MemoryUnit &unit, qint64 step)
{
    const qint64 steps = Steps(bytes, step);
    const qint64 stepsInUnit = unit.bytes / step;
    QString text = QString::number(steps / stepsInUnit);
    if (stepsInUnit > 1) {
        const qsizetype decimals = QString::number(stepsInUnit).size() - 1;
        text += u'.' + QString::number(steps % stepsInUnit).rightJustified(decimals, u'0');
    }
    return text + u' ' + QLatin1String(unit.name);
}

/// `bytes` as a message names it.
QString MemoryText(qint64 bytes)
{
    const MemoryUnit unit = UnitOf(bytes);
    return MemoryText(bytes, unit, unit.step);
}

/// @brief Two figures of memory as a message names them.
struct MemoryTexts
{
    QString less;
    QString more;
};

/// What a figure below a megabyte reads as: to the whole megabyte it would read "0 MB", or "1 MB" for
/// less than one.
const QString kUnderAMegabyte = QStringLiteral("less than 1 MB");

/// A need of `bytes` as a sentence names it: "about 4.3 GB", or "less than 1 MB".
QString NeedText(qint64 bytes)
{
    return bytes < kMegabyte ? kUnderAMegabyte : QStringLiteral("about ") + MemoryText(bytes);
}

/// `less` and `more` (less below more) as a message names them, each in its own unit, with as many
/// decimals as make `less` read as less: "24 MB" and "4.3 GB", "554 MB" and "576 MB", "1.01 GB" and
/// "1.04 GB", not 1.0 GB twice.
MemoryTexts MemoryTextsApart(qint64 less, qint64 more)
{
    const MemoryUnit lessUnit = UnitOf(less);
    const MemoryUnit moreUnit = UnitOf(more);
    // Of two units, the lesser reads 999 MB at most and the greater 1.0 GB at least.
    if (lessUnit.bytes != moreUnit.bytes)
        return {MemoryText(less, lessUnit, lessUnit.step), MemoryText(more, moreUnit, moreUnit.step)};
    qint64 step = moreUnit.step;
    while (step > 1 && Steps(less, step) == Steps(more, step))
        step /= 10;
    return {MemoryText(less, lessUnit, step), MemoryText(more, moreUnit, step)};
}

/// The text of a small kernel-made file, of at most a megabyte; empty where it cannot be read.
QByteArray KernelText(const QString &path)
{
    constexpr qint64 kMostBytes = qint64(1) << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // Its size reads 0, so it is at its end only when a read gives nothing.
    QByteArray text;
    while (text.size() < kMostBytes) {
        const QByteArray piece = file.read(4096);
        if (piece.isEmpty())
            return text;
        text += piece;
    }
    // A line cut at the bound could read as another.
    text.truncate(text.lastIndexOf('\n') + 1);
    return text;
}

/// What the process's address-space limit leaves beyond what it maps; -1 where it has no limit.
qint64 AddressSpaceLeft()
{
    rlimit addressSpace{};
    if (getrlimit(RLIMIT_AS, &addressSpace) != 0 || addressSpace.rlim_cur == RLIM_INFINITY ||
        addressSpace.rlim_cur > rlim_t(std::numeric_limits<qint64>::max()))
        return -1;
    return AddressSpaceRoom(qint64(addressSpace.rlim_cur),
                            KilobyteFigure(KernelText(QStringLiteral("/proc/self/status")), "VmSize"));
}

QString SizeText(QSize size)
{
    return QStringLiteral("%1 \u00D7 %2").arg(size.width()).arg(size.height());
}

} // namespace

qint64 PictureBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 4;
}

qint64 DecodeBytes(QSize size, QImage::Format decoded, qint64 decoderBytes)
{
    const QImage::Format format = decoded == QImage::Format_Invalid ? QImage::Format_ARGB32 : decoded;
    // Rows of whole 32-bit words, as QImage lays them out.
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 decodedBytes = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
    const qint64 copy = format == QImage::Format_RGB32 ? 0 : PictureBytes(size);
    return decodedBytes + copy + decoderBytes;
}

qint64 AvailableMemory()
{
    try {
        // Read first: a picture made in kept memory after the kernel's texts were read is counted twice
        // as used, never as room.
        const qint64 heldAsCache = qint64(PictureBytesListedAsCache());
        const qint64 addressSpace = AddressSpaceLeft();
        QList<CgroupMemoryTexts> cgroups;
        for (const CgroupMemoryFiles &files : CgroupMemoryFilesOf(KernelText(QStringLiteral("/proc/self/cgroup")),
                                                                  KernelText(QStringLiteral("/proc/self/mountinfo"))))
            cgroups.append({files.version, KernelText(files.limit),
                            files.high.isEmpty() ? QByteArray() : KernelText(files.high), KernelText(files.usage),
                            KernelText(files.stat)});
        const qint64 systemAvailable = KilobyteFigure(KernelText(QStringLiteral("/proc/meminfo")), "MemAvailable");
        // Memory kept for reuse is the system's to take back, and the kernel counts it as cache; under an
        // address-space limit it is room only because a decode that needs it gives it up first (see
        // GiveUpKeptMemoryFor).
        return LeastKnown({systemAvailable >= 0 ? std::max<qint64>(systemAvailable - heldAsCache, 0) : -1,
                           addressSpace >= 0 ? addressSpace + qint64(RecycledPictureBytes()) : -1,
                           CgroupRoom(cgroups, heldAsCache)});
    } catch (const std::bad_alloc &) {
        // Not even the few kilobytes of the kernel's texts could be had.
        return 0;
    }
}

void GiveUpKeptMemoryFor(qint64 held)
{
    try {
        const qint64 left = AddressSpaceLeft();
        if (left >= 0 && held > left)
            GiveUpRecycledPictureMemory(std::size_t(held - left));
    } catch (const std::bad_alloc &) {
        GiveUpRecycledPictureMemory(std::size_t(held));
    }
}

Budget BudgetFor(qint64 bytes, qint64 available)
{
    if (available >= 0 && bytes > available)
        return Budget::BeyondMemory;
    return bytes > kPictureBudgetBytes ? Budget::AskFirst : Budget::Within;
}

MemoryReservation::MemoryReservation(DecodeMemory &memory, qint64 bytes) : myMemory(&memory), myBytes(bytes) {}

MemoryReservation::MemoryReservation(MemoryReservation &&other) noexcept
    : myMemory(std::exchange(other.myMemory, nullptr)), myBytes(std::exchange(other.myBytes, 0))
{}

MemoryReservation &MemoryReservation::operator=(MemoryReservation &&other) noexcept
{
    if (this != &other) {
        GiveBack();
        myMemory = std::exchange(other.myMemory, nullptr);
        myBytes = std::exchange(other.myBytes, 0);
    }
    return *this;
}

MemoryReservation::~MemoryReservation()
{
    GiveBack();
}

void MemoryReservation::GiveBackPart(qint64 bytes) noexcept
{
    const qint64 part = std::clamp<qint64>(bytes, 0, myBytes);
    if (myMemory && part > 0) {
        myMemory->GiveBack(part);
        myBytes -= part;
    }
}

void MemoryReservation::GiveBack() noexcept
{
    if (myMemory)
        myMemory->GiveBack(myBytes);
    myMemory = nullptr;
    myBytes = 0;
}

DecodeMemory::DecodeMemory(std::function<qint64()> figure, std::function<void(qint64)> makeRoom)
    : myFigure(std::move(figure)), myMakeRoom(std::move(makeRoom))
{}

DecodeAllowance DecodeMemory::Allow(qint64 bytes, Budget furthest)
{
    const std::lock_guard lock(myMutex);
    DecodeAllowance allowance;
    allowance.available = RoomLocked();
    allowance.budget = BudgetFor(bytes, allowance.available);
    if (allowance.budget <= furthest) {
        allowance.reservation = MemoryReservation(*this, bytes);
        myHeld += bytes;
        if (myMakeRoom)
            myMakeRoom(myHeld);
    }
    return allowance;
}

qint64 DecodeMemory::Room() const
{
    const std::lock_guard lock(myMutex);
    return RoomLocked();
}

std::function<qint64()> DecodeMemory::SetFigure(std::function<qint64()> figure)
{
    const std::lock_guard lock(myMutex);
    return std::exchange(myFigure, std::move(figure));
}

qint64 DecodeMemory::RoomLocked() const
{
    const qint64 figure = myFigure();
    return figure < 0 ? -1 : std::max<qint64>(figure - myHeld, 0);
}

void DecodeMemory::GiveBack(qint64 bytes) noexcept
{
    const std::lock_guard lock(myMutex);
    myHeld -= bytes;
}

DecodeMemory &ProgramDecodeMemory()
{
    static DecodeMemory memory(AvailableMemory, GiveUpKeptMemoryFor);
    return memory;
}

QString OverBudgetQuestion(const QString &fileName, const PictureProbe &probe)
{
    return QStringLiteral("%1 is %2 pixels and needs %3 of memory. Open it anyway?")
        .arg(fileName, SizeText(probe.size), NeedText(probe.bytes));
}

QString OverMemoryMessage(const QString &fileName, const PictureProbe &probe, qint64 available)
{
    // A figure at or above the need: its memory was asked for and could not be had, though the figure
    // held it when it was asked for.
    if (available < 0 || available >= probe.bytes) {
        return QStringLiteral("%1 is %2 pixels and needs %3 of memory, which could not be had. "
                              "It cannot be opened.")
            .arg(fileName, SizeText(probe.size), NeedText(probe.bytes));
    }
    // Below a megabyte, both would read "less than 1 MB": the available is named as less, by no figure.
    if (probe.bytes < kMegabyte) {
        return QStringLiteral("%1 is %2 pixels and needs %3 of memory, more than is available. It cannot be opened.")
            .arg(fileName, SizeText(probe.size), kUnderAMegabyte);
    }
    if (available < kMegabyte) {
        return QStringLiteral("%1 is %2 pixels and needs %3 of memory, more than is available (%4). "
                              "It cannot be opened.")
            .arg(fileName, SizeText(probe.size), NeedText(probe.bytes), kUnderAMegabyte);
    }
    const MemoryTexts texts = MemoryTextsApart(available, probe.bytes);
    return QStringLiteral("%1 is %2 pixels and needs about %3 of memory, more than the %4 available. "
                          "It cannot be opened.")
        .arg(fileName, SizeText(probe.size), texts.more, texts.less);
}

QString OtherFormatMessage(const QString &fileName, const char *otherFormat)
{
    return QStringLiteral("%1 is %2; Quendrel opens BMP, JPEG, GIF, PNG, TIFF and MPO files.")
        .arg(fileName, QLatin1String(otherFormat));
}

QString UnreadLayoutMessage(const QString &fileName, const char *unreadLayout)
{
    return QStringLiteral("%1 is %2, which Quendrel does not read.").arg(fileName, QLatin1String(unreadLayout));
}

QString OverBatchBudgetMessage(const QString &fileName, const PictureProbe &probe)
{
    // Hundredths of a gigabyte at the finest: a need that reads as the budget even in those is just over it.
    constexpr qint64 kFinestStep = kGigabyte / 100;
    if (Steps(probe.bytes, kFinestStep) == Steps(kPictureBudgetBytes, kFinestStep)) {
        return QStringLiteral("%1 needs just over the %2 of memory a batch run takes on: a run passes over it.")
            .arg(fileName, MemoryText(kPictureBudgetBytes));
    }
    const MemoryTexts texts = MemoryTextsApart(kPictureBudgetBytes, probe.bytes);
    return QStringLiteral("%1 needs about %2 of memory, more than a batch run takes on (%3): a run passes "
                          "over it.")
        .arg(fileName, texts.more, texts.less);
}

qint64 QuietAllowedBytes(qint64 available)
{
    return available >= 0 ? std::min(available, kPictureBudgetBytes) : kPictureBudgetBytes;
}

OpenFailure QuietVerdict(const PictureProbe &probe, qint64 available)
{
    if (probe.failure != OpenFailure::None)
        return probe.failure;
    switch (BudgetFor(probe.bytes, available)) {
    case Budget::Within:
        return OpenFailure::None;
    case Budget::AskFirst:
        return OpenFailure::OverBudget;
    case Budget::BeyondMemory:
        return OpenFailure::OverMemory;
    }
    return OpenFailure::OverBudget;
}
