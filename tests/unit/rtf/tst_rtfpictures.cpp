// Pictures: those of drawing shapes shown in their place, what pictures may cost a message (larger
// ones scaled down or shown as a placeholder), and pictures the writer must bound.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfpicture.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace RtfTest;

namespace
{
// One image of a document: its text format (resource name and shown size) and the decoded image
// stored as a document resource under that name.
struct Picture {
    QTextImageFormat format;
    QImage image;
};

// Collects the images of one block, or of every block when block is negative, in document order.
QList<Picture> picturesOf(const QTextDocument& doc, int block = -1)
{
    QList<Picture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (block >= 0 && b.blockNumber() != block)
            continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            // The image is looked up by the format's name; a name with no resource gives a null
            // QImage.
            out << Picture{img, doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>()};
        }
    }
    return out;
}

// At the strongest compression.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // For PNG a quality of 0 asks Qt's writer for the highest compression; JPEG uses 75.
    writer.setQuality(qstrcmp(format, "PNG") == 0 ? 0 : 75);
    writer.write(image);
    return bytes;
}

// Bitwise CRC-32 over a chunk's type and data, as PNG requires at each chunk's end; 0xEDB88320 is
// the reflected CRC-32 polynomial, and the register starts and ends inverted.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: the data length as a big-endian 4-byte number (QDataStream's default order), the
// type, the data, then the CRC of type plus data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray body = QByteArray(type) + data;
    out.writeRawData(body.constData(), int(body.size()));
    out << crc32(body);
    return chunk;
}

// A one-colour picture of the given size as PNG, one bit a pixel and compressed the most: one of
// 4000 x 4000 pixels takes 2 KB. Or as JPEG.
QByteArray blankPicture(int width, int height, const char* format = "PNG")
{
    // Other formats go through Qt's encoder from a white RGB image; only PNG is built by hand.
    if (qstrcmp(format, "PNG") != 0) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return encoded(image, format);
    }
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // IHDR fields: width and height, bit depth 1, colour type 0 (greyscale), then compression,
    // filter and interlace methods, all 0.
    out << quint32(width) << quint32(height) << quint8(1) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    // Each row is a filter-type byte plus one bit a pixel rounded up to whole bytes: width 4000
    // gives 1 + 500 = 501 bytes, and 4000 rows give 2,004,000 zero bytes before compression.
    const QByteArray row(1 + (width + 7) / 8, '\0');                   // no filter, black pixels
    // What remains after the prefix is the zlib stream that IDAT must hold.
    const QByteArray zlib = qCompress(row.repeated(height), 9).mid(4); // without Qt's length prefix
    // Signature, header, data and an empty end chunk, in the order PNG requires.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", QByteArray());
}

QByteArray pictGroup(const QByteArray& data, const char* blip = "pngblip")
{
    // The blip word names the format, the space ends that control word, and the data follows as
    // hex, two digits a byte.
    return QByteArray("{\\pict\\") + blip + ' ' + data.toHex() + '}';
}

QStringList placeholdersIn(const QTextDocument& doc)
{
    QStringList out;
    // Matches the reader's placeholder with U+00D7 between width and height, anywhere in the plain
    // text.
    const QRegularExpression re(QStringLiteral("\\[picture, \\d+ \u00d7 \\d+ pixels, too large to show\\]"));
    for (auto m = re.globalMatch(doc.toPlainText()); m.hasNext();)
        out << m.next().captured();
    return out;
}

// The process's peak resident memory so far, in kilobytes (0 where /proc does not say).
qint64 peakResidentKb()
{
    // Where /proc is missing the function returns 0, and the caller then skips its memory check.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   12345 kB"; after the six-character key the first word is
        // the number in kB, and an absent number converts to 0.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
} // namespace

class TestRtfPictures : public QObject
{
    Q_OBJECT

private slots:
    void shapePictures_data();
    void shapePictures();
    void bounds_data();
    void bounds();
    void tenLargeBitmapsStayFastAndSmall();
    void writerBoundsTheShownSize_data();
    void writerBoundsTheShownSize();
    void writerScalesPicturesTooWideForPng();
};

