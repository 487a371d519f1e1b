// Benchmark of the look for missed messages at start-up: the Messages folder with 10,000 addressing
// files of the retention period (one in a hundred addressed to the user who starts), read on a first
// start (nothing seen yet: every file is read), and on an ordinary start (the last look an hour ago:
// only the names are listed and the newest files read). Prints the median of several runs beside the
// same look in a folder without addressing files. Not a test.
#include "common/missed/addressingfile.h"
#include "common/missed/missedscan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
double medianMs(int runs, const std::function<int()>& look, int* found)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        *found = look();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    QTemporaryDir empty, full;
    QDir().mkpath(empty.filePath("Messages"));
    const QString msgPath = full.filePath("Messages");
    QDir().mkpath(msgPath);
    const QDateTime now = QDateTime::currentDateTime();
    // Spread over the retention period of 7 days, newest last.
    for (int i = 0; i < files; ++i) {
        const QDateTime at = now.addSecs(-qint64(i) * 7 * 24 * 3600 / files - 60);
        const QString name =
            at.toString("yyyyMMddHHmmss") + (i == 0 ? QString() : QStringLiteral("-%1").arg(i)) + ".rtf";
        QFile rtf(QDir(msgPath).filePath(name));
        rtf.open(QIODevice::WriteOnly);
        rtf.write("{\\rtf1 benchmark}");
        const QString to =
            i % 100 == 0 ? QStringLiteral("usr|bench|admin|") : QStringLiteral("usr|somebody|admin|");
        AddressingFile::write(msgPath, name, {to + name, QStringLiteral("usr|other|admin|") + name});
    }
    const MissedScan::Me me{QStringLiteral("bench"), QStringLiteral("oxoooooooooooooo")};
    const QDate purged = MissedScan::purgedThrough(QStringLiteral("7"), now.date());
    MissedScan::State recent;
    recent.scanned(now.addSecs(-3600));

    std::printf("Look for missed messages: %d addressing files in the retention period, median of %d runs\n",
                files, runs);
    std::printf("%-44s %10s %8s\n", "case", "ms", "found");
    const auto row = [runs](const char* name, const std::function<int()>& look) {
        int found = 0;
        const double ms = medianMs(runs, look, &found);
        std::printf("%-44s %10.1f %8d\n", name, ms, found);
    };
    const QString emptyPath = empty.filePath("Messages");
    row("no addressing files",
        [&] { return int(MissedScan::scan(emptyPath, me, {}, purged).entries.size()); });
    row("first start: every file read", [&] {
        const MissedScan::Result r = MissedScan::scan(msgPath, me, {}, purged);
        return int(MissedScan::State().unlisted(r.entries).size());
    });
    row("last look an hour ago", [&] {
        const MissedScan::Result r = MissedScan::scan(msgPath, me, recent.scanFrom(), purged);
        return int(recent.unlisted(r.entries).size());
    });
    return 0;
}
