#pragma once
// Pictures inside RTF ({\pict ...}): what the reader collects of one, how it becomes an image, and
// what the pictures of one message may cost.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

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

// Twips per document pixel (1/96 inch).
constexpr int kTwipsPerPixel = 15;

// What pictures may cost. A message reaches every PC it is sent to, so what it may take there is
// bounded by the receiver, whatever the sender put in:
// - a picture is shown with at most 4 megapixels (2048 x 2048, more than a message window shows;
//   16 MB at 32 bits a pixel); a larger one is scaled down to that, keeping its shape;
// - the pictures of one message may take at most 16 megapixels to decode (64 MB at 32 bits a pixel,
//   a fifth of a second of decoding): PNG and bitmaps decode at full size before they are scaled
//   down, JPEG decodes reduced by 1/2, 1/4 or 1/8 to the shown size. A picture beyond what is left
//   is shown as a placeholder that gives its size. Four screenshots of a 2560 x 1440 screen, or five
//   12-megapixel photos, fit in one message; ten 4000 x 4000 bitmaps (2 KB each as PNG) do not.
constexpr qint64 kMaxPicturePixels = 4 * 1024 * 1024;
constexpr qint64 kMaxMessagePixels = 16 * 1024 * 1024;
// The largest side a picture is laid out with: 22 inches, the widest page word processors make.
constexpr int kMaxPictureTwips = 22 * 1440;

// Decodes the pictures of one message within kMaxPicturePixels and kMaxMessagePixels.
class PictureDecoder
{
public:
    struct Result {
        QImage image;     // null when the picture is not shown as an image
        QSize sourceSize; // the picture's own size in pixels, when its header could be read
        bool tooLarge = false;
    };

    // A null image without tooLarge: data that is no picture Qt decodes (metafiles, damaged data).
    Result decode(const PictureData& picture);

private:
    qint64 m_pixelsLeft = kMaxMessagePixels;
};

// Size in document pixels (1/96 inch) that the picture asks for: its goal size times its scale, else
// naturalSize (its own size, given when the image was scaled down); never more than kMaxPictureTwips
// a side. 0 x 0 when it does not say: the image's own size.
QSizeF pictureDisplaySize(const PictureData& picture, const QSize& naturalSize = QSize());

// A size in whole twips, at least 1 and at most kMaxPictureTwips a side, keeping its shape; an empty
// size for one that is not a size (zero, negative, infinite, not a number).
QSize boundedTwips(double width, double height);

// The text shown in place of a picture too large to show.
QString picturePlaceholder(const QSize& sourceSize);

} // namespace Rtf
