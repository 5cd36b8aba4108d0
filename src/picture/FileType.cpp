/*
 * Splits an extension list once, on construction; the dialog filter and the name test then both
 * read the resulting list.
 */
#include "FileType.h"

FileType::FileType(QString name, QString extensions) : myName(std::move(name)), myExtensionsText(std::move(extensions))
{
    for (const QString &entry : myExtensionsText.split(u';', Qt::SkipEmptyParts)) {
        const QString extension = entry.trimmed();
        if (!extension.isEmpty())
            myExtensions << extension;
    }
}

QString FileType::NameFilter() const
{
    QStringList patterns;
    for (const QString &extension : myExtensions) {
        patterns << u'*' + extension;
        // An extension without lower-case letters, such as ".PNG", is its own capital form and
        // gets one pattern.
        if (extension.toUpper() != extension)
            patterns << u'*' + extension.toUpper();
    }
    return myName + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

bool FileType::Matches(const QString &fileName) const
{
    // The size test refuses a name that is nothing but the extension, such as ".png".
    for (const QString &extension : myExtensions)
        if (fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size())
            return true;
    return false;
}
