#pragma once
// A document as JSON, for tools and tests:
// {"paragraphs":[{"align":"left|center|right|justify",
//                 "runs":[{"text":"Hi","bold":true,"italic":false,"underline":false,"size":12,
//                          "color":"#c00000","href":"..."}]}],
//  "images":0,"links":[{"text":"...","href":"..."}]}
// size is in points, color is null when automatic, href appears only on link runs. In run text a
// line break is "\n", a tab "\t" and a picture U+FFFC.
#include <QJsonObject>
#include <QString>

class QTextDocument;

namespace Rtf
{

QJsonObject toJson(const QTextDocument* doc);

// Fills doc (cleared first) from such JSON. Links come from the runs' href, or else from the
// "links" list, matched in order against the text. Pictures cannot be rebuilt and are dropped.
// Returns false with *error when the JSON does not describe a document.
bool fromJson(const QJsonObject& json, QTextDocument* doc, QString* error = nullptr);

} // namespace Rtf
