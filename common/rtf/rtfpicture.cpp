/*
 * Turns the picture data the RTF reader collects into QImages within a pixel budget, and works out
 * the size at which a picture is laid out. PictureData gathers bytes from hex text or from binary
 * data. PictureDecoder::decode wraps a device-independent bitmap in a BMP file header and reads
 * the picture's size from its header. It then charges the decode against the message's remaining
 * budget in m_pixelsLeft, decodes, and scales the result down to kMaxPicturePixels. boundedTwips
 * and pictureDisplaySize turn goal sizes or natural sizes into whole twips and then into document
 * pixels.
 */
#include "common/rtf/rtfpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace
{
// Returns -1 for any character that is not a hex digit, and callers skip such characters.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a little-endian value, so the bytes 28 00 00 00 give 40. The caller must make sure that at
// + bytes is within d; bmpFileOf checks for at least 40 bytes before reading offsets up to 36.
quint32 readLe(const QByteArray& d, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(d.at(at + i));
    return v;
}

void appendLe(QByteArray& d, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        d.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A device-independent bitmap is a BMP file without its 14-byte file header.
QByteArray bmpFileOf(const QByteArray& dib)
{
    if (dib.size() < 40)
        return QByteArray();
    // A header smaller than 40 bytes leaves the palette size at 0.
    const quint32 headerSize = readLe(dib, 0, 4);
    if (headerSize < 12 || headerSize > static_cast<quint32>(dib.size()))
        return QByteArray();
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint32 bitCount = readLe(dib, 14, 2);
        const quint32 compression = readLe(dib, 16, 4);
        quint32 colours = readLe(dib, 32, 4);
        // When no colour count is given, a palette of 1 << bitCount entries is assumed: 8 bits
        // gives 256 entries, or 1024 bytes. 24-bit pictures get no palette.
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        if (colours > 256)
            colours = 256;
        paletteBytes = colours * 4;
        if (headerSize == 40 && compression == 3) // BI_BITFIELDS: three colour masks follow
            paletteBytes += 12;
    }
    // The file header is "BM", the total file size, four zero bytes, and the offset of the pixels.
    // With a 40-byte header and 256 colours the offset is 14 + 40 + 1024 = 1078.
    QByteArray file("BM");
    appendLe(file, static_cast<quint32>(14 + dib.size()), 4);
    appendLe(file, 0, 4);
    appendLe(file, 14 + headerSize + paletteBytes, 4);
    file.append(dib);
    return file;
}

// The largest size of at most maxPixels with the shape of `size`.
QSize fitted(const QSize& size, qint64 maxPixels)
{
    // The product is computed in 64 bits because width times height can overflow int.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= maxPixels)
        return size;
    // The square root shrinks both sides by the same factor. For example, 4096 x 4096 (16 M
    // pixels) against 4 M gives f = 0.5, so the result is 2048 x 2048; each side stays at least 1.
    const double f = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

// JPEG decodes reduced by 1/2, 1/4 or 1/8 on the way: the smallest reduction that fits the shown size
// is asked for, so what is decoded is what is shown.
QSize jpegDecodedSize(const QSize& size)
{
    int d = 1;
    // For example, 4000 x 3000 is 12 M pixels, more than 4 M, so d becomes 2 and gives 2000 x
    // 1500, which is 3 M. The reduction stops at 1/8, so a larger result is scaled down after
    // decoding.
    while (d < 8 && qint64(size.width() / d) * (size.height() / d) > Rtf::kMaxPicturePixels)
        d *= 2;
    return QSize(std::max(1, size.width() / d), std::max(1, size.height() / d));
}
} // namespace

// halfByte and pending persist between calls, so a byte whose two digits arrive in separate pieces
// of text is still joined. A final unpaired digit is never added.
void Rtf::PictureData::appendHex(const char* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const int v = hexDigit(text[i]);
        if (v < 0)
            continue; // spaces and anything else between the digits
        if (halfByte) {
            // For example, the digits 'A' and '3' give 10 * 16 + 3 = 163.
            data.append(static_cast<char>(pending * 16 + v));
            halfByte = false;
        } else {
            pending = static_cast<char>(v);
            halfByte = true;
        }
    }
}