// Pictures that are the "pib" property of a drawing shape show in their place, with their goal size
// and scale; the fallback of \shprslt is not shown as well.
void TestRtfPictures::shapePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<bool>("png");

    // Each fixture holds 3 or 2 pictures in all, one per paragraph, so a higher count would mean
    // the \shprslt fallback was shown as well.
    const QString office = QStringLiteral("office_shape_pictures.rtf");
    // 60 x 45 twips at 960 %: 0.4 x 0.3 inch.
    QTest::newRow("office: PNG anchored to a paragraph")
        << office << 3 << 0 << QSize(4, 3) << QSizeF(38.4, 28.8) << true;
    // The JPEG rows check colours with margins, since JPEG is lossy.
    QTest::newRow("office: JPEG anchored to a character")
        << office << 3 << 1 << QSize(6, 4) << QSizeF(57.6, 38.4) << false;
    QTest::newRow("office: inline PNG") << office << 3 << 2 << QSize(4, 3) << QSizeF(38.4, 28.8) << true;
    const QString word = QStringLiteral("word_shape_field.rtf");
    QTest::newRow("word: PNG in a SHAPE field") << word << 2 << 0 << QSize(4, 3) << QSizeF(60, 40) << true;
    // 800.0 / 15 is a height of 800 twips at 15 twips a unit (as 45 twips give 3.0 in the reader
    // test), kept as the exact quotient.
    QTest::newRow("word: floating JPEG") << word << 2 << 1 << QSize(6, 4) << QSizeF(80, 800.0 / 15) << false;
}

void TestRtfPictures::shapePictures()
{
    QFETCH(QString, name);
    QFETCH(int, pictures);
    QFETCH(int, paragraph);
    QFETCH(QSize, size);
    QFETCH(QSizeF, shown);
    QFETCH(bool, png);
    QTextDocument doc;
    Rtf::read(readFixture(name), &doc);
    // The total over all blocks must match before the single picture of the chosen paragraph is
    // examined.
    QCOMPARE(picturesOf(doc).size(), pictures);
    const QList<Picture> here = picturesOf(doc, paragraph);
    QCOMPARE(here.size(), 1);
    const Picture& p = here.first();
    QCOMPARE(p.image.size(), size);
    // The format's width and height are the shown size, apart from the image's pixel size compared
    // above.
    QCOMPARE(QSizeF(p.format.width(), p.format.height()), shown);
    if (png) {
        QCOMPARE(p.image.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(p.image.pixel(3, 2), qRgb(128, 128, 128));
    } else {
        QVERIFY(qBlue(p.image.pixel(0, 0)) > 200 && qRed(p.image.pixel(0, 0)) < 60);
        QVERIFY(qRed(p.image.pixel(5, 3)) > 200 && qBlue(p.image.pixel(5, 3)) < 60);
    }
}

// Pictures up to 4 megapixels are shown as they are, larger ones scaled down; a message decodes at
// most 16 megapixels of pictures, and shows a placeholder with its size for a picture beyond that.
void TestRtfPictures::bounds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QSize>>("shown");
    QTest::addColumn<int>("placeholders");

    // 2000 x 2000 is 4,000,000 pixels, under 4 megapixels (4,194,304), so each such picture is
    // shown unscaled.
    const QByteArray big = blankPicture(2000, 2000);
    // 2048 x 2048 is exactly 4,194,304 pixels, the largest picture shown as it is.
    QTest::newRow("4 megapixels: as it is")
        << pictGroup(blankPicture(2048, 2048)) << QList<QSize>{{2048, 2048}} << 0;
    // 8,000,000 pixels scale by sqrt(4,194,304 / 8,000,000), about 0.724: 4000 becomes 2896 and
    // 2000 becomes 1448, 4,193,408 pixels within the bound, with the 2:1 shape kept.
    QTest::newRow("8 megapixels: scaled down, shape kept")
        << pictGroup(blankPicture(4000, 2000)) << QList<QSize>{{2896, 1448}} << 0;
    // The expected 2000 x 1500 is each side halved, not the 4-megapixel size a scale by square
    // root would give.
    QTest::newRow("JPEG of 12 megapixels: decoded at half size")
        << pictGroup(blankPicture(4000, 3000, "JPEG"), "jpegblip") << QList<QSize>{{2000, 1500}} << 0;
    // Cutting the BMP's 14-byte file header leaves DIB data; 3000 x 3000 = 9,000,000 pixels scale
    // by about 0.683 to 2048 x 2048.
    QTest::newRow("bitmap (DIB)") << pictGroup(
                                         encoded(QImage(3000, 3000, QImage::Format_Mono), "BMP").mid(14),
                                         "dibitmap0")
                                  << QList<QSize>{{2048, 2048}} << 0;
    // Six pictures of 4,000,000 pixels: four make 16,000,000, within 16 megapixels (16,777,216),
    // and a fifth would pass that, so the last two become placeholders.
    QTest::newRow("a message takes 16 megapixels of pictures")
        << pictGroup(big) + pictGroup(big) + pictGroup(big) + pictGroup(big) + pictGroup(big) + pictGroup(big)
        << QList<QSize>{{2000, 2000}, {2000, 2000}, {2000, 2000}, {2000, 2000}} << 2;
    // 25,000,000 pixels exceed what a whole message may decode, so that picture becomes a
    // placeholder, and the small one after it is still shown.
    QTest::newRow("a picture larger than a message may take")
        << pictGroup(blankPicture(5000, 5000)) + pictGroup(blankPicture(100, 50)) << QList<QSize>{{100, 50}}
        << 1;
}

