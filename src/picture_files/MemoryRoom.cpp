#include "MemoryRoom.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace {

/// A figure of a kernel text, which may end in a new line; -1 where the text holds none.
qint64 Figure(QByteArrayView text)
{
    bool ok = false;
    const qint64 figure = text.trimmed().toLongLong(&ok);
    return ok && figure >= 0 ? figure : -1;
}

/// The figure of `key` in a table of "key value" lines, such as memory.stat; -1 where it has none.
qint64 TableFigure(QByteArrayView table, QByteArrayView key)
{
    for (const QByteArray &line : table.toByteArray().split('\n')) {
        if (line.size() > key.size() && line.startsWith(key) && line[key.size()] == ' ')
            return Figure(line.sliced(key.size() + 1));
    }
    return -1;
}

/// Whether the comma-parted `commaList` holds `item`.
bool Lists(const QByteArray &commaList, QByteArrayView item)
{
    return commaList.split(',').contains(item);
}

/// A path as mountinfo writes it, with its octal escapes (\040 for a space) undone.
QByteArray Unescaped(const QByteArray &field)
{
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            path += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

/// @brief A hierarchy of cgroups whose memory limit may hold the process.
struct Hierarchy
{
    bool version2;
    QByteArray path; ///< the process's cgroup in it, from the hierarchy's root
};

QList<Hierarchy> MemoryHierarchies(QByteArrayView cgroup)
{
    QList<Hierarchy> hierarchies;
    for (const QByteArray &line : cgroup.toByteArray().split('\n')) {
        const qsizetype controllersAt = line.indexOf(':') + 1;
        const qsizetype pathAt = controllersAt > 0 ? line.indexOf(':', controllersAt) + 1 : 0;
        if (pathAt == 0)
            continue;
        const QByteArray controllers = line.sliced(controllersAt, pathAt - 1 - controllersAt);
        const QByteArray path = line.sliced(pathAt);
        if (!path.startsWith('/'))
            continue;
        if (line.startsWith("0::"))
            hierarchies.append({true, path});
        else if (Lists(controllers, "memory"))
            hierarchies.append({false, path});
    }
    return hierarchies;
}

/// The folders of `hierarchy`'s cgroups as mountinfo's `mount` line shows them, the process's own first
/// and then each above it up to the mount's root; none where the mount is not of that hierarchy or does
/// not show the process's cgroup.
QList<QByteArray> FoldersIn(const Hierarchy &hierarchy, const QByteArray &mount)
{
    const QList<QByteArray> fields = mount.split(' ');
    const qsizetype separator = fields.indexOf("-");
    if (separator < 5 || separator + 3 >= fields.size())
        return {};
    const QByteArray &type = fields[separator + 1];
    if (hierarchy.version2 ? type != "cgroup2" : (type != "cgroup" || !Lists(fields[separator + 3], "memory")))
        return {};
    const QByteArray root = Unescaped(fields[3]);
    QByteArray relative;
    if (root == "/")
        relative = hierarchy.path;
    else if (hierarchy.path == root || hierarchy.path.startsWith(root + '/'))
        relative = hierarchy.path.sliced(root.size());
    else
        return {};
    if (relative == "/")
        relative.clear();
    const QByteArray mountPoint = Unescaped(fields[4]);
    QList<QByteArray> folders{mountPoint + relative};
    while (!relative.isEmpty()) {
        relative.truncate(relative.lastIndexOf('/'));
        folders.append(mountPoint + relative);
    }
    return folders;
}

} // namespace

qint64 KilobyteFigure(QByteArrayView table, QByteArrayView key)
{
    for (const QByteArray &line : table.toByteArray().split('\n')) {
        if (!line.startsWith(key) || line.size() == key.size() || line[key.size()] != ':')
            continue;
        const QByteArray value = line.sliced(key.size() + 1).trimmed();
        const qsizetype unitAt = value.indexOf(' ');
        const qint64 kilobytes = Figure(unitAt < 0 ? value : value.first(unitAt));
        return kilobytes >= 0 && kilobytes <= std::numeric_limits<qint64>::max() / 1024 ? kilobytes * 1024 : -1;
    }
    return -1;
}

qint64 AddressSpaceRoom(qint64 limit, qint64 mapped)
{
    if (limit < 0)
        return -1;
    return mapped < 0 ? limit : std::max<qint64>(limit - mapped, 0);
}

QList<CgroupMemoryFiles> CgroupMemoryFilesOf(QByteArrayView cgroup, QByteArrayView mountinfo)
{
    const QList<QByteArray> mounts = mountinfo.toByteArray().split('\n');
    QList<CgroupMemoryFiles> files;
    for (const Hierarchy &hierarchy : MemoryHierarchies(cgroup)) {
        for (const QByteArray &mount : mounts) {
            const QList<QByteArray> folders = FoldersIn(hierarchy, mount);
            for (const QByteArray &folder : folders) {
                const QString path = QFile::decodeName(folder);
                if (hierarchy.version2)
                    files.append({CgroupVersion::Two, path + QStringLiteral("/memory.max"),
                                  path + QStringLiteral("/memory.high"), path + QStringLiteral("/memory.current"),
                                  path + QStringLiteral("/memory.stat")});
                else
                    files.append({CgroupVersion::One,
                                  path + QStringLiteral("/memory.limit_in_bytes"),
                                  {},
                                  path + QStringLiteral("/memory.usage_in_bytes"),
                                  path + QStringLiteral("/memory.stat")});
            }
            if (!folders.isEmpty())
                break;
        }
    }
    return files;
}

qint64 CgroupRoom(const QList<CgroupMemoryTexts> &texts, qint64 heldAsCache)
{
    // No limit is what version 2 writes as "max" and version 1 as the largest multiple of a page in a
    // signed 64-bit count: anything from 4 EB up is none.
    constexpr qint64 kBeyondAnyMachine = qint64(1) << 62;
    const auto limitOf = [](qint64 figure) { return figure < kBeyondAnyMachine ? figure : -1; };
    qint64 least = -1;
    for (const CgroupMemoryTexts &text : texts) {
        const bool version2 = text.version == CgroupVersion::Two;
        const qint64 limit = LeastKnown(
            {limitOf(Figure(text.limit)),
             version2 ? limitOf(Figure(text.high)) : limitOf(TableFigure(text.stat, "hierarchical_memory_limit"))});
        if (limit < 0)
            continue;
        const qint64 usage = Figure(text.usage);
        if (usage < 0) {
            least = LeastKnown({least, limit});
            continue;
        }
        // Version 1's own lines leave out the cgroups below, whose memory its usage counts. Each list is
        // held to what the usage leaves, so that lines read a moment apart cannot add up past it.
        const QByteArrayView inactiveFile = version2 ? "inactive_file" : "total_inactive_file";
        const QByteArrayView activeFile = version2 ? "active_file" : "total_active_file";
        qint64 cache = std::clamp<qint64>(TableFigure(text.stat, inactiveFile), 0, usage);
        cache += std::clamp<qint64>(TableFigure(text.stat, activeFile), 0, usage - cache);
        cache = std::max<qint64>(cache - std::max<qint64>(heldAsCache, 0), 0);
        least = LeastKnown({least, std::max<qint64>(limit - (usage - cache), 0)});
    }
    return least;
}

qint64 LeastKnown(std::initializer_list<qint64> figures)
{
    qint64 least = -1;
    for (const qint64 figure : figures) {
        if (figure >= 0 && (least < 0 || figure < least))
            least = figure;
    }
    return least;
}
