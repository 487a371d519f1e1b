#pragma once
// Helpers of the fuzz targets: taking typed values from the fuzzer's bytes, a private folder for files,
// and a failed check that ends the run the way a crash does, so that the fuzzer keeps the input.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz
{

// Reads values from the front of the input; what is left is the rest.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size)) {}
    quint8 byte() { return m_at < m_bytes.size() ? quint8(m_bytes.at(m_at++)) : 0; }
    // A number 0 .. count - 1.
    int pick(int count) { return count > 0 ? byte() % count : 0; }
    // A run of at most maxBytes bytes, its length the first byte.
    QByteArray bytes(int maxBytes)
    {
        const int n = qMin<qsizetype>(pick(maxBytes + 1), m_bytes.size() - m_at);
        const QByteArray b = m_bytes.mid(m_at, n);
        m_at += n;
        return b;
    }
    QByteArray rest()
    {
        const QByteArray b = m_bytes.mid(m_at);
        m_at = m_bytes.size();
        return b;
    }
    bool atEnd() const { return m_at >= m_bytes.size(); }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// A folder of the run's own, in memory where /dev/shm takes one, removed at the end of the run.
inline QString folder()
{
    static QTemporaryDir shm(QStringLiteral("/dev/shm/tidings-fuzz-XXXXXX"));
    if (shm.isValid())
        return shm.path();
    static QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/tidings-fuzz-XXXXXX"));
    return temp.path();
}

// A broken property: says which and aborts, which the fuzzer reports like a crash.
[[noreturn]] inline void fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// Bytes shown for a message: printable ASCII as it is, anything else as \xhh.
inline QString shown(const QByteArray& bytes)
{
    QString s;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        s += u >= 0x20 && u < 0x7f && u != '\\' ? QString(QLatin1Char(c))
                                                : QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return s;
}

} // namespace Fuzz
