/*
 * Supports the RTF tests by finding and loading fixture files and rendering a QTextDocument as
 * compact text for comparison. It also checks that reading, writing and reading again settle,
 * damages RTF bytes at random, and builds documents from short style strings. describe() walks the
 * blocks and merges neighbouring fragments whose attribute strings are equal, so fragment
 * boundaries with no visible formatting do not change its result. fixedPointFault() compares two
 * reads through describe(), Rtf::toJson and Rtf::write. DocMaker keeps one cursor on its document,
 * so each run, paragraph, align and image call acts where the previous one left off.
 */
#include "tests/unit/rtf/rtftestutil.h"

#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfformat.h"
#include "common/rtf/rtfjson.h"

#include <QFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

QString RtfTest::fixturePath(const QString& name)
{
    // A non-empty environment variable overrides the directory compiled into the tests; an unset
    // or empty one falls back to it.
    QString dir = qEnvironmentVariable("TIDINGS_TEST_DATA");
    if (dir.isEmpty())
        dir = QStringLiteral(TIDINGS_TEST_DATA_DIR);
    return dir + QLatin1String("/rtf/") + name;
}

QByteArray RtfTest::readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    // A missing or unreadable fixture ends the whole test run through qFatal instead of returning
    // empty data that would read as an empty document.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(f.fileName()));
    return f.readAll();
}

namespace
{
QString attributes(const QTextCharFormat& cf)
{
    // Against a default font of 12 points, the size RTF assumes without \fs.
    const Rtf::EffectiveFormat f = Rtf::effectiveFormat(cf, QFont(QStringLiteral("Arial"), 12));
    // Attributes are listed in a fixed order (b, i, u, size, colour, link), so two fragments with
    // the same effective format give the same string; an empty string means the RTF defaults.
    QStringList a;
    if (f.bold)
        a << QStringLiteral("b");
    if (f.italic)
        a << QStringLiteral("i");
    if (f.underline)
        a << QStringLiteral("u");
    // Size is shown only when it differs from 12: 28 points gives "28pt", 12 points adds nothing.
    if (f.pointSize != 12)
        a << QString::number(f.pointSize) + QLatin1String("pt");
    // An invalid colour means none was set; a set colour prints as #rrggbb through QColor::name().
    if (f.color.isValid())
        a << f.color.name();
    if (!f.href.isEmpty())
        a << QLatin1String("link=") + f.href;
    return a.join(QLatin1Char(','));
}

QString visible(QString text)
{
    text.replace(QChar::LineSeparator, QLatin1String("<br>"));
    text.replace(QLatin1Char('\t'), QLatin1String("<tab>"));
    text.replace(QChar::ObjectReplacementCharacter, QLatin1String("<img>"));
    return text;
}

QString alignTag(Qt::Alignment a)
{
    // Only the horizontal bits count, with the absolute flag dropped, so AlignRight|AlignAbsolute
    // still gives [r]; left and any unlisted value give an empty tag.
    switch (a & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignHCenter:
        return QStringLiteral("[c]");
    case Qt::AlignRight:
        return QStringLiteral("[r]");
    case Qt::AlignJustify:
        return QStringLiteral("[j]");
    default:
        return QString();
    }
}
} // namespace

