#pragma once

#include <QApplication>
#include <QString>

/// @brief The one application object: start-up, documents from the operating system, the error
///        guard around every event, and the quit protocol.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int &argc, char **argv);

    /// The start-up sequence, run once the event loop is going: preferences, page setup and
    /// placeholder, then the launcher, and a word about a preference file that cannot be read.
    void Open();
    /// A file handed over by the operating system (a path from the command line).
    void OpenDocument(const QString &path);

    void SetupINI();
    void Initialize();
    /// Tells the user, with the caution icon, when the preference file exists but cannot be read; the
    /// run then keeps its preferences in memory and leaves the file as it is.
    void ReportUnreadablePreferences();

    /// No exception may cross the event loop: one that nothing caught ends its handler and is shown
    /// in the error report, and the program goes on.
    bool notify(QObject *receiver, QEvent *event) override;

    /// Asks every open work window to close, then the launcher, and ends the program; stops at the
    /// first window that refuses (its "Cancel") and gives false. Asked while a window's work runs, it
    /// gives false and does all this once the work has ended.
    static bool Quit();

    static const QString ShortVersion;
    static const QString LongVersion;
};

/// The running application object.
class App *App();
