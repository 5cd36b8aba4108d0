#pragma once

#include "stereo_pair/frmDualImages.h"

#include <QCoreApplication>

/// Closes the window a test leaves open, dropping its unsaved result, and lets it go before the next
/// test.
inline void CloseDualImages()
{
    if (class frmDualImages *w = frmDualImagesIfOpen()) {
        w->isDirty = false;
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
