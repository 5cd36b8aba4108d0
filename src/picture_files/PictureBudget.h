#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <limits>
#include <mutex>

/// Why opening a picture file gave no picture.
enum class OpenFailure
{
    None,
    DoesNotDecode, ///< not a picture, a damaged one, or not a regular file
    OverBudget,    ///< declares more than an open without a question may take
    OverMemory,    ///< needs more memory than the process can have
    Unreadable,    ///< the system could not read the file
    Declined,      ///< the user chose not to open it, or was told why it cannot be: nothing more to say
    OtherFormat,   ///< a picture of a format the program does not read, which its signature names
    UnreadLayout,  ///< a picture of a format the program reads, in a layout it does not, which it names
};

/// @brief What a picture file declares, read from its header before any pixel is decoded.
struct PictureProbe
{
    OpenFailure failure = OpenFailure::None;
    QSize size; ///< the picture's size; for an MPO file, the larger view's
    /// The memory its decode takes: its decoded pictures, every view summed, and a buffer it is read through.
    qint64 bytes = 0;
    /// For OtherFormat, the format its signature names ("a WebP picture").
    const char *otherFormat = nullptr;
    /// For UnreadLayout, what the file is ("a JBIG-compressed TIFF").
    const char *unreadLayout = nullptr;
};

