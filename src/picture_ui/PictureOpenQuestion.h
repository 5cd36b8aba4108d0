#pragma once

#include "picture/AlphaConversions.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <functional>

class QWidget;

/// @brief What a window makes of a picture the moment it is opened (its split into two views, a crop, a
///        zoom), run in the same work as the decode: a pass over the whole picture would freeze the
///        window on its thread much as the decode would. `run` reads only the opened picture and what it
///        captured, and leaves what it makes in a local of its caller's (MPO views: in the views).
///        `name` says which pass it is.
template <class Opened> struct PassAfterOpen
{
    const char *name = "";
    std::function<void(Opened &opened)> run;
};

/// A pass over a picture opened as the working kind; it never runs for one that did not decode.
using OpenedPass = PassAfterOpen<const Picture>;

/// A pass over both views of an MPO file; it runs only where both decoded.
using MpoPass = PassAfterOpen<Module1::MpoViews>;

/// @brief What an open does to a file and its picture: the size probes, the decodes, the conversion to
///        the working kind and the window's own pass after them. Each runs as window work, away from the
///        window's thread. The program keeps the plain steps; a test puts its own in place to see where
///        they run.
struct PictureOpenSteps
{
    std::function<PictureProbe(const QString &file)> probe = ProbePictureFile;
    std::function<DecodedPicture(const QString &file, qint64 allowedBytes)> decode = DecodePictureFile;
    std::function<Picture(const Picture &decoded)> toWorkingKind = Module1::ConvertPictureTo32Bit;
    std::function<Module1::MpoProbe(const QString &file)> probeMpo = Module1::ProbeMPOFile;
    std::function<Module1::MpoViews(const QString &file, qint64 allowedBytes)> openMpo = Module1::OpenMPOFile;
    /// Runs `pass`, the window's pass named `name`.
    std::function<void(const char *name, const std::function<void()> &pass)> afterOpen =
        [](const char *, const std::function<void()> &pass) { pass(); };
};

/// The steps every open goes through from now on; gives those it went through before.
PictureOpenSteps SetPictureOpenSteps(PictureOpenSteps steps);

/// Whether the picture `probe` describes may be decoded in an open the user asked for: within the
/// budget at once; over it only when the user answers Open to the question; beyond the memory
/// available, what the decodes in flight leave (see DecodeMemory), never, with a stop message saying why.
bool MayDecode(QWidget *parent, const QString &file, const PictureProbe &probe);

/// What every interactive open of a picture file goes through (Open dialogs, drops, the command
/// line): the size probe, the question where the picture is over the budget, then the decode, which
/// takes no more than its probe found by the header it reads itself. The decode's memory is
/// checked again after the question and held against other decodes' until it ends (see DecodeMemory):
/// where they left too little meanwhile, the picture is refused with the stop message of a picture
/// beyond the memory available. The probe and the decode run away from the window's thread
/// (WindowWork), which goes on painting; only the question is asked on it. A picture of a format the program does not
/// read, named by its signature, is refused with a stop message saying so; one the memory cannot hold while it decodes
/// (an allocation fails), with the stop message of a picture beyond the memory available. The failure is Declined when
/// the user was asked or told already.
DecodedPicture OpenPictureFile(QWidget *parent, const QString &file);

/// OpenPictureFile, the picture then converted to the working kind (Module1::ConvertPictureTo32Bit) in
/// the same work as its decode: a grey or paletted picture of many megapixels takes as long to convert
/// as to decode. A conversion the memory cannot hold is refused as a decode is. The window's `pass`,
/// where it gives one, follows in that work too.
DecodedPicture OpenWorkingPicture(QWidget *parent, const QString &file, const OpenedPass &pass = {});

/// A picture file of the program's own decoded and converted to the working kind as window work, without
/// a probe or a question: its size was the user's choice when it was written. The window's `pass`,
/// where it gives one, follows in that work.
DecodedPicture DecodeWorkingPicture(const QString &file, const OpenedPass &pass = {});

/// OpenPictureFile for an MPO file, both views together, the window's `pass` over them, where it gives
/// one, in the same work. Where the first picture's header holds no usable index, its probe searches the
/// whole file, which is why it runs as window work too. A file whose signature names a format the program does not
/// read (a WebP picture given as .mpo) is refused by name, as OpenPictureFile refuses it, and Declined;
/// views the memory cannot hold while they decode are refused as OpenPictureFile refuses such a picture.
Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file, const MpoPass &pass = {});

/// Tells the user why an MPO file gave no views: a file that is no MPO file by its stop message; one
/// whose views do not decode by "Error opening picture." where `sayWhenViewsFail` (a caller that says
/// it itself passes false); one the system cannot read (missing, a folder, closed to the user) by the
/// stop message naming the file and the reason; one that was declined or opened, not at all.
void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail);
