#include "TiffReadWatch.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

/// The read being watched on this thread: libtiff reads a file on the thread that asked for it.
thread_local TiffReadWatch *watched = nullptr;

/// What libtiff and the JPEG library inside it say where the data a picture needs is not in the file,
/// or not all of it: a tag or strip that lies past the end, compressed data that ends before the
/// strip's or tile's last row.
// clang-format off
constexpr const char *kMissingData[] = {
    "IO error during reading of",              // a tag's values lie past the end
    "Read error",                              // a strip or tile lies past the end
    "Seek error",                              // likewise, from further beyond it
    "Not enough data",                         // compressed data ends before the last row
    "not terminated with EOI code",            // LZW data ends before its end code
    "Premature end of JPEG file",              // JPEG data ends early
    "premature end of data segment",           // JPEG data of a scan ends early
};
// clang-format on

bool SaysDataIsMissing(const char *message)
{
    for (const char *words : kMissingData)
        if (std::strstr(message, words))
            return true;
    return false;
}

} // namespace

struct TiffMessages
{
    /// libtiff's warning and error handler alike: the client data is the device Qt's reader opened the
    /// file with, and a message about any other device belongs to no watched read.
    static void OnMessage(thandle_t device, const char *, const char *format, va_list arguments)
    {
        TiffReadWatch *watch = watched;
        if (!watch || device != static_cast<const void *>(&watch->myDevice))
            return;
        char message[512];
        std::vsnprintf(message, sizeof message, format, arguments);
        if (SaysDataIsMissing(message))
            watch->myDataWentMissing = true;
    }
};

void InstallTiffMessageHandler()
{
    // libtiff's own handlers, which print to the standard error, stay: these come besides them.
    TIFFSetWarningHandlerExt(TiffMessages::OnMessage);
    TIFFSetErrorHandlerExt(TiffMessages::OnMessage);
}

TiffReadWatch::TiffReadWatch(const QIODevice &device) : myDevice(device), myOuter(std::exchange(watched, this)) {}

TiffReadWatch::~TiffReadWatch()
{
    watched = myOuter;
}
