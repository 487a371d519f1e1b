#pragma once
// Documents shown on a dark desktop: message texts are written in colours chosen on white paper, and
// black or dark blue text on a dark background cannot be read. Display only; the files are untouched.
#include <QPalette>

class QTextDocument;
class QWidget;

namespace ReadableColors
{
// True when the palette's text background (Base) is dark.
bool isDark(const QPalette& palette);
// The contrast ratio of two colours (1 to 21; 4.5 is easy reading, below 2 hard).
double contrast(const QColor& a, const QColor& b);
// On a dark palette, gives every run of text whose own colour hardly stands out from the background
// the palette's text colour instead. A light palette leaves the document as it is.
void fitToBackground(QTextDocument* document, const QPalette& palette);
// An editor whose colours are those of the document it writes: on a dark palette it keeps white paper
// and black text, so that what is typed looks as it will be read.
void usePaper(QWidget* editor, const QPalette& palette);
} // namespace ReadableColors
