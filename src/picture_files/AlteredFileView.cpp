#include "AlteredFileView.h"

#include <algorithm>

AlteredFileView::AlteredFileView(QIODevice &file) : myFile(file), myOrigin(file.pos())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 AlteredFileView::size() const
{
    return std::max<qint64>(myFile.size() - myOrigin, 0);
}

qint64 AlteredFileView::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    if (!myFile.seek(myOrigin + at))
        return -1;
    const qint64 read = myFile.read(data, maxSize);
    if (read > 0)
        Alter(data, at, read);
    return read;
}

qint64 AlteredFileView::writeData(const char *, qint64)
{
    return -1;
}
