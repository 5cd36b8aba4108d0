/*
 * Makes the seeded random-dot picture and derives the samples folder and the save name, with no
 * state shared between the functions.
 */
#include "DepthmapSources.h"

#include "app/Module1.h"

#include <QDir>

#include <random>

Picture RandomDotPicture(quint32 seed)
{
    Picture picture = NewPicture(kRandomPictureWidth, kRandomPictureHeight);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> die(1, 6);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < kRandomPictureHeight; ++y) {
        // Writing through QRgb relies on the new picture having 32 bits per pixel.
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < kRandomPictureWidth; ++x) {
            // A level is drawn only for a dot, so changing the order or number of draws changes
            // the picture a seed gives.
            if (die(random) <= 3) {
                const int g = level(random);
                row[x] = qRgb(g, g, g);
            }
        }
    }
    return picture;
}

QString DepthmapSamplesFolder(const QString &dataFolder)
{
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("Samples/Depthmaps"));
    return QDir(folder).exists() ? folder : QString();
}

QString AnaglyphNameFor(const QString &file)
{
    return Module1::GetFileName(file) + QStringLiteral(" Anaglyph");
}
