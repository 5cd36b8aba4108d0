#pragma once

#include <QByteArrayView>

#include <functional>

/// Where an encoder hands a file's bytes, in order, as it makes them; false when they could not be taken
/// (the device refused them), which stops the encode.
using ByteSink = std::function<bool(QByteArrayView bytes)>;

/// Runs encode(0) .. encode(count - 1) on the calling thread and on up to `helpers` threads of the work
/// pool, and write(0) .. write(count - 1) in order on the calling thread, write(i) as soon as encode(i)
/// has ended and write(i - 1) with it. At most `window` bands are being encoded or waiting for their
/// write at once: encode(i) begins only after write(i - window), so that band i may keep what it makes
/// in the place band i - window has left, and what the bands hold stays bounded whatever their count.
///
/// Gives false, once the bands under way have ended, at the first encode or write that gives false; the
/// bands not begun then are left out. The first exception of an encode or a write is thrown here in the
/// same way. As with ShareOut, the caller takes bands as the helpers do, so it never waits for a helper
/// that has not started: called from a thread of a full pool, it runs them all itself.
bool StreamBands(int count, int helpers, int window, const std::function<bool(int index)> &encode,
                 const std::function<bool(int index)> &write);
