#pragma once

#include "BatchFolder.h"
#include "BatchOutputName.h"
#include "picture/Picture.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class BatchHost;

/// The key under which a file of `folder` is compared with the run's source items: the folder's
/// canonical path (its cleaned path when it has none) and the name.
QString BatchFileKey(const QString &folder, const QString &name);

/// @brief Writes the outputs of one batch run into its destination, never over one of its source items.
/// @note A refused or failed write is told to the user through the host with one stop message naming the
///       file and, when the system refused it, the system's reason; the run then stops.
class BatchOutputWriter
{
public:
    BatchOutputWriter(const QString &destination, BatchNaming naming);

    /// Counts the items of `folder` as the run's sources.
    void AddSources(const QString &folder, const QList<BatchFolderItem> &items);

    /// Writes `image` as the next output, named by the counter or after `sourceName`; the counter moves on
    /// only when the file was written. False (after the stop message) when the run must stop. The file is
    /// encoded and written on the thread pool while `host` awaits it, so that its window stays live.
    bool Write(const Picture &image, const QString &sourceName, BatchHost &host);

    /// Full paths, in the order written.
    const QStringList &Written() const { return myWritten; }

private:
    QString myDestination;
    BatchNaming myNaming;
    QSet<QString> mySources;
    BatchNameRegister myNames;
    QStringList myWritten;
    int myCounter = 1;
};
