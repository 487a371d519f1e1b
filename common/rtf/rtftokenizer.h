#pragma once
// Splits RTF source into groups, control words, control symbols, \'hh bytes and runs of text.
// Works on the bytes in place; never allocates per token.
#include <QByteArray>
#include <string_view>

namespace Rtf
{

struct Token {
    enum Type { End, GroupOpen, GroupClose, Word, Symbol, HexByte, Text };
    Type type = End;
    std::string_view name; // Word: the letters; Text: the bytes (no CR, LF, braces or backslashes)
    bool hasParam = false;
    int param = 0;          // Word parameter, saturated to the int range
    char symbol = 0;        // Symbol: the character after the backslash
    unsigned char byte = 0; // HexByte: the value of \'hh
};

class Tokenizer
{
public:
    explicit Tokenizer(const QByteArray& data, qsizetype start = 0);
    Token next();
    // After \binN: takes up to n raw bytes (fewer at the end of the data).
    std::string_view takeBinary(qint64 n);
    qsizetype position() const { return m_pos - m_begin; }

private:
    bool scan(Token& t); // false: nothing to return yet, scan again
    const char* m_begin;
    const char* m_pos;
    const char* m_end;
};

} // namespace Rtf