QString RtfTest::describe(const QTextDocument* doc)
{
    QStringList lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QString line = alignTag(block.blockFormat().alignment());
        QString runText;
        QString runAttrs;
        // Flushes the pending run: its text with markers made visible, then its attributes in
        // braces when there are any. runAttrs is left as is because the next fragment overwrites
        // it.
        auto endRun = [&] {
            line += visible(runText);
            if (!runAttrs.isEmpty())
                line += QLatin1Char('{') + runAttrs + QLatin1Char('}');
            runText.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString attrs = attributes(it.fragment().charFormat());
            // A new run starts only when the attributes change while text is pending, so fragments
            // "a" and "c" that are both bold merge into "ac{b}".
            if (attrs != runAttrs && !runText.isEmpty())
                endRun();
            runAttrs = attrs;
            runText += it.fragment().text();
        }
        // The last run is flushed after the loop; a block with no fragments yields just its
        // alignment tag.
        endRun();
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString RtfTest::fixedPointFault(const QByteArray& input)
{
    // The first document gets the 12-point Arial default that attributes() compares with, and the
    // second copies it, so both reads start from the same font.
    QTextDocument first;
    first.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    Rtf::read(input, &first);
    const QByteArray written = Rtf::write(&first);
    QTextDocument second;
    second.setDefaultFont(first.defaultFont());
    Rtf::read(written, &second);
    // Three checks run in order: both documents describe the same, their JSON matches, and writing
    // the second gives byte-identical RTF. Only the first failure is reported.
    if (describe(&second) != describe(&first))
        return QLatin1String("document read back differs:\n") + describe(&first) + QLatin1String("\n---\n") +
               describe(&second);
    if (Rtf::toJson(&second) != Rtf::toJson(&first))
        return QStringLiteral("JSON of the document read back differs");
    const QByteArray again = Rtf::write(&second);
    if (again != written)
        return QLatin1String("written again differs:\n") + QString::fromLatin1(written.right(400)) +
               QLatin1String("\n---\n") + QString::fromLatin1(again.right(400));
    return QString();
}

QStringList RtfTest::paragraphs(const QTextDocument* doc)
{
    QStringList out;
    // Line separators become '\n'; object replacement characters for pictures stay in the text.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        out << block.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
    return out;
}

QString RtfTest::readDescribed(const QByteArray& rtf)
{
    QTextDocument doc;
    Rtf::read(rtf, &doc);
    return describe(&doc);
}

QByteArray RtfTest::mutated(QByteArray data, QRandomGenerator& rng, const QByteArray& special, int maxEdits,
                            int maxCut, int maxCopy)
{
    // bounded(n) gives 0 to n-1, so between 1 and maxEdits edits are made, each at a random
    // position with one of four operations.
    const int edits = 1 + rng.bounded(maxEdits);
    for (int e = 0; e < edits; ++e) {
        const int at = rng.bounded(static_cast<int>(data.size()));
        switch (rng.bounded(4)) {
        case 0:
            // Replaces the byte with one drawn from special.
            data[at] = special.at(rng.bounded(static_cast<int>(special.size())));
            break;
        case 1:
            data[at] = static_cast<char>(rng.bounded(256));
            break;
        case 2:
            // Removes 0 to maxCut-1 bytes starting at the chosen position.
            data.remove(at, rng.bounded(maxCut));
            break;
        default:
            // Copies 0 to maxCopy-1 bytes from another random position of the current data and
            // inserts them at the chosen position.
            data.insert(at, data.mid(rng.bounded(static_cast<int>(data.size())), rng.bounded(maxCopy)));
            break;
        }
    }
    return data;
}

QTextCharFormat RtfTest::format(const QString& style)
{
    QTextCharFormat f;
    // Empty parts are skipped, so an empty style or a trailing comma gives a plain format; an
    // unknown part stops the run with qFatal.
    const QStringList parts = style.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String("b"))
            f.setFontWeight(QFont::Bold);
        else if (p == QLatin1String("i"))
            f.setFontItalic(true);
        else if (p == QLatin1String("u"))
            f.setFontUnderline(true);
        else if (p.endsWith(QLatin1String("pt")))
            f.setFontPointSize(p.chopped(2).toDouble());
        else if (p.startsWith(QLatin1Char('#')))
            f.setForeground(QColor::fromString(p));
        else if (p.startsWith(QLatin1String("font=")))
            f.setFontFamilies({p.mid(5)});
        else if (p.startsWith(QLatin1String("link="))) {
            // A link needs both the anchor flag and its href, which is the text after "link=".
            f.setAnchor(true);
            f.setAnchorHref(p.mid(5));
        } else
            qFatal("unknown format attribute %s", qPrintable(p));
    }
    return f;
}

// The cursor starts at the beginning of the document, and every builder call moves it forward.
RtfTest::DocMaker::DocMaker(QTextDocument* doc) : m_doc(doc), m_cursor(doc) {}

RtfTest::DocMaker& RtfTest::DocMaker::run(const QString& text, const QString& style)
{
    // Inserts at the cursor with the parsed format, so an empty style gives a plain run.
    m_cursor.insertText(text, format(style));
    return *this;
}

RtfTest::DocMaker& RtfTest::DocMaker::paragraph(Qt::Alignment a)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    // Starts a new block with the given alignment; text before it stays in the previous block.
    m_cursor.insertBlock(f);
    return *this;
}

RtfTest::DocMaker& RtfTest::DocMaker::align(Qt::Alignment a)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    // Replaces the whole format of the current block, so only the alignment set here remains.
    m_cursor.setBlockFormat(f);
    return *this;
}

RtfTest::DocMaker& RtfTest::DocMaker::image(const QImage& img, qreal width, qreal height)
{
    // The counter gives each image its own resource name, test-image-1 then test-image-2, so
    // images in one document never share a resource.
    const QString name = QStringLiteral("test-image-%1").arg(++m_images);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    QTextImageFormat f;
    f.setName(name);
    // A width or height of 0 or less leaves that dimension unset in the format.
    if (width > 0)
        f.setWidth(width);
    if (height > 0)
        f.setHeight(height);
    m_cursor.insertImage(f);
    return *this;
}

QImage RtfTest::testImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb((x * 40) % 256, (y * 60) % 256, (x + y) % 2 ? 255 : 0));
    }
    return img;
}
