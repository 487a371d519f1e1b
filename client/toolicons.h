#pragma once
// Pictures of the editor's toolbar buttons, drawn at run time so they follow the screen's scale.
#include <QIcon>

namespace ToolIcons
{
enum class Align { Left, Center, Right };
// A symbol or letter drawn in the button's text colour.
QIcon glyph(const QString& text, bool bold = false, bool italic = false, bool underline = false);
QIcon Alignment(Align align);
QIcon textColor();
QIcon printer();
QIcon Clipboard();
} // namespace ToolIcons
