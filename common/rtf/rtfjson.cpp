/*
 * Converts a QTextDocument to the JSON described in rtfjson.h and back. toJson walks each block's
 * fragments and resolves every fragment with effectiveFormat. Neighbouring fragments that look the
 * same are merged into one run, while link texts and the picture count are gathered alongside.
 * fromJson rebuilds blocks and runs with one cursor, using charFormatOf for each run. Only when no
 * run carries an href does it mark links by searching for the texts of the "links" list. Run text
 * passes through jsonText on the way out and documentText on the way in, so a line break is '\n'
 * in JSON and U+2028 in the document.
 */
#include "common/rtf/rtfjson.h"

#include "common/rtf/rtfformat.h"

#include <QJsonArray>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace
{
QString alignName(Qt::Alignment a)
{
    // Only the horizontal bits are compared, with AlignAbsolute removed, so
    // AlignRight|AlignAbsolute still gives "right". Any value not named here, including a mix of
    // bits, gives "left".
    switch (a & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignHCenter:
        return QStringLiteral("center");
    case Qt::AlignRight:
        return QStringLiteral("right");
    case Qt::AlignJustify:
        return QStringLiteral("justify");
    default:
        return QStringLiteral("left");
    }
}

// A missing or unknown name gives left, which mirrors alignName's default.
Qt::Alignment alignFromName(const QString& name)
{
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    if (name == QLatin1String("justify"))
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Inside a block, Qt keeps a line break as U+2028; JSON shows it as '\n'.
QString jsonText(QString text)
{
    return text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// This is the inverse of jsonText. '\r' is dropped first, so "\r\n" becomes one line break rather
// than two.
QString documentText(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QChar::ObjectReplacementCharacter); // a picture has no data in JSON
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QJsonObject runObject(const QString& text, const Rtf::EffectiveFormat& f)
{
    // "color" is null for an automatic colour, and "href" appears only on link runs.
    QJsonObject run{{QStringLiteral("text"), jsonText(text)},
                    {QStringLiteral("bold"), f.bold},
                    {QStringLiteral("italic"), f.italic},
                    {QStringLiteral("underline"), f.underline},
                    {QStringLiteral("size"), f.pointSize},
                    {QStringLiteral("color"), f.color.isValid() ? QJsonValue(f.color.name()) : QJsonValue()}};
    if (!f.href.isEmpty())
        run.insert(QStringLiteral("href"), f.href);
    return run;
}

QTextCharFormat charFormatOf(const QJsonObject& run)
{
    QTextCharFormat f;
    // A missing or non-boolean key reads as false, so a bare {"text":"x"} gives plain text.
    f.setFontWeight(run.value(QLatin1String("bold")).toBool() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.value(QLatin1String("italic")).toBool());
    f.setFontUnderline(run.value(QLatin1String("underline")).toBool());
    // A missing, non-numeric, zero or negative size gives kFallbackPointSize, 12 points.
    const double size = run.value(QLatin1String("size")).toDouble(Rtf::kFallbackPointSize);
    f.setFontPointSize(size > 0 ? size : Rtf::kFallbackPointSize);
    // An empty or unparsable string gives an invalid colour, and then the foreground stays unset
    // (automatic).
    const QColor color = QColor::fromString(run.value(QLatin1String("color")).toString());
    if (color.isValid())
        f.setForeground(color);
    const QString href = run.value(QLatin1String("href")).toString();
    if (!href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(href);
    }
    return f;
}

// Marks the texts of the "links" list as links, each searched after the previous one.
void applyLinks(const QJsonArray& links, QTextDocument* doc)
{
    // Searching starts at the top of the document and continues from the end of each match. Two
    // links whose text is "here" therefore mark the first and the second "here". A text that is
    // not found leaves the search position where it was.
    QTextCursor from(doc);
    for (const QJsonValue& v : links) {
        const QJsonObject link = v.toObject();
        const QString text = documentText(link.value(QLatin1String("text")).toString());
        const QString href = link.value(QLatin1String("href")).toString();
        if (text.isEmpty() || href.isEmpty())
            continue;
        QTextCursor found = doc->find(text, from, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            continue;
        QTextCharFormat f;
        f.setAnchor(true);
        f.setAnchorHref(href);
        found.mergeCharFormat(f);
        // A new cursor without a selection, placed at the end of the match, so the next search
        // begins after it.
        from = QTextCursor(doc);
        from.setPosition(found.selectionEnd());
    }
}
} // namespace

QJsonObject Rtf::toJson(const QTextDocument* doc)
{
    const QFont defaultFont = doc->defaultFont();
    QJsonArray paragraphs;
    QJsonArray links;
    int images = 0;
    QString linkText;
    QString linkHref;
    // Records the link collected so far, if it had an href, and starts a new one. Consecutive
    // fragments with the same href form one link.
    auto endLink = [&] {
        if (!linkHref.isEmpty())
            links.append(QJsonObject{{QStringLiteral("text"), jsonText(linkText)},
                                     {QStringLiteral("href"), linkHref}});
        linkText.clear();
        linkHref.clear();
    };

    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QJsonArray runs;
        QString runText;
        // True once the run holds a fragment that is not a picture. Until then the run's format
        // follows the pictures in it.
        bool runHasText = false;
        EffectiveFormat runFormat;
        auto endRun = [&] {
            if (!runText.isEmpty())
                runs.append(runObject(runText, runFormat));
            runText.clear();
            runHasText = false;
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const EffectiveFormat f = effectiveFormat(cf, defaultFont);
            const QString text = fragment.text();
            if (cf.isImageFormat()) {
                // A picture joins the run it stands in (unless it links elsewhere); a run that has only
                // pictures so far takes their format.
                images += static_cast<int>(text.count(QChar::ObjectReplacementCharacter));
                if (f.href != runFormat.href && !runText.isEmpty())
                    endRun();
                if (!runHasText)
                    runFormat = f;
            } else {
                // The family is not compared and JSON has no field for it, so a change of font
                // alone does not split a run.
                const bool same = f.bold == runFormat.bold && f.italic == runFormat.italic &&
                                  f.underline == runFormat.underline && f.pointSize == runFormat.pointSize &&
                                  f.color == runFormat.color && f.href == runFormat.href;
                // For example, a bold "Hi " followed by a plain "there" gives two runs.
                if (runHasText && !same)
                    endRun();
                if (!runHasText)
                    runFormat = f;
                runHasText = true;
            }
            // A picture's U+FFFC joins the run text, and also the link text when the picture is a
            // link.
            runText += text;
            // Any change of href closes the link being collected, including a change to no link.
            if (f.href != linkHref)
                endLink();
            linkHref = f.href;
            if (!f.href.isEmpty())
                linkText += text;
        }
        // A run or a link never continues across a paragraph break, because both are closed at the
        // end of every block.
        endRun();
        endLink();
        paragraphs.append(QJsonObject{{QStringLiteral("align"), alignName(block.blockFormat().alignment())},
                                      {QStringLiteral("runs"), runs}});
    }
    return QJsonObject{{QStringLiteral("paragraphs"), paragraphs},
                       {QStringLiteral("images"), images},
                       {QStringLiteral("links"), links}};
}

bool Rtf::fromJson(const QJsonObject& json, QTextDocument* doc, QString* error)
{
    // Only "paragraphs" is checked. A paragraph or run that is not an object reads as an empty
    // one, which gives left alignment, no runs or empty plain text.
    const QJsonValue paragraphs = json.value(QLatin1String("paragraphs"));
    if (!paragraphs.isArray()) {
        if (error)
            *error = QStringLiteral("\"paragraphs\" is missing or not a list");
        return false;
    }
    // The document is cleared only after the check passes, so JSON that is rejected leaves doc as
    // it was.
    doc->clear();
    QTextCursor cursor(doc);
    bool first = true;
    bool runLinks = false;
    for (const QJsonValue& p : paragraphs.toArray()) {
        const QJsonObject paragraph = p.toObject();
        QTextBlockFormat bf;
        bf.setAlignment(alignFromName(paragraph.value(QLatin1String("align")).toString()));
        // A cleared document already holds one block, so the first paragraph reuses it and only
        // later paragraphs insert new blocks. An empty list leaves one empty block.
        if (first)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf);
        first = false;
        for (const QJsonValue& r : paragraph.value(QLatin1String("runs")).toArray()) {
            const QJsonObject run = r.toObject();
            // As soon as any run has an "href" key, the runs' own links are used and the "links"
            // list is ignored.
            runLinks = runLinks || run.contains(QLatin1String("href"));
            cursor.insertText(documentText(run.value(QLatin1String("text")).toString()), charFormatOf(run));
        }
    }
    if (!runLinks)
        applyLinks(json.value(QLatin1String("links")).toArray(), doc);
    return true;
}
