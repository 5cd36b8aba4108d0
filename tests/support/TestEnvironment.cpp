/*
 * Gives a test process throwaway home and XDG folders through environment variables, and locates
 * the camera test data under a root fixed at compile time. One process-wide holder keeps the
 * temporary folder alive: PrepareTestEnvironment fills it and TestHome reads it.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Null until PrepareTestEnvironment runs; destroying the static at exit removes the folder.
std::unique_ptr<QTemporaryDir> &Home()
{
    static std::unique_ptr<QTemporaryDir> home;
    return home;
}

void Set(const char *name, const QString &value)
{
    qputenv(name, value.toLocal8Bit());
}

} // namespace

void PrepareTestEnvironment()
{
    auto &home = Home();
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quendrel-test-XXXXXX"));
    const QString root = home->path();
    for (const char *sub : {"home", "data", "config", "cache", "runtime"})
        QDir(root).mkpath(QLatin1String(sub));
    // The XDG specification requires mode 0700 here, whatever the umask gave mkpath.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Set("HOME", root + QStringLiteral("/home"));
    Set("XDG_DATA_HOME", root + QStringLiteral("/data"));
    Set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    Set("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    Set("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // A platform already chosen in the environment wins, so tests can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        Set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

QString TestHome()
{
    return Home() ? Home()->path() + QStringLiteral("/home") : QString();
}

QString TestDataPath(const QString &relative)
{
    return QStringLiteral(QUENDREL_TESTDATA) + u'/' + relative;
}

QString TestDataAbsence(std::span<const char *const> relative)
{
    for (const char *file : relative) {
        const QString path = TestDataPath(QLatin1String(file));
        // A folder of that name counts as absent too; an empty list gives an empty message.
        if (!QFileInfo(path).isFile())
            return QStringLiteral("The camera test data lacks %1 (the data lives outside the repository, in "
                                  "../shared/testdata beside the project; the README's section \"Camera test "
                                  "data\" lists its files and where each comes from)")
                .arg(path);
    }
    return QString();
}

QString TestDataAbsence(std::initializer_list<const char *> relative)
{
    // The span only borrows the list's array, which outlives this call.
    return TestDataAbsence(std::span(relative.begin(), relative.size()));
}
