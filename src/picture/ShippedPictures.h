#pragma once

#include "Picture.h"

#include <QCursor>

#include <optional>

/// @brief The pictures that ship inside the program, each read through an accessor of its own name,
///        loaded at first use and kept for the run. A name that gives no picture is asked for again.
Picture pSingleImage();
Picture pDualImage();
Picture pSingleDepthmap();
Picture pHolmesImage();
Picture pSingleSequencial();
Picture pDualSequencial();
Picture pSequencialDepthmap();
Picture MainSplash2();
Picture TLXLogo2x1();
Picture pConvertErrorOrig();
Picture RectPict();
Picture LassoPict();
Picture LineToolPict();
Picture LineToolDownPict();
Picture pSizeWarning();
Picture pConverting();
Picture HolmesCardMask();
Picture LowRes24();
Picture pRedX();
Picture pGreenCheck();

/// The crop dialog's and the single-image view's cursor: none of our own, so the standard arrow.
std::optional<QCursor> Crosshair1();

/// Loads the shipped picture `name` (nil when there is none); what every accessor calls.
Picture OpenFromApp(const QString &name);

/// The conversion-error placeholder: a 32-bit copy of pConvertErrorOrig seen through itself as a mask,
/// so that drawn over another picture its white parts are transparent and its black parts opaque.
Picture MakeConvertErrorPicture();

namespace Module1 {

/// The conversion-error placeholder, made at first use into Module1::pConvertError (a copy may be
/// painted on; the shared one never is).
const Picture &ConvertErrorPicture();

} // namespace Module1
