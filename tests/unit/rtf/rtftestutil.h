#pragma once
// Helpers shared by the RTF tests: fixtures, a compact description of a document's text and
// formatting, and a builder for documents.
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace RtfTest
{

QString fixturePath(const QString& name);
QByteArray readFixture(const QString& name);

// One line per paragraph: "[c]" / "[r]" / "[j]" for a non-left alignment, then the runs. A run
// with formatting other than the RTF defaults is followed by {attributes}: b, i, u, <size>pt when
// not 12, #rrggbb, link=<href>. A line break shows as <br>, a tab as <tab>, a picture as <img>.
QString describe(const QTextDocument* doc);

// Empty when read -> write -> read is a fixed point for input, else what differs: the document read
// back is the same (described and as JSON) and writing it gives the same RTF. The documents have the
// 12-point default font that describe() compares with (text that is not RTF has no size of its own).
QString fixedPointFault(const QByteArray& input);

// Paragraph texts with line breaks as '\n' and pictures as U+FFFC.
QStringList paragraphs(const QTextDocument* doc);

// describe() of the document the RTF reads to.
QString readDescribed(const QByteArray& rtf);

// A copy of data with random damage: 1 to maxEdits times a byte replaced by one of `special` or by
// any byte, up to maxCut bytes cut out, or up to maxCopy bytes of elsewhere copied in.
QByteArray mutated(QByteArray data, QRandomGenerator& rng, const QByteArray& special, int maxEdits,
                   int maxCut, int maxCopy);

// Character format from a list such as "b,i,u,14pt,#c00000,font=Courier New,link=http://x".
QTextCharFormat format(const QString& style);

// Builds a document run by run.
class DocMaker
{
public:
    explicit DocMaker(QTextDocument* doc);
    DocMaker& run(const QString& text, const QString& style = QString());
    DocMaker& paragraph(Qt::Alignment align = Qt::AlignLeft);
    DocMaker& align(Qt::Alignment align);
    DocMaker& image(const QImage& image, qreal width = 0, qreal height = 0);

private:
    QTextDocument* m_doc;
    QTextCursor m_cursor;
    int m_images = 0;
};

// A small image with distinct pixels.
QImage testImage(int width, int height);

} // namespace RtfTest
