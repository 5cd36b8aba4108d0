#pragma once

class QThreadPool;

/// The pool the program's own long work runs on: decodes, pixel loops, encodes, batch passes. It has one
/// thread less than the machine has cores (and at least one), so that the windows' thread keeps a core.
/// @note Qt's global pool is left to Qt itself: its painter scales and converts large images in tasks
///       there and waits for them, and queued behind a save's bands a repaint would wait for the save.
QThreadPool &WorkPool();
