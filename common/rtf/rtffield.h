#pragma once
// Field instructions (the text of {\*\fldinst ...}) that the reader turns into formatting.
#include <QString>

namespace Rtf
{

// Target of a HYPERLINK field: the address, with "#bookmark" for a \l switch; empty when the
// instruction is not a hyperlink or names no target.
QString hyperlinkTarget(const QString& instruction);

// HYPERLINK instruction for an address, as our writer puts it inside \fldinst (before RTF
// escaping).
QString hyperlinkInstruction(const QString& href);

} // namespace Rtf
