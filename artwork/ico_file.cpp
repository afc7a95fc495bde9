#include "artwork/ico_file.h"

#include <QBuffer>
#include <QtEndian>
#include <cstdint>

namespace {

constexpr int DirectorySize = 6;
constexpr int EntrySize = 16;
constexpr int BitmapHeaderSize = 40;
constexpr int LargestBitmap = 255;

void AppendWord(QByteArray& out, std::uint16_t value) {
    const std::uint16_t little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void AppendLong(QByteArray& out, std::uint32_t value) {
    const std::uint32_t little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray EncodePng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A bitmap as icon files hold it: a header whose height counts the color rows and the mask
// rows together, the colors bottom row first as blue, green, red, alpha, then the mask, one
// bit a pixel (set where the pixel is transparent) in rows padded to four bytes.
QByteArray EncodeBitmap(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = (width + 31) / 32 * 4;
    QByteArray out;
    AppendLong(out, BitmapHeaderSize);
    AppendLong(out, width);
    AppendLong(out, 2 * height);
    AppendWord(out, 1);   // planes
    AppendWord(out, 32);  // bits a pixel
    AppendLong(out, 0);   // no compression
    AppendLong(out, (width * 4 + maskStride) * height);
    for (int unused = 0; unused < 4; ++unused) {
        AppendLong(out, 0);  // resolution and palette: not used
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.append(char(qBlue(pixel)));
            out.append(char(qGreen(pixel)));
            out.append(char(qRed(pixel)));
            out.append(char(qAlpha(pixel)));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(image.pixel(x, y)) < 128) {
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

}  // namespace

QByteArray EncodeIcoFile(const QList<QImage>& images) {
    QList<QByteArray> bodies;
    for (const QImage& image : images) {
        const bool small = image.width() <= LargestBitmap && image.height() <= LargestBitmap;
        bodies.append(small ? EncodeBitmap(image) : EncodePng(image));
    }

    QByteArray out;
    AppendWord(out, 0);  // reserved
    AppendWord(out, 1);  // an icon, not a cursor
    AppendWord(out, std::uint16_t(images.size()));
    std::uint32_t offset = DirectorySize + EntrySize * images.size();
    for (qsizetype index = 0; index < images.size(); ++index) {
        const QImage& image = images[index];
        // 0 stands for 256.
        out.append(char(image.width() & 0xFF));
        out.append(char(image.height() & 0xFF));
        out.append('\0');     // no palette
        out.append('\0');     // reserved
        AppendWord(out, 1);   // planes
        AppendWord(out, 32);  // bits a pixel
        AppendLong(out, std::uint32_t(bodies[index].size()));
        AppendLong(out, offset);
        offset += bodies[index].size();
    }
    for (const QByteArray& body : bodies) {
        out.append(body);
    }
    return out;
}
