#include "bench/gfx3d/kit/TgaImage.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace kit
{
namespace
{

constexpr qsizetype kHeaderSize = 18;
constexpr int kColourMapped = 1;
constexpr int kTrueColour = 2;
constexpr int kGrey = 3;
constexpr int kRunLength = 8; // added to the three kinds above
constexpr int kMaxRun = 128;  // pixels one packet covers at most
constexpr qsizetype kFooterSize = 26;
constexpr qsizetype kExtensionSize = 495;
constexpr qsizetype kAttributesTypeAt = 494; // within the extension area
constexpr int kPremultipliedAlpha = 4;

unsigned Word(const uchar* p)
{
    return p[0] | (unsigned{p[1]} << 8);
}

int Expand5(unsigned v)
{
    return static_cast<int>((v << 3) | (v >> 2));
}

bool IsColourDepth(int depth)
{
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// A colour as the file stores it: 5-5-5 with the attribute bit on top, or
// blue, green, red and attribute bytes. alpha: the attribute bits are alpha.
QRgb Colour(const uchar* p, int depth, bool alpha)
{
    if (depth <= 16) {
        const unsigned v = Word(p);
        return qRgba(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31),
                     alpha && !(v & 0x8000) ? 0 : 255);
    }
    return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
}

// What the version 2 footer tells: where the picture's data ends (before the
// extension area and the footer) and what the extension area says the
// attribute bits hold (0 to 2: nothing to show, 3: alpha, 4: alpha the colours
// are multiplied by; -1 without the area).
struct Trailer {
    qsizetype end;
    int attributes;
};

Trailer ReadTrailer(const uchar* data, qsizetype size)
{
    static constexpr char kSignature[] = "TRUEVISION-XFILE.";
    if (size < kHeaderSize + kFooterSize ||
        std::memcmp(data + size - sizeof kSignature, kSignature, sizeof kSignature) != 0)
        return {size, -1};
    const uchar* const footer = data + size - kFooterSize;
    const quint32 offset = Word(footer) | (quint32{Word(footer + 2)} << 16);
    if (offset < kHeaderSize || offset > size - kFooterSize - kExtensionSize || Word(data + offset) < kExtensionSize)
        return {size - kFooterSize, -1};
    return {offset, data[offset + kAttributesTypeAt]};
}

} // namespace

QImage TgaImage::Read(const QByteArray& bytes, QString& error)
{
    const auto* const data = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kHeaderSize) {
        error = QStringLiteral("shorter than a TGA header");
        return {};
    }
    const int idLength = data[0];
    const int mapType = data[1];
    const int type = data[2];
    const unsigned mapFirst = Word(data + 3);
    const unsigned mapLength = Word(data + 5);
    const int mapDepth = data[7];
    const int width = static_cast<int>(Word(data + 12));
    const int height = static_cast<int>(Word(data + 14));
    const int depth = data[16];
    const int descriptor = data[17];
    const Trailer trailer = ReadTrailer(data, bytes.size());
    const qsizetype size = trailer.end;
    const int attributes = trailer.attributes;
    const bool declaresAlpha = (descriptor & 0x0F) != 0 && (attributes < 0 || attributes > 2);
    const bool rightToLeft = (descriptor & 0x10) != 0;
    const bool topDown = (descriptor & 0x20) != 0;
    const int kind = type & ~kRunLength;
    const bool runLength = (type & kRunLength) != 0;

    if (type == 0) {
        error = QStringLiteral("no picture in the file (image type 0)");
        return {};
    }
    if ((type & ~(kRunLength | 3)) != 0 || kind == 0) {
        error = QStringLiteral("unsupported image type %1").arg(type);
        return {};
    }
    if (mapType > 1) {
        error = QStringLiteral("unknown colour map type %1").arg(mapType);
        return {};
    }
    if (kind == kColourMapped && (mapType == 0 || mapLength == 0)) {
        error = QStringLiteral("colour-mapped image without a colour map");
        return {};
    }
    if (kind == kColourMapped && !IsColourDepth(mapDepth)) {
        error = QStringLiteral("unsupported colour map entry size %1").arg(mapDepth);
        return {};
    }
    const bool depthFits = kind == kTrueColour ? IsColourDepth(depth) : depth == 8 || depth == 16;
    if (!depthFits) {
        error = QStringLiteral("unsupported pixel depth %1 for image type %2").arg(depth).arg(type);
        return {};
    }
    if (descriptor & 0xC0) {
        error = QStringLiteral("interleaved rows are not supported");
        return {};
    }
    if (width == 0 || height == 0) {
        error = QStringLiteral("empty picture (%1 x %2)").arg(width).arg(height);
        return {};
    }
    const qint64 pixels = qint64(width) * height;
    if (pixels > kMaxPixels) {
        error = QStringLiteral("picture too large (%1 x %2)").arg(width).arg(height);
        return {};
    }

    qsizetype pos = kHeaderSize;
    if (size - pos < idLength) {
        error = QStringLiteral("the file ends inside the image ID");
        return {};
    }
    pos += idLength;
    // A true-colour or grey image may carry a map it does not use: skipped.
    const qsizetype mapBytes = mapType ? qsizetype(mapLength) * ((mapDepth + 7) / 8) : 0;
    if (size - pos < mapBytes) {
        error = QStringLiteral("the file ends inside the colour map");
        return {};
    }
    // Only 16-bit (5-5-5 and one bit) and 32-bit colours and 16-bit grey have
    // room for alpha; in a colour-mapped image the map entries hold it.
    const bool mapAlpha = declaresAlpha && (mapDepth == 16 || mapDepth == 32);
    const bool alpha = kind == kTrueColour ? declaresAlpha && (depth == 16 || depth == 32)
                       : kind == kGrey     ? declaresAlpha && depth == 16
                                           : mapAlpha;
    std::vector<QRgb> map;
    if (kind == kColourMapped) {
        const int entryBytes = (mapDepth + 7) / 8;
        map.reserve(mapLength);
        for (unsigned i = 0; i < mapLength; ++i)
            map.push_back(Colour(data + pos + qsizetype(i) * entryBytes, mapDepth, mapAlpha));
    }
    pos += mapBytes;

    // Refused before allocating: an uncompressed file holds every pixel, a
    // compressed one at least a packet header and a pixel per 128 pixels.
    const int pixelBytes = (depth + 7) / 8;
    const qint64 least = runLength ? (pixels + kMaxRun - 1) / kMaxRun * (1 + pixelBytes) : pixels * pixelBytes;
    if (size - pos < least) {
        error = QStringLiteral("the file ends inside the pixel data");
        return {};
    }
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height);
        return {};
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    // Pixels come in file order, a row at a time from the edge the descriptor names.
    qint64 next = 0;
    int fileX = 0;
    int fileY = 0;
    const auto rowOf = [&](int y) { return reinterpret_cast<QRgb*>(bits + (topDown ? y : height - 1 - y) * stride); };
    QRgb* row = rowOf(0);
    const auto put = [&](QRgb colour) {
        row[rightToLeft ? width - 1 - fileX : fileX] = colour;
        ++next;
        if (++fileX == width && ++fileY < height) {
            fileX = 0;
            row = rowOf(fileY);
        }
    };
    const auto decode = [&](const uchar* p, QRgb& colour) {
        switch (kind) {
        case kTrueColour:
            colour = Colour(p, depth, alpha);
            return true;
        case kGrey:
            colour = qRgba(p[0], p[0], p[0], depth == 16 && alpha ? p[1] : 255);
            return true;
        default: {
            const unsigned index = depth == 8 ? p[0] : Word(p);
            if (index < mapFirst || index - mapFirst >= map.size()) {
                error = QStringLiteral("colour index %1 outside the colour map").arg(index);
                return false;
            }
            colour = map[index - mapFirst];
            return true;
        }
        }
    };

    QRgb colour = 0;
    if (!runLength) {
        for (; next < pixels; pos += pixelBytes) {
            if (!decode(data + pos, colour))
                return {};
            put(colour);
        }
    }
    while (next < pixels) {
        if (pos >= size) {
            error = QStringLiteral("the file ends inside the pixel data");
            return {};
        }
        const int packet = data[pos++];
        const int count = (packet & 0x7F) + 1;
        if (count > pixels - next) {
            error = QStringLiteral("a run-length packet runs past the end of the picture");
            return {};
        }
        const bool run = (packet & 0x80) != 0;
        const qint64 packetBytes = run ? pixelBytes : qint64(count) * pixelBytes;
        if (size - pos < packetBytes) {
            error = QStringLiteral("the file ends inside the pixel data");
            return {};
        }
        for (int i = 0; i < count; ++i) {
            if ((i == 0 || !run) && !decode(data + pos + (run ? 0 : i * pixelBytes), colour))
                return {};
            put(colour);
        }
        pos += packetBytes;
    }
    if (alpha && attributes == kPremultipliedAlpha) {
        // No colour can exceed its alpha once multiplied by it.
        for (int y = 0; y < height; ++y) {
            auto* const line = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < width; ++x) {
                const int a = qAlpha(line[x]);
                line[x] = qRgba(qMin(qRed(line[x]), a), qMin(qGreen(line[x]), a), qMin(qBlue(line[x]), a), a);
            }
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

} // namespace kit