Rtf::PictureDecoder::Result Rtf::PictureDecoder::decode(const PictureData& picture)
{
    Result result;
    QByteArray bytes;
    const char* format = nullptr;
    // Other and Unknown pictures give an empty Result with tooLarge false.
    switch (picture.kind) {
    case PictureData::Png:
        bytes = picture.data;
        format = "PNG";
        break;
    case PictureData::Jpeg:
        bytes = picture.data;
        format = "JPEG";
        break;
    case PictureData::Dib:
        bytes = bmpFileOf(picture.data);
        format = "BMP";
        break;
    case PictureData::Unknown:
    case PictureData::Other:
        return result;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the picture's kind and is not guessed from its bytes.
    QImageReader reader(&buffer, format);
    // The header gives the size before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return result;
    result.sourceSize = size;
    const bool jpeg = picture.kind == PictureData::Jpeg;
    // JPEG is charged at its reduced decode size, while PNG and BMP are charged at full size.
    QSize decoded = jpeg ? jpegDecodedSize(size) : size;
    const qint64 cost = qint64(decoded.width()) * decoded.height();
    // A refused picture is not charged, so a smaller picture later in the message may still fit
    // the remaining budget. sourceSize is already set so that the placeholder can state the size.
    if (cost > m_pixelsLeft) {
        result.tooLarge = true;
        return result;
    }
    // The budget is charged before decoding, so a picture that fails to decode has still used its
    // share.
    m_pixelsLeft -= cost;
    // 16 M pixels * 4 bytes / 1 MB = 64, and one more gives a limit of 65 MB.
    reader.setAllocationLimit(int(kMaxMessagePixels * 4 / (1024 * 1024)) + 1); // megabytes
    if (jpeg && decoded != size)
        reader.setScaledSize(decoded);
    QImage image = reader.read();
    if (image.isNull())
        return result;
    const QSize shown = fitted(image.size(), kMaxPicturePixels);
    if (shown != image.size()) {
        // Smooth scaling works on 32-bit pixels; one-bit and palette pictures are converted first.
        if (image.depth() < 32)
            image =
                image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    result.image = image;
    return result;
}

QSize Rtf::boundedTwips(double width, double height)
{
    // The form !(x > 0) also rejects NaN, since every comparison with NaN is false.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return QSize();
    // f is at most 1, so only a side longer than kMaxPictureTwips shrinks both sides. For example,
    // 63360 x 1440 gives f = 0.5 and so 31680 x 720.
    const double f = std::min({1.0, kMaxPictureTwips / width, kMaxPictureTwips / height});
    const auto side = [f](double twips) {
        return static_cast<int>(std::clamp(std::round(twips * f), 1.0, double(kMaxPictureTwips)));
    };
    return QSize(side(width), side(height));
}

// Whole twips, so that the size written back is the size read.
QSizeF Rtf::pictureDisplaySize(const PictureData& picture, const QSize& naturalSize)
{
    QSize twips;
    // A scale of zero or less counts as 100 percent. For example, a goal of 1440 twips at scale 50
    // gives 720 twips, which is 48 document pixels.
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        const int sx = picture.scaleX > 0 ? picture.scaleX : 100;
        const int sy = picture.scaleY > 0 ? picture.scaleY : 100;
        twips = boundedTwips(picture.goalWidth * (sx / 100.0), picture.goalHeight * (sy / 100.0));
    } else if (naturalSize.isValid()) {
        // The natural size in pixels is converted to twips at 15 twips per pixel, so that it is
        // bounded in the same way as a goal size.
        twips = boundedTwips(naturalSize.width() * double(kTwipsPerPixel),
                             naturalSize.height() * double(kTwipsPerPixel));
    }
    // A default QSizeF tells the caller to use the image's own size.
    if (twips.isEmpty())
        return QSizeF();
    return QSizeF(twips.width() / double(kTwipsPerPixel), twips.height() / double(kTwipsPerPixel));
}

QString Rtf::picturePlaceholder(const QSize& sourceSize)
{
    return QStringLiteral("[picture, %1 \u00d7 %2 pixels, too large to show]")
        .arg(sourceSize.width())
        .arg(sourceSize.height());
}
