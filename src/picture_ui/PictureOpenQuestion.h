#pragma once

#include "picture/AlphaConversions.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFileIO.h"

#include <functional>

class QWidget;

/// @brief What an open does to a file and its picture: the size probes, the decodes and the conversion
///        to the working kind. Each runs as window work, away from the window's thread. The program keeps
///        the plain steps; a test puts its own in place to see where they run.
struct PictureOpenSteps
{
    std::function<PictureProbe(const QString &file)> probe = ProbePictureFile;
    std::function<DecodedPicture(const QString &file)> decode = DecodePictureFile;
    std::function<Picture(const Picture &decoded)> toWorkingKind = Module1::ConvertPictureTo32Bit;
    std::function<Module1::MpoProbe(const QString &file)> probeMpo = Module1::ProbeMPOFile;
    std::function<Module1::MpoViews(const QString &file, qint64 allowedBytes)> openMpo = Module1::OpenMPOFile;
};

/// The steps every open goes through from now on; gives those it went through before.
PictureOpenSteps SetPictureOpenSteps(PictureOpenSteps steps);

/// Whether the picture `probe` describes may be decoded in an open the user asked for: within the
/// budget at once; over it only when the user answers Open to the question; beyond the memory
/// available never, with a stop message saying why.
bool MayDecode(QWidget *parent, const QString &file, const PictureProbe &probe);

/// What every interactive open of a picture file goes through (Open dialogs, drops, the command
/// line): the size probe, the question where the picture is over the budget, then the decode. The
/// probe and the decode run away from the window's thread (WindowWork), which goes on painting; only
/// the question is asked on it. The failure is Declined when the user was asked or told already.
DecodedPicture OpenPictureFile(QWidget *parent, const QString &file);

/// OpenPictureFile, the picture then converted to the working kind (Module1::ConvertPictureTo32Bit) in
/// the same work as its decode: a grey or paletted picture of many megapixels takes as long to convert
/// as to decode.
DecodedPicture OpenWorkingPicture(QWidget *parent, const QString &file);

/// A picture file of the program's own decoded and converted to the working kind as window work, without
/// a probe or a question: its size was the user's choice when it was written.
DecodedPicture DecodeWorkingPicture(const QString &file);

/// OpenPictureFile for an MPO file, both views together. Where the file's first bytes hold no index,
/// its probe reads the whole file, which is why it runs as window work too.
Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file);

/// Tells the user why an MPO file gave no views: a file that is no MPO file by its stop message; one
/// whose views do not decode by "Error opening picture." where `sayWhenViewsFail` (a caller that says
/// it itself passes false); one that cannot be read, was declined or opened, not at all.
void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail);