void TestRtfPictures::bounds()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QSize>, shown);
    QFETCH(int, placeholders);
    QTextDocument doc;
    // The pictures are wrapped in a minimal document with nothing else in it.
    QVERIFY(Rtf::read("{\\rtf1 " + body + "}", &doc));
    QList<QSize> sizes;
    for (const Picture& p : picturesOf(doc))
        sizes << p.image.size();
    // Comparing the lists checks the count, the order and every size at once.
    QCOMPARE(sizes, shown);
    QCOMPARE(placeholdersIn(doc).size(), placeholders);
}

// Ten bitmaps of 4000 x 4000 pixels, 2 KB each as PNG, in a 21 KB message: one is decoded (scaled
// down), the others are placeholders; reading and laying out the message stays fast and small.
void TestRtfPictures::tenLargeBitmapsStayFastAndSmall()
{
    // Each PNG is about 2 KB though it has 16,000,000 pixels, so the message is small while its
    // pictures would be huge once decoded.
    const QByteArray picture = pictGroup(blankPicture(4000, 4000));
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < 10; ++i)
        rtf += "Picture " + QByteArray::number(i + 1) + ": " + picture + "\\par\r\n";
    rtf += "}";
    // The whole ten-picture message must stay under 48 KB, or the test would not be about small
    // messages.
    QVERIFY2(rtf.size() < 48 * 1024, qPrintable(QString::number(rtf.size())));

    // Peak memory and time cover both reading and drawing, since layout and painting also use the
    // images.
    const qint64 peakBefore = peakResidentKb();
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    QVERIFY(Rtf::read(rtf, &doc));
    QImage page(800, 2000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    // Setting the text width to the page's lays the document out before it is drawn.
    doc.setTextWidth(page.width());
    doc.drawContents(&painter);
    painter.end();
    const qint64 ms = timer.elapsed();
    const qint64 peakGrowthMb = (peakResidentKb() - peakBefore) / 1024;

    const QList<Picture> shown = picturesOf(doc);
    // As expected here, only the first 4000 x 4000 picture fits a message; it is scaled to 2048 x
    // 2048 and the nine others become placeholders.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().image.size(), QSize(2048, 2048));
    const QString placeholder = QString::fromUtf8("[picture, 4000 × 4000 pixels, too large to show]");
    QCOMPARE(placeholdersIn(doc), QStringList(9, placeholder));
    // The placeholder stands in the picture's own paragraph, after that paragraph's text.
    QCOMPARE(doc.findBlockByNumber(9).text(), QStringLiteral("Picture 10: ") + placeholder);
    qint64 imageBytes = 0;
    for (const Picture& p : shown)
        imageBytes += p.image.sizeInBytes();
    qInfo("%lld bytes of RTF: read and drawn in %lld ms, pictures hold %lld MB, peak memory grew by %lld MB",
          static_cast<long long>(rtf.size()), static_cast<long long>(ms),
          static_cast<long long>(imageBytes >> 20), static_cast<long long>(peakGrowthMb));
    // At 4 bytes a pixel the decoded images may hold at most kMaxMessagePixels pixels.
    QVERIFY(imageBytes <= Rtf::kMaxMessagePixels * 4);
    QVERIFY2(ms < 3000, qPrintable(QString::number(ms))); // generous for a loaded machine
    // Skipped where peakResidentKb() found no /proc value.
    if (peakBefore > 0)
        QVERIFY2(peakGrowthMb < 160, qPrintable(QString::number(peakGrowthMb)));
}

