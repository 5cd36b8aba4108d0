#pragma once

#include "PictureType.h"

#include <QString>

#include <memory>

class QPainter;
class iniClass;
class PrinterSetup;

/// @brief The program-wide state and the small routines every window uses.
/// @note Only what is program-wide lives here; a dialog takes its input as arguments and gives its
///       answer as a return value.
namespace Module1 {

/// A document handed from the application object to the stereo-pair window (a path; empty is nil).
extern QString gFolderItem;
extern Picture pFullScreen;

// Made once at start-up.
extern Picture pConvertError;
extern std::shared_ptr<iniClass> myINI;
extern std::shared_ptr<PrinterSetup> myPrinterSetup;

// Flags that tie the launcher and the work windows together.
extern int LastMainFormTab;
extern bool MainFormIsOpen;
extern bool gAppIsQuitting;

/// Sets every global back to its start value (start-up does it once; tests between cases).
void ResetGlobals();

/// The one-button message box that carries the program's user messages (icon 0 note, 2 stop).
void ShowMessageBox(const QString &message, int icon);

/// How an empty picture area paints itself: white, a black frame, optionally "Click to load image.".
void Click2LoadSplash(QPainter *g, int width, int height, bool showText);

/// A file name up to its first ".", the stem of default save names; "FileName" for no file.
QString GetFileName(const QString &file);

/// The folder that holds the application.
QString AppPath();

/// The folder that holds the program's help folder and its sample data, for a program in `appFolder`:
/// `share/quendrel` beside that folder when it exists (the program installed in `<prefix>/bin`),
/// otherwise `appFolder` itself (the program run from its build folder, which gets copies of both).
QString DataFolderFor(const QString &appFolder);

/// DataFolderFor the folder that holds the application.
QString DataPath();

/// The file for help page `page` in `folder`, matched exactly first, then regardless of letter case;
/// empty when there is none.
QString FindHelpPage(const QString &folder, const QString &page);

/// Opens a help page in the default browser, from the help folder in DataPath().
void OpenThisHelpFile(const QString &page);

/// Lets pending events run for at most `milliseconds` (a negative value: only what is pending now).
void DoEvents(int milliseconds);

} // namespace Module1
