#include "PreferenceLocation.h"

#include "Exceptions.h"
#include "iniClass.h"
#include "modINICheck.h"

#include <QDir>
#include <QStandardPaths>

std::shared_ptr<iniClass> MakePreferenceFile()
{
    const QString folderName = QStringLiteral("TLXQuendrel");
    modINICheck::CheckINILocation(folderName);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        throw NilObjectException(
            UserMessage{QStringLiteral("Could not find the preference folder: the system names no data folder")});
    // A folder that cannot be made shows up at the first write, which then cannot create the file.
    const QString folder = dataFolder + u'/' + folderName;
    QDir().mkpath(folder);
    return std::make_shared<iniClass>(folder + QStringLiteral("/Quendrel.ini"));
}
