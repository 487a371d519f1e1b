#pragma once
// A test's files as bytes: written whole, read back whole for byte-for-byte comparison.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace FileBytes
{
// Writes the bytes as the whole file (a failure fails the test).
inline void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}
// The whole file; "<missing>" when it cannot be read.
inline QByteArray of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace FileBytes
