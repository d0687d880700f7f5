// halvorin-images: draws the install window's backgrounds and the windows'
// icon for the resource collection.
//
//   halvorin-images <folder>
//
// writes into <folder> (created when missing):
//   bg_install.png, bg_installing.png, bg_install_finish.png
//       the install window's background, 1540 x 880 (the window's visible
//       770 x 440 area at twice its size), the same picture three times
//   big.ico
//       the windows' icon at 16, 32, 48, 64, 128 and 256 pixels, each a
//       32-bit image with alpha
//
// Nothing needs a display: everything is painted on images. Each file is
// replaced only once it was written whole. Exit status: 0 done, 1 failed
// (with a message on stderr), 2 bad usage.
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSaveFile>
#include <QString>
#include <QtMath>
#include <cstdio>
#include <vector>

namespace {

const QColor kAccent(0xD1, 0xFE, 0x1B);
const QColor kDark(0x21, 0x24, 0x29);
constexpr int kBackgroundWidth = 1540;
constexpr int kBackgroundHeight = 880;
// The central widget's corner radius (20 px) at twice its size.
constexpr qreal kBackgroundRadius = 40.0;
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

QColor WithAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// The product's mark: an open ring with a spark in its gap around a "play"
// triangle, centred on `centre`, `radius` its outer size.
void DrawEmblem(QPainter& painter, const QPointF& centre, qreal radius, const QColor& color) {
    painter.save();
    const qreal ringRadius = radius * 0.78;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, radius * 0.28, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(centre.x() - ringRadius, centre.y() - ringRadius, 2 * ringRadius,
                      2 * ringRadius);
    // Qt's angles are sixteenths of a degree, counter-clockwise from 3 o'clock:
    // the gap lies between 15 and 75 degrees.
    painter.drawArc(ring, 75 * 16, 300 * 16);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal spark = qDegreesToRadians(45.0);
    painter.drawEllipse(centre + QPointF(qCos(spark) * ringRadius, -qSin(spark) * ringRadius),
                        radius * 0.14, radius * 0.14);

    // One filled shape with rounded corners, so that a translucent colour
    // covers every pixel once.
    QPainterPath play;
    play.moveTo(centre + QPointF(-radius * 0.22, -radius * 0.36));
    play.lineTo(centre + QPointF(-radius * 0.22, radius * 0.36));
    play.lineTo(centre + QPointF(radius * 0.40, 0));
    play.closeSubpath();
    QPainterPathStroker rounding;
    rounding.setWidth(radius * 0.08);
    rounding.setJoinStyle(Qt::RoundJoin);
    painter.drawPath(play.united(rounding.createStroke(play)));
    painter.restore();
}

// The install window's background: dark, lit in accent from the upper right,
// darker towards the bottom where the page's controls sit, with rounded
// transparent corners.
QImage DrawBackground() {
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF area(image.rect());

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(area, kBackgroundRadius, kBackgroundRadius);
    painter.setClipPath(frame);

    QLinearGradient base(area.topLeft(), area.bottomRight());
    base.setColorAt(0.0, QColor(0x2C, 0x31, 0x39));
    base.setColorAt(0.55, QColor(0x1F, 0x22, 0x27));
    base.setColorAt(1.0, QColor(0x14, 0x16, 0x1A));
    painter.fillRect(area, base);

    QRadialGradient glow(QPointF(1260, 110), 720);
    glow.setColorAt(0.0, WithAlpha(kAccent, 64));
    glow.setColorAt(0.45, WithAlpha(kAccent, 16));
    glow.setColorAt(1.0, WithAlpha(kAccent, 0));
    painter.fillRect(area, glow);

    QRadialGradient light(QPointF(160, 780), 620);
    light.setColorAt(0.0, QColor(255, 255, 255, 14));
    light.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(area, light);

    // Bands leaning to the right across the upper right.
    struct Band {
        qreal left;
        qreal width;
        int alpha;
    };
    const Band bands[] = {{960, 26, 18}, {1170, 120, 14}, {1335, 54, 26}, {1450, 210, 11}};
    constexpr qreal kLean = 520;
    painter.setPen(Qt::NoPen);
    for (const Band& band : bands) {
        const QPolygonF shape({QPointF(band.left, 0), QPointF(band.left + band.width, 0),
                               QPointF(band.left + band.width - kLean, kBackgroundHeight),
                               QPointF(band.left - kLean, kBackgroundHeight)});
        painter.setBrush(WithAlpha(kAccent, band.alpha));
        painter.drawPolygon(shape);
    }
    // A bright edge on the narrow band, clear of the mark.
    painter.setPen(QPen(WithAlpha(kAccent, 120), 3));
    painter.drawLine(QPointF(986, 0), QPointF(986 - kLean, kBackgroundHeight));

    // A dot grid that fades in towards the right.
    painter.setPen(Qt::NoPen);
    for (int y = 40; y < kBackgroundHeight; y += 40) {
        for (int x = 40; x < kBackgroundWidth; x += 40) {
            const qreal share = static_cast<qreal>(x) / kBackgroundWidth;
            painter.setBrush(QColor(255, 255, 255, qRound(26 * share * share)));
            painter.drawEllipse(QPointF(x, y), 2.0, 2.0);
        }
    }

    DrawEmblem(painter, QPointF(1250, 250), 150, WithAlpha(kAccent, 34));

    QLinearGradient shade(QPointF(0, 500), QPointF(0, kBackgroundHeight));
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 110));
    painter.fillRect(area, shade);

    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 2));
    painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), kBackgroundRadius - 1,
                            kBackgroundRadius - 1);
    return image;
}

