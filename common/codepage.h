#pragma once
// 8-bit text of the shared files and datagrams: Windows-1252, with the bytes that code page leaves
// undefined read as Latin-1, so that files written by other PCs read back byte for byte.
#include <QByteArray>
#include <QString>

namespace CodePage
{
QString toUnicode(const QByteArray& bytes);
// Characters without a Windows-1252 byte become '?'.
QByteArray fromUnicode(const QString& text);
} // namespace CodePage
