#pragma once
// Pictures inside RTF ({\pict ...}): what the reader collects of one, and how it becomes an image.
#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace Rtf
{

struct PictureData {
    enum Kind { Unknown, Png, Jpeg, Dib, Other };
    Kind kind = Unknown;
    int goalWidth = 0; // twips; 0 when not given
    int goalHeight = 0;
    int scaleX = 100; // percent
    int scaleY = 100;
    QByteArray data;
    bool halfByte = false; // a hex digit is waiting for its partner
    char pending = 0;

    void appendHex(const char* text, qsizetype size);
    void appendBinary(const char* bytes, qsizetype size) { data.append(bytes, size); }
};

// The picture as an image, or a null image when its format is not one Qt can decode here.
QImage decodePicture(const PictureData& picture);

// Size in document pixels (1/96 inch) that the picture asks for; 0 x 0 when it does not say.
QSizeF pictureDisplaySize(const PictureData& picture);

// Twips per document pixel (1/96 inch).
constexpr int kTwipsPerPixel = 15;

} // namespace Rtf