// The icon at one size: the mark in accent on a dark rounded square.
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);

    const QRectF tile(8, 8, 240, 240);
    QLinearGradient base(tile.topLeft(), tile.bottomRight());
    base.setColorAt(0.0, QColor(0x30, 0x35, 0x3D));
    base.setColorAt(1.0, kDark.darker(130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(base);
    painter.drawRoundedRect(tile, 56, 56);

    DrawEmblem(painter, tile.center(), 92, kAccent);
    return image;
}

// One icon image as an ICO entry: a BITMAPINFOHEADER with twice the height
// (colour rows, then the mask rows), 32-bit BGRA rows bottom-up, and the
// 1-bit AND mask (set where the pixel is fully transparent), rows padded to
// 4 bytes.
QByteArray IconBitmap(const QImage& icon) {
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = ((width + 31) / 32) * 4;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(width) << qint32(2 * height) << quint16(1) << quint16(32)
        << quint32(0)  // BI_RGB
        << quint32(width * height * 4 + maskStride * height) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out << quint32(line[x]);  // 0xAARRGGBB, little-endian: B, G, R, A
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) == 0) {
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.writeRawData(row.constData(), row.size());
    }
    return bytes;
}

// An ICO file: the directory (ICONDIR and one ICONDIRENTRY per image), then
// the images in the same order.
QByteArray IconFile(const std::vector<QImage>& icons) {
    std::vector<QByteArray> bitmaps;
    for (const QImage& icon : icons) {
        bitmaps.push_back(IconBitmap(icon));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(icons.size());
    quint32 offset = 6 + 16 * static_cast<quint32>(icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        // A side of 256 is written as 0.
        out << quint8(icons[i].width() & 0xFF) << quint8(icons[i].height() & 0xFF) << quint8(0)
            << quint8(0) << quint16(1) << quint16(32) << quint32(bitmaps[i].size())
            << quint32(offset);
        offset += static_cast<quint32>(bitmaps[i].size());
    }
    for (const QByteArray& bitmap : bitmaps) {
        out.writeRawData(bitmap.constData(), bitmap.size());
    }
    return bytes;
}

bool Fail(const QString& message) {
    std::fprintf(stderr, "halvorin-images: %s\n", message.toLocal8Bit().constData());
    return false;
}

// Writes `bytes` to `path`, replacing the file only when all of it was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return true;
}

bool WritePng(const QString& path, const QImage& image) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: halvorin-images <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        Fail(QStringLiteral("cannot create the folder %1").arg(folder.path()));
        return 1;
    }

    const QImage background = DrawBackground();
    for (const char* name : {"bg_install.png", "bg_installing.png", "bg_install_finish.png"}) {
        if (!WritePng(folder.filePath(QString::fromLatin1(name)), background)) {
            return 1;
        }
    }

    std::vector<QImage> icons;
    for (int size : kIconSizes) {
        icons.push_back(DrawIcon(size));
    }
    if (!WriteFile(folder.filePath(QStringLiteral("big.ico")), IconFile(icons))) {
        return 1;
    }
    return 0;
}
