#pragma once

#include <QString>
#include <QStringList>

/// @brief A named picture file type with its extensions, as the open and save dialogs offer it.
class FileType
{
public:
    /// `extensions` is the stored list text: entries separated by ";", each with its leading ".",
    /// blanks around an entry allowed (".bmp; .jpeg" and ".jpeg;.jpg" are both lists of two).
    FileType(QString name, QString extensions);

    const QString &name() const { return myName; }
    /// The list text exactly as it was given.
    const QString &extensionsText() const { return myExtensionsText; }
    /// The extensions without blanks, each with its ".", in list order.
    const QStringList &extensions() const { return myExtensions; }

    /// The Qt name filter of this type, "PNG (*.png *.PNG)". Each extension is also given in capitals:
    /// Linux dialogs match name filters by letter case, and cameras name their files "DSCF0001.MPO".
    QString NameFilter() const;

    /// True when `fileName` ends in one of the extensions, whatever the letter case.
    bool Matches(const QString &fileName) const;

private:
    QString myName;
    QString myExtensionsText;
    QStringList myExtensions;
};