// The size a picture is shown at is written in whole twips, 1 to 22 inches a side, whatever the
// document says.
void TestRtfPictures::writerBoundsTheShownSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QSize>("goal");
    const double inf = std::numeric_limits<double>::infinity();
    // testImage(4, 2) with no size set is written as 60 x 30 twips, 15 twips a pixel.
    QTest::newRow("its own size") << 0.0 << 0.0 << QSize(60, 30);
    // Width 40 is 600 twips; the height follows the image's 2:1 shape, 20 units, 300 twips.
    QTest::newRow("width given, height from the shape") << 40.0 << 0.0 << QSize(600, 300);
    QTest::newRow("huge") << 1e12 << 1e12 << QSize(Rtf::kMaxPictureTwips, Rtf::kMaxPictureTwips);
    // The shape is kept before bounding: with the width held at the maximum, height 10 scales far
    // below one twip and the floor of 1 applies.
    QTest::newRow("huge and flat") << 1e12 << 10.0 << QSize(Rtf::kMaxPictureTwips, 1);
    // Sizes below a twip round up to the minimum of 1.
    QTest::newRow("tiny") << 0.001 << 0.001 << QSize(1, 1);
    // An infinite, NaN or negative side makes the writer use the image's own size for both sides,
    // even where the other side was valid.
    QTest::newRow("infinite") << inf << 3.0 << QSize(60, 30);
    QTest::newRow("not a number") << std::nan("") << std::nan("") << QSize(60, 30);
    QTest::newRow("negative") << -5.0 << -5.0 << QSize(60, 30);
}

void TestRtfPictures::writerBoundsTheShownSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QSize, goal);
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), testImage(4, 2));
    QTextImageFormat f;
    f.setName(QStringLiteral("p"));
    // Zero means unset, so the format keeps no width or height and the image's own size is used.
    if (width != 0)
        f.setWidth(width);
    if (height != 0)
        f.setHeight(height);
    QTextCursor(&doc).insertImage(f);
    const QByteArray rtf = Rtf::write(&doc);
    // The trailing space makes sure the goal values end there and are not prefixes of longer
    // numbers.
    QVERIFY2(rtf.contains("\\picwgoal" + QByteArray::number(goal.width()) + "\\pichgoal" +
                          QByteArray::number(goal.height()) + ' '),
             rtf.constData());
}

// PNG takes no picture wider or higher than 1,000,000 pixels: such a picture is written smaller and
// shown at its size, not dropped.
void TestRtfPictures::writerScalesPicturesTooWideForPng()
{
    // 1,000,001 pixels wide, one more than PNG allows.
    QImage wide(1000001, 2, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QTextDocument doc;
    DocMaker(&doc).run("before ").image(wide).run(" after");
    const QByteArray rtf = Rtf::write(&doc);
    const qsizetype pict = rtf.indexOf("{\\pict");
    QVERIFY(pict >= 0);
    // The picture is written 1,000,000 pixels wide with its 2 rows; the shown width is bounded to
    // 31680 twips (22 inches), and the height, scaled with it from 30 twips, rounds to the minimum
    // of 1.
    QCOMPARE(rtf.mid(pict, rtf.indexOf(' ', pict) - pict),
             QByteArray("{\\pict\\pngblip\\picw1000000\\pich2\\picwgoal31680\\pichgoal1"));
    QTextDocument back;
    Rtf::read(rtf, &back);
    const QList<Picture> pictures = picturesOf(back);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first().image.size(), QSize(1000000, 2));
    // The last column still holds the fill colour, so the picture was scaled, not cut.
    QCOMPARE(pictures.first().image.pixel(999999, 1), qRgb(0, 0, 255));
    // The text around the picture survives, with U+FFFC standing for the picture.
    QCOMPARE(paragraphs(&back), QStringList{QString::fromUtf8("before \uFFFC after")});
}

QTEST_MAIN(TestRtfPictures)
#include "tst_rtfpictures.moc"