/// Pictures up to 250 megapixels (a 16000 x 12000 photograph and then some) open without a question.
constexpr qint64 kPictureBudgetBytes = qint64(1'000'000'000);

/// The memory a decoded picture of `size` takes, at four bytes a pixel.
qint64 PictureBytes(QSize size);

/// The memory a decode takes that makes a picture of `size` in the format `decoded`, with
/// `decoderBytes` of buffers of the decoder's own: the decoded picture, its copy as the working kind
/// (Format_RGB32) where it is of another, and those buffers. The probe counts it from a file's header,
/// and the decode again from the header it reads itself. A reader that cannot tell its format before it
/// decodes (Invalid) is counted as giving 32 bits a pixel with alpha, which is copied.
qint64 DecodeBytes(QSize size, QImage::Format decoded, qint64 decoderBytes = 0);

/// A bound on a decode's memory that refuses nothing: for bytes held in memory whose header their
/// holder has looked at, which cannot change after that.
constexpr qint64 kNoMemoryBound = std::numeric_limits<qint64>::max();

/// The memory the process may still have, in bytes: the least of what the system can give without
/// swapping (MemAvailable), what its address-space limit leaves above what it maps, and what the limits
/// of the cgroups that hold it leave; -1 when it cannot tell any of these. What the process holds is
/// never room, whatever memory it is in: the pictures held in memory kept for reuse are taken off the
/// cache the kernel lists (see PictureBytesListedAsCache). Memory kept for reuse is room, as cache the
/// kernel takes back, and under an address-space limit as memory GiveUpKeptMemoryFor gives up.
qint64 AvailableMemory();

/// Gives up memory kept for reuse where the address space left does not hold `held` bytes, what the
/// decodes in flight were allowed: AvailableMemory counts it as room for them.
void GiveUpKeptMemoryFor(qint64 held);

/// Where a decode stands, in order: one that goes ahead at a stand goes ahead at those before it.
enum class Budget
{
    Within,      ///< opens as it is
    AskFirst,    ///< the user is asked before it decodes
    BeyondMemory ///< refused without asking
};

/// Where a picture needing `bytes` of memory stands, given `available` bytes (-1: unknown).
Budget BudgetFor(qint64 bytes, qint64 available);

class DecodeMemory;

/// @brief Memory held for one decode in flight, counted against every other decode's figure until it is
///        given back: its pictures take the memory a little at a time, and only then does the figure show
///        it. Given back when destroyed, however the decode ends. Moves; empty where nothing was held.
class MemoryReservation
{
public:
    MemoryReservation() = default;
    MemoryReservation(MemoryReservation &&other) noexcept;
    MemoryReservation &operator=(MemoryReservation &&other) noexcept;
    MemoryReservation(const MemoryReservation &) = delete;
    MemoryReservation &operator=(const MemoryReservation &) = delete;
    ~MemoryReservation();

    /// Gives back `bytes` of what it holds (all of it at most): memory its work has now taken, which
    /// the figure shows from now on.
    void GiveBackPart(qint64 bytes) noexcept;

private:
    friend class DecodeMemory;
    MemoryReservation(DecodeMemory &memory, qint64 bytes);
    void GiveBack() noexcept;

    DecodeMemory *myMemory = nullptr;
    qint64 myBytes = 0;
};

/// @brief What a decode was allowed, found in the same moment as its memory was held.
struct DecodeAllowance
{
    Budget budget = Budget::Within; ///< where the decode stands, given `available`
    /// What the decode could have: the figure less what the other decodes in flight hold; -1: unknown.
    qint64 available = -1;
    MemoryReservation reservation; ///< the decode's memory, held where it was allowed; empty otherwise
};

/// @brief The memory figure that decodes in flight at once share: each is checked against the figure
///        less what the others hold, so that two decodes that fit alone never together pass it.
/// @note The figure, what the others hold and the decode's own memory are read and held under one lock:
///       two checks never both see the room that only one of them can have, and a decode that ends, its
///       memory shown in the figure just before it gives back what it held, is never counted nowhere by
///       a check that read the figure before and what is held after.
class DecodeMemory
{
public:
    /// Shares `figure`, the memory available (-1: unknown), read at each check. `makeRoom`, where given,
    /// runs once a decode is allowed, with what the decodes in flight then hold: it gives up what the
    /// figure counted as room that is not free until given up.
    explicit DecodeMemory(std::function<qint64()> figure, std::function<void(qint64)> makeRoom = {});
    DecodeMemory(const DecodeMemory &) = delete;
    DecodeMemory &operator=(const DecodeMemory &) = delete;

    /// Checks a decode needing `bytes` against the room, and holds them where it stands at `furthest` or
    /// before (Within: an open that asks nobody; AskFirst: one the user accepted), both in one moment.
    DecodeAllowance Allow(qint64 bytes, Budget furthest);

    /// The figure less what the decodes in flight hold (-1: unknown): what a decode could have now.
    qint64 Room() const;

    /// Shares `figure` from now on; gives the one shared before.
    std::function<qint64()> SetFigure(std::function<qint64()> figure);

private:
    friend class MemoryReservation;
    qint64 RoomLocked() const;
    void GiveBack(qint64 bytes) noexcept;

    mutable std::mutex myMutex;
    std::function<qint64()> myFigure;
    std::function<void(qint64)> myMakeRoom;
    qint64 myHeld = 0;
};

/// The memory every decode of the program that checks memory shares, its figure AvailableMemory() (a
/// test may put its own in place).
DecodeMemory &ProgramDecodeMemory();

/// The question before a picture over the budget decodes. It names the need as OverMemoryMessage does.
QString OverBudgetQuestion(const QString &fileName, const PictureProbe &probe);

/// The message refusing a picture that needs more than the `available` memory (-1: unknown). It names
/// each figure in a unit of its own, megabytes where they round to 999 of them at most and gigabytes from
/// 999.5 MB ("4.3 GB" and "24 MB"); figures of one unit to the decimal where the available reads as less
/// than the need ("576 MB" and "554 MB", "1.04 GB" and "1.01 GB"). A figure below a megabyte reads "less
/// than 1 MB", never "0 MB"; where both are, it names the need alone, and the available as less. Where
/// `available` is not less (its memory was asked for and could not be had though the figure would hold
/// it) or is unknown, it names no figure of what is available, only that the memory could not be had.
QString OverMemoryMessage(const QString &fileName, const PictureProbe &probe, qint64 available);

/// The message refusing a picture of `otherFormat` (as PictureProbe names it), which the program does not read.
QString OtherFormatMessage(const QString &fileName, const char *otherFormat);

/// The message refusing a picture of `unreadLayout` (as PictureProbe names it), a layout of a format the
/// program reads that it does not.
QString UnreadLayoutMessage(const QString &fileName, const char *unreadLayout);

/// What an open that asks nobody may take: the budget, or the `available` memory (-1: unknown) where
/// that is less.
qint64 QuietAllowedBytes(qint64 available = AvailableMemory());

/// The message of a quiet open (a batch run's item or a folder's sample) that passes over a picture
/// needing more than the budget, though the memory would hold it. It names the need and the budget to
/// one decimal, the first where the need reads as more ("4.3 GB" and "1.0 GB", "1.04 GB" and "1.00 GB"),
/// two at most: a need that reads as the budget even then is just over it.
QString OverBatchBudgetMessage(const QString &fileName, const PictureProbe &probe);

/// The quiet verdict of a folder sample or a batch item, given `available` bytes (-1: unknown): within
/// the budget it may decode.
OpenFailure QuietVerdict(const PictureProbe &probe, qint64 available = ProgramDecodeMemory().Room());
