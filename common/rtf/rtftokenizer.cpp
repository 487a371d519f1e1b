/*
 * Turns RTF bytes into tokens by moving one cursor between m_begin and m_end. next() skips line
 * ends and calls scan(), which reads one token and advances the cursor. Text and Word tokens hold
 * views into the caller's QByteArray, so that data must outlive them. After a \binN word, the
 * caller moves the cursor past raw bytes with takeBinary().
 */
#include "common/rtf/rtftokenizer.h"

#include <climits>

namespace
{
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// The start is clamped to [0, size], so a negative or too large start gives an End token at once.
Rtf::Tokenizer::Tokenizer(const QByteArray& data, qsizetype start)
    : m_begin(data.constData()), m_pos(data.constData() + qBound<qsizetype>(0, start, data.size())),
      m_end(data.constData() + data.size())
{
}

Rtf::Token Rtf::Tokenizer::next()
{
    for (;;) {
        Token t;
        // CR and LF are dropped between tokens, and a text run stops at them, so a line end splits
        // the text into two tokens.
        while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
            ++m_pos;
        if (m_pos >= m_end)
            return t;
        if (scan(t))
            return t;
        // A broken \'h: the escape is dropped and the characters after it read as text.
    }
}

bool Rtf::Tokenizer::scan(Token& t)
{
    const char c = *m_pos;
    if (c == '{') {
        ++m_pos;
        t.type = Token::GroupOpen;
        return true;
    }
    if (c == '}') {
        ++m_pos;
        t.type = Token::GroupClose;
        return true;
    }
    if (c != '\\') {
        const char* start = m_pos;
        while (m_pos < m_end) {
            const char d = *m_pos;
            if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n')
                break;
            ++m_pos;
        }
        t.type = Token::Text;
        t.name = std::string_view(start, static_cast<size_t>(m_pos - start));
        return true;
    }

    ++m_pos; // the backslash
    // t still has type End here, so a backslash at the end of the data ends the input.
    if (m_pos >= m_end)
        return true; // a lone backslash at the very end: End
    if (isLetter(*m_pos)) {
        const char* start = m_pos;
        while (m_pos < m_end && isLetter(*m_pos))
            ++m_pos;
        t.type = Token::Word;
        t.name = std::string_view(start, static_cast<size_t>(m_pos - start));
        bool negative = false;
        // A minus sign counts only before a digit; in "\b-x" the "-x" stays as text.
        if (m_pos + 1 < m_end && *m_pos == '-' && isDigit(m_pos[1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_end && isDigit(*m_pos)) {
            long long value = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                // Once value reaches INT_MAX it stops growing, and one step from below INT_MAX
                // still fits in a long long. "\fs99999999999" therefore gives INT_MAX, and its
                // negative gives -INT_MAX.
                if (value < INT_MAX) // keeps reading the digits, but stops growing
                    value = value * 10 + (*m_pos - '0');
                ++m_pos;
            }
            if (value > INT_MAX)
                value = INT_MAX;
            t.hasParam = true;
            t.param = negative ? -static_cast<int>(value) : static_cast<int>(value);
        }
        if (m_pos < m_end && *m_pos == ' ')
            ++m_pos; // the delimiting space belongs to the control word
        return true;
    }

    const char s = *m_pos++;
    if (s == '\'') {
        const int hi = m_pos < m_end ? hexValue(*m_pos) : -1;
        const int lo = m_pos + 1 < m_end ? hexValue(m_pos[1]) : -1;
        if (hi >= 0 && lo >= 0) {
            m_pos += 2;
            t.type = Token::HexByte;
            t.byte = static_cast<unsigned char>(hi * 16 + lo);
            return true;
        }
        // The backslash and quote are already consumed, so in "\'4z" the "4z" is read as text on
        // the next scan.
        return false;
    }
    t.type = Token::Symbol;
    t.symbol = s;
    return true;
}

std::string_view Rtf::Tokenizer::takeBinary(qint64 n)
{
    const qint64 left = m_end - m_pos;
    // A negative n reads no bytes, and an n past the end reads only what is left.
    if (n < 0)
        n = 0;
    if (n > left)
        n = left;
    std::string_view bytes(m_pos, static_cast<size_t>(n));
    m_pos += n;
    return bytes;
}
