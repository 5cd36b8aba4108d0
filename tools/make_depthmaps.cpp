// Draws the sample depth maps that ship with Quendrel, each with a picture to convert with it
// (resources/samples/Depthmaps/*.png). The open dialog for depth maps starts in the copy of that folder
// beside the program.
//
// The PNG files are committed; run this again when the samples change, from the repository root:
//
//   QT_QPA_PLATFORM=offscreen build/make_depthmaps resources/samples/Depthmaps
//
// A depth map is grey, brighter nearer; its picture has the same shapes in colour, so that a conversion
// shows each shape standing out at its own depth. The surfaces are smooth and the pictures flat-coloured
// with light texture, which keeps the files small.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

QImage Blank(QColor fill)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

/// A grey depth map whose level at (x, y) is depth(x, y), 0 to 255.
QImage DepthFrom(const std::function<double(double x, double y)> &depth)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int level = std::clamp(int(std::lround(depth(x, y))), 0, 255);
            row[x] = qRgb(level, level, level);
        }
    }
    return image;
}

/// A sphere in front of a wall that leans back towards the top.
void Sphere(const QString &folder)
{
    const double cx = 320, cy = 250, r = 170;
    const QImage depth = DepthFrom([&](double x, double y) {
        const double wall = 40 + 60 * y / kHeight;
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= r * r)
            return wall;
        return std::max(wall, 110 + 145 * std::sqrt(1 - d2 / (r * r)));
    });
    QImage picture = Blank(QColor(0x3A, 0x5A, 0x8C));
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x5C, 0x7C, 0xAE), 2));
        for (int x = 0; x < kWidth; x += 40)
            g.drawLine(x, 0, x, kHeight);
        for (int y = 0; y < kHeight; y += 40)
            g.drawLine(0, y, kWidth, y);
        QRadialGradient shade(QPointF(cx - 60, cy - 70), r * 1.6);
        shade.setColorAt(0, QColor(0xFF, 0xE0, 0x8A));
        shade.setColorAt(1, QColor(0xC0, 0x50, 0x20));
        g.setPen(Qt::NoPen);
        g.setBrush(shade);
        g.drawEllipse(QPointF(cx, cy), r, r);
    }
    depth.save(folder + QStringLiteral("/Sphere Depthmap.png"));
    picture.save(folder + QStringLiteral("/Sphere Picture.png"));
}

/// Three terraces rising towards the viewer, each a flat step.
void Steps(const QString &folder)
{
    const QImage depth = DepthFrom([](double x, double) {
        const int step = std::min(3, int(x * 4 / kWidth));
        return 30.0 + step * 70.0;
    });
    QImage picture = Blank(QColor(0x2F, 0x6B, 0x3A));
    {
        QPainter g(&picture);
        const QColor colours[] = {QColor(0x2F, 0x6B, 0x3A), QColor(0x6B, 0x8E, 0x23), QColor(0xC8, 0xA0, 0x3C),
                                  QColor(0xD9, 0x6C, 0x2B)};
        for (int i = 0; i < 4; ++i) {
            g.fillRect(QRect(i * kWidth / 4, 0, kWidth / 4, kHeight), colours[i]);
            g.setPen(QPen(colours[i].lighter(140), 3));
            for (int y = 20; y < kHeight; y += 30)
                g.drawLine(i * kWidth / 4 + 12, y, (i + 1) * kWidth / 4 - 12, y + 10);
        }
    }
    depth.save(folder + QStringLiteral("/Steps Depthmap.png"));
    picture.save(folder + QStringLiteral("/Steps Picture.png"));
}

/// Rolling hills under a sky: the hills come nearer towards the bottom of the picture.
void Hills(const QString &folder)
{
    const auto ridge = [](double x, int layer) {
        return 200 + layer * 70 + 35 * std::sin(x / (70.0 + 25 * layer) + layer * 1.7);
    };
    const QImage depth = DepthFrom([&](double x, double y) {
        double level = 0; // the sky is furthest
        for (int layer = 0; layer < 3; ++layer)
            if (y >= ridge(x, layer))
                level = 90 + layer * 60 + 30 * (y - ridge(x, layer)) / kHeight;
        return level;
    });
    QImage picture = Blank(QColor(0x9C, 0xC8, 0xF0));
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, 260);
        sky.setColorAt(0, QColor(0x5A, 0x9A, 0xE0));
        sky.setColorAt(1, QColor(0xD8, 0xEC, 0xFA));
        g.fillRect(QRect(0, 0, kWidth, kHeight), sky);
        const QColor colours[] = {QColor(0x7A, 0x9E, 0x6A), QColor(0x4E, 0x8A, 0x3E), QColor(0x2E, 0x6A, 0x24)};
        for (int layer = 0; layer < 3; ++layer) {
            QPainterPath path(QPointF(0, kHeight));
            for (int x = 0; x <= kWidth; x += 4)
                path.lineTo(x, ridge(x, layer));
            path.lineTo(kWidth, kHeight);
            path.closeSubpath();
            g.setPen(Qt::NoPen);
            g.setBrush(colours[layer]);
            g.drawPath(path);
        }
    }
    depth.save(folder + QStringLiteral("/Hills Depthmap.png"));
    picture.save(folder + QStringLiteral("/Hills Picture.png"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_depthmaps <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        err << "cannot make " << folder << "\n";
        return 1;
    }
    Sphere(folder);
    Steps(folder);
    Hills(folder);
    return 0;
}
