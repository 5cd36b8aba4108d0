#include "RecycledPictureMemory.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kKeptBytesAtMost = std::size_t(1) << 30;
// A pair being replaced by the next pair, twice over: enough for two windows opening pairs at once.
constexpr std::size_t kKeptBlocksAtMost = 4;

struct Block
{
    void *address;
    std::size_t bytes;
    /// Of a block taken again for a picture: the bytes of its pages still in memory then, which the
    /// kernel goes on listing as file cache while the picture holds them.
    std::size_t listedAsCache = 0;
};

std::size_t PageSize()
{
    static const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t WholePages(std::size_t bytes)
{
    return (bytes + PageSize() - 1) / PageSize() * PageSize();
}

/// The bytes of the pages of [address, address + bytes) that are in memory: of a block marked free,
/// those the kernel has not taken back. All of them where the kernel does not tell.
std::size_t ResidentBytes(void *address, std::size_t bytes)
{
    try {
        std::vector<unsigned char> resident(bytes / PageSize());
        if (mincore(address, bytes, resident.data()) != 0)
            return bytes;
        return std::size_t(std::count_if(resident.begin(), resident.end(),
                                         [](unsigned char page) { return (page & 1) != 0; })) *
               PageSize();
    } catch (const std::bad_alloc &) {
        return bytes;
    }
}

class Recycler
{
public:
    static Recycler &Instance()
    {
        // Never destroyed: a picture that a global holds is released after every static destructor
        // has run, and still gives its block back here.
        static Recycler *const recycler = new Recycler;
        return *recycler;
    }

    /// Makes `block` a kept block of its size (a whole number of pages), or new memory.
    /// @throws std::bad_alloc when the system has no memory to give.
    void Take(Block &block)
    {
        {
            const std::lock_guard lock(mutex);
            // The block released last is the likeliest to still be in the caches.
            const auto found = std::find_if(kept.rbegin(), kept.rend(), [&block](const Block &keptBlock) {
                return keptBlock.bytes == block.bytes;
            });
            if (found != kept.rend()) {
                block.address = found->address;
                keptBytes -= block.bytes;
                kept.erase(std::next(found).base());
            }
        }
        if (block.address) {
            // The pages the kernel has not taken back stay on its file lists once written, though they
            // are the picture's now: the memory figure must not count them as cache it can drop.
            block.listedAsCache = ResidentBytes(block.address, block.bytes);
            heldAsCache += block.listedAsCache;
            return;
        }
        void *const address = mmap(nullptr, block.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED)
            throw std::bad_alloc();
        PreferHugePages(address, block.bytes);
        block.address = address;
    }

    void Give(Block block)
    {
        heldAsCache -= block.listedAsCache;
        block.listedAsCache = 0;
        std::vector<Block> surplus;
        if (block.bytes > kKeptBytesAtMost) {
            surplus.push_back(block);
        } else {
#ifdef MADV_FREE
            // The system may take the pages back whenever it runs short; until it does, the next picture
            // writes them without a single fault.
            madvise(block.address, block.bytes, MADV_FREE);
#endif
            const std::lock_guard lock(mutex);
            kept.push_back(block);
            keptBytes += block.bytes;
            while (kept.size() > kKeptBlocksAtMost || keptBytes > kKeptBytesAtMost) {
                surplus.push_back(kept.front());
                keptBytes -= kept.front().bytes;
                kept.erase(kept.begin());
            }
        }
        for (const Block &unused : surplus)
            munmap(unused.address, unused.bytes);
    }

    std::size_t KeptBytes()
    {
        const std::lock_guard lock(mutex);
        return keptBytes;
    }

    std::size_t HeldAsCache() const
    {
        return heldAsCache;
    }

    std::size_t GiveUp(std::size_t bytes)
    {
        std::vector<Block> givenUp;
        std::size_t given = 0;
        {
            const std::lock_guard lock(mutex);
            // The oldest first: the likeliest not to be asked for again.
            while (given < bytes && !kept.empty()) {
                givenUp.push_back(kept.front());
                given += kept.front().bytes;
                keptBytes -= kept.front().bytes;
                kept.erase(kept.begin());
            }
        }
        for (const Block &unused : givenUp)
            munmap(unused.address, unused.bytes);
        return given;
    }

    void ReleaseAll()
    {
        std::vector<Block> all;
        {
            const std::lock_guard lock(mutex);
            all.swap(kept);
            keptBytes = 0;
        }
        for (const Block &unused : all)
            munmap(unused.address, unused.bytes);
    }

private:
    Recycler() = default;

    std::mutex mutex;
    std::vector<Block> kept; ///< oldest first
    std::size_t keptBytes = 0;
    std::atomic<std::size_t> heldAsCache = 0;
};

void GiveBack(void *info)
{
    const Block *const block = static_cast<Block *>(info);
    Recycler::Instance().Give(*block);
    delete block;
}

} // namespace

Picture NewPictureInRecycledMemory(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return {};
    const std::size_t bytesPerLine = std::size_t(width) * sizeof(QRgb);
    // Made before the memory is taken, so that a failure to make it cannot lose the memory.
    auto owner = std::make_unique<Block>(Block{nullptr, WholePages(bytesPerLine * std::size_t(height))});
    Recycler::Instance().Take(*owner);
    Picture picture;
    try {
        picture = Picture(static_cast<uchar *>(owner->address), width, height, qsizetype(bytesPerLine),
                          QImage::Format_RGB32, GiveBack, owner.get());
        if (picture.isNull())
            throw std::bad_alloc();
    } catch (const std::bad_alloc &) {
        // Qt could not make its own part of the picture: the block goes back.
        GiveBack(owner.release());
        throw;
    }
    // The picture's now: its last copy gives the block back.
    owner.release();
    return picture;
}

std::size_t RecycledPictureBytes()
{
    return Recycler::Instance().KeptBytes();
}

void ReleaseRecycledPictureMemory()
{
    Recycler::Instance().ReleaseAll();
}

std::size_t GiveUpRecycledPictureMemory(std::size_t bytes)
{
    return Recycler::Instance().GiveUp(bytes);
}

std::size_t PictureBytesListedAsCache()
{
    return Recycler::Instance().HeldAsCache();
}

void PreferHugePages(const void *begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr quintptr kHugePage = quintptr(1) << 21;
    const auto start = quintptr(begin);
    const quintptr first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (start + quintptr(bytes)) & ~(kHugePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}
