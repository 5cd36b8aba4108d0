#pragma once

#include "picture/OpenMPOFile.h"
#include "picture/PictureFileIO.h"

class QWidget;

/// Whether the picture `probe` describes may be decoded in an open the user asked for: within the
/// budget at once; over it only when the user answers Open to the question; beyond the memory
/// available never, with a stop message saying why.
bool MayDecode(QWidget *parent, const QString &file, const PictureProbe &probe);

/// What every interactive open of a picture file goes through (Open dialogs, drops, the command
/// line): the size probe, the question where the picture is over the budget, then the decode, which
/// runs away from the window's thread (WindowWork). The failure is Declined when the user was asked or
/// told already.
DecodedPicture OpenPictureFile(QWidget *parent, const QString &file);

/// OpenPictureFile for an MPO file, both views together.
Module1::MpoViews OpenMPOFileAsked(QWidget *parent, const QString &file);

/// Tells the user why an MPO file gave no views: a file that is no MPO file by its stop message; one
/// whose views do not decode by "Error opening picture." where `sayWhenViewsFail` (a caller that says
/// it itself passes false); one that cannot be read, was declined or opened, not at all.
void TellMpoFailure(const QString &file, const Module1::MpoViews &views, bool sayWhenViewsFail);
