#include "common/rtf/rtfpicture.h"

namespace
{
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
QImage decodeDib(const QByteArray& dib)
{
    if (dib.size() < 40)
        return QImage();
    const quint32 headerSize = readLe(dib, 0, 4);
    if (headerSize < 12 || headerSize > static_cast<quint32>(dib.size()))
        return QImage();
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint32 bitCount = readLe(dib, 14, 2);
        const quint32 compression = readLe(dib, 16, 4);
        quint32 colours = readLe(dib, 32, 4);
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        if (colours > 256)
            colours = 256;
        paletteBytes = colours * 4;
        if (headerSize == 40 && compression == 3) // BI_BITFIELDS: three colour masks follow
            paletteBytes += 12;
    }
    QByteArray file("BM");
    appendLe(file, static_cast<quint32>(14 + dib.size()), 4);
    appendLe(file, 0, 4);
    appendLe(file, 14 + headerSize + paletteBytes, 4);
    file.append(dib);
    return QImage::fromData(file, "BMP");
}
} // namespace

void Rtf::PictureData::appendHex(const char* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const int v = hexDigit(text[i]);
        if (v < 0)
            continue; // spaces and anything else between the digits
        if (halfByte) {
            data.append(static_cast<char>(pending * 16 + v));
            halfByte = false;
        } else {
            pending = static_cast<char>(v);
            halfByte = true;
        }
    }
}

QImage Rtf::decodePicture(const PictureData& picture)
{
    switch (picture.kind) {
    case PictureData::Png:
        return QImage::fromData(picture.data, "PNG");
    case PictureData::Jpeg:
        return QImage::fromData(picture.data, "JPEG");
    case PictureData::Dib:
        return decodeDib(picture.data);
    case PictureData::Unknown:
    case PictureData::Other:
        break;
    }
    return QImage();
}

QSizeF Rtf::pictureDisplaySize(const PictureData& picture)
{
    if (picture.goalWidth <= 0 || picture.goalHeight <= 0)
        return QSizeF();
    const int sx = picture.scaleX > 0 ? picture.scaleX : 100;
    const int sy = picture.scaleY > 0 ? picture.scaleY : 100;
    return QSizeF(picture.goalWidth * (sx / 100.0) / kTwipsPerPixel,
                  picture.goalHeight * (sy / 100.0) / kTwipsPerPixel);
}
