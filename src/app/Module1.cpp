#include "Module1.h"

#include "Exceptions.h"
#include "UiServices.h"
#include "iniClass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

// The resources live in a static library: they must be registered before the first lookup. Qt's
// registration macro must not stand inside a namespace.
static void RegisterHelpResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace Module1 {

QString gFolderItem;
Picture pFullScreen;
Picture pConvertError;
std::shared_ptr<iniClass> myINI;
std::shared_ptr<PrinterSetup> myPrinterSetup;
int LastMainFormTab = 0;
bool MainFormIsOpen = false;
bool gAppIsQuitting = false;

void ResetGlobals()
{
    gFolderItem.clear();
    pFullScreen = {};
    pConvertError = {};
    myINI.reset();
    myPrinterSetup.reset();
    LastMainFormTab = 0;
    MainFormIsOpen = false;
    gAppIsQuitting = false;
}

void ShowMessageBox(const QString &message, int icon)
{
    Ui().messageBox(message, icon);
}

void Click2LoadSplash(QPainter *g, int width, int height, bool showText)
{
    if (!g)
        throw NilObjectException(QStringLiteral("No surface to paint the empty area on."));
    g->fillRect(0, 0, width, height, QColor(0xFF, 0xFF, 0xFF));
    g->setPen(QColor(0, 0, 0));
    g->setBrush(Qt::NoBrush);
    // A one-pixel frame drawn inside the area, as a framed rectangle of that size covers it.
    g->drawRect(0, 0, width - 1, height - 1);
    if (!showText)
        return;
    const QString text = QStringLiteral("Click to load image.");
    const QFontMetrics metrics(g->font());
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text).height();
    const int x = static_cast<int>((width - w) / 2.0);
    const int y = static_cast<int>((height - h) / 2.0);
    g->drawText(x, y + metrics.ascent(), text);
}

QString GetFileName(const QString &file)
{
    if (file.isEmpty())
        return QStringLiteral("FileName");
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString AppPath()
{
    return QCoreApplication::applicationDirPath();
}

// The installed folder is looked for first: an earlier install put the help folder beside the program,
// and one left there must not hide the pages installed since.
QString DataFolderFor(const QString &appFolder)
{
    const QString installed = QDir::cleanPath(appFolder + QStringLiteral("/../share/quendrel"));
    return QFileInfo(installed).isDir() ? installed : appFolder;
}

QString DataPath()
{
    return DataFolderFor(AppPath());
}

// Linux file systems tell "Index.html" from "index.html"; a page is found whatever its letter case.
QString FindHelpPage(const QString &folderPath, const QString &page)
{
    const QDir folder(folderPath);
    if (!folder.exists())
        return {};
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry == page)
            return folder.filePath(entry);
    for (const QString &entry : entries)
        if (entry.compare(page, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

namespace {

// The fallback page comes from the resources; the browser needs a real file, kept for the whole run.
QString FallbackPage()
{
    RegisterHelpResources();
    static QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString target = folder.filePath(QStringLiteral("index.html"));
    if (QFileInfo::exists(target))
        return target;
    if (!QFile::copy(QStringLiteral(":/help/index.html"), target))
        return {};
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

} // namespace

void OpenThisHelpFile(const QString &page)
{
    QString path = FindHelpPage(DataPath() + QStringLiteral("/help"), page);
    if (path.isEmpty())
        path = FallbackPage();
    if (path.isEmpty()) {
        ShowMessageBox(QStringLiteral("Unable to find help files."), 2);
        return;
    }
    // Qt only logs it when no program opens web pages here (no xdg-open, no desktop): the user is told.
    if (!Ui().openUrl(QUrl::fromLocalFile(path)))
        ShowMessageBox(
            FileFailure(u"open the help page", path, QStringLiteral("the system has no program set to show it")).text +
                u'.',
            2);
}

void DoEvents(int milliseconds)
{
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
}

} // namespace Module1
