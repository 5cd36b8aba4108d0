#pragma once

#include "app/PictureType.h"

#include <cstddef>

/// Makes a plain 32-bit picture whose every pixel the caller is about to write. Its memory is what a
/// released picture of the same size (in whole pages) left behind where there is such memory, else new
/// memory that is not touched until the caller writes it.
///
/// The decoder makes its pictures here. New memory from the system costs a page fault at the first
/// touch of every page: about a third of a 24-megapixel JPEG decode. Opening one file after another
/// (a user going through pairs, the batch windows) releases pictures of the size it makes next, so
/// their memory is kept for it. What is kept is bounded (four pictures, 1 GB in all) and marked free to
/// the system, which takes it back whenever it runs short.
///
/// Memory marked free sits on the kernel's lists of file cache, and the pages the kernel has not taken
/// back when a picture is made in them stay there while the picture holds them: see
/// PictureBytesListedAsCache.
///
/// Gives a nil picture when the sides are outside 1..kMaxPictureSide.
/// @throws std::bad_alloc when the memory cannot be had: the picture is one the memory cannot hold, which
///         the caller says as of any allocation that fails, never as a picture that does not decode.
/// @note Safe to call, and to release its pictures, from several threads at once.
Picture NewPictureInRecycledMemory(int width, int height);

/// The bytes of released pictures kept for the next ones (for tests).
std::size_t RecycledPictureBytes();

/// Gives every kept block back to the system (for tests).
void ReleaseRecycledPictureMemory();

/// Gives kept blocks back to the system, the oldest first, until `bytes` or all of them are given;
/// returns the bytes given. What is kept takes address space, which a limit on it only gets back so.
std::size_t GiveUpRecycledPictureMemory(std::size_t bytes);

/// The bytes of the pictures now held in kept memory whose pages the kernel still lists as file cache,
/// which it can drop, though the pictures are in them: a memory figure that counts that cache as room
/// takes these off it.
std::size_t PictureBytesListedAsCache();

/// Asks the system to back [begin, begin + bytes) with huge pages where it can. The first touch of a
/// new picture's memory is most of the cost of an operation that makes one: a 24-megapixel picture
/// takes some 23000 page faults in pages of 4 KB, under 50 in pages of 2 MB.
void PreferHugePages(const void *begin, std::size_t bytes);
