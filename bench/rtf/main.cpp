// bench_rtf: how fast messages are read from and written to RTF, on a large generated message
// (about 5 MB, mixed formatting) and on a typical one (about 2 KB, many iterations), with unrtf
// reading the same files for comparison.
#include "common/rtf/rtfcodec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

namespace
{
// Sixteen words, so that next(16) yields an index from 0 to 15 and every word can be picked.
const char* const kWords[] = {"the",    "message", "office", "meeting", "today", "report",
                              "please", "review",  "draft",  "budget",  "team",  "schedule",
                              "room",   "update",  "notes",  "thanks"};

// A message as people write them: paragraphs of plain text with a few bold, italic, underlined,
// coloured or larger words, a link now and then, some accented and non-Latin characters.
void buildMessage(QTextDocument* doc, int paragraphs)
{
    // A fixed default font gives the document the same base font on every platform and run.
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor c(doc);
    c.beginEditBlock();
    // A fixed seed builds the same message on every run, so timings from separate runs are
    // comparable.
    quint32 seed = 12345;
    auto next = [&seed](int n) {
        // A linear congruential step that wraps modulo 2^32 through quint32 overflow; the high
        // bits after the shift give a value in [0, n), so next(60) gives 0..59 and a paragraph has
        // 20 to 79 words.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
    };
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0) {
            QTextBlockFormat bf;
            // The first paragraph keeps the document's initial block. Multiples of 7 are centred
            // first, so 77 is centred, while 11 or 22 are justified and the rest are left-aligned.
            bf.setAlignment(p % 7 == 0 ? Qt::AlignHCenter : p % 11 == 0 ? Qt::AlignJustify : Qt::AlignLeft);
            c.insertBlock(bf);
        }
        const int words = 20 + next(60);
        for (int w = 0; w < words; ++w) {
            QTextCharFormat f;
            // Cases 0 to 5 out of 40 give about 15% of the words one format each; the others stay
            // plain.
            switch (next(40)) {
            case 0:
                f.setFontWeight(QFont::Bold);
                break;
            case 1:
                f.setFontItalic(true);
                break;
            case 2:
                f.setFontUnderline(true);
                break;
            case 3:
                f.setForeground(QColor(0xC0, 0, 0));
                break;
            case 4:
                f.setFontPointSize(14);
                break;
            case 5:
                f.setAnchor(true);
                f.setAnchorHref(QStringLiteral("https://intranet.example/doc?id=%1").arg(p));
                break;
            default:
                break;
            }
            QString word = QString::fromLatin1(kWords[next(16)]);
            // About one word in 40 gets accented Latin text and one in 80 gets non-Latin text, so
            // the codec meets characters outside ASCII.
            if (next(40) == 0)
                word += QString::fromUtf8(" Grüße €");
            if (next(80) == 0)
                word += QString::fromUtf8(" Ω中文");
            c.insertText(word, f);
            // The separator takes an empty format so a word's formatting never runs on into the
            // space; the last word of a paragraph ends with a period.
            c.insertText(w + 1 < words ? QStringLiteral(" ") : QStringLiteral("."), QTextCharFormat());
        }
        // Paragraphs 0, 5, 10 and so on get a U+2028 line separator and a tab inside the
        // paragraph.
        if (p % 5 == 0)
            c.insertText(QStringLiteral("\u2028\tsecond line"), QTextCharFormat());
    }
    c.endEditBlock();
}

// The RTF is encoded once from the generated document; iterations is how many reads and writes one
// timing round makes.
struct Sample {
    QString name;
    QByteArray rtf;
    int iterations;
};

struct Times {
    double readMs = 0;  // per message
    double writeMs = 0; // per message
};

// One untimed warm-up read comes first. Each phase reports the best of three rounds as
// milliseconds per message; for example, 2000 reads in 400 ms give 0.2. Writes encode the document
// left by the last read.
Times measure(const Sample& s)
{
    QTextDocument doc;
    Rtf::read(s.rtf, &doc); // warm up
    Times t;
    QElapsedTimer timer;
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        for (int i = 0; i < s.iterations; ++i)
            Rtf::read(s.rtf, &doc);
        best = std::min(best, timer.nsecsElapsed() / 1e6 / s.iterations);
    }
    t.readMs = best;
    best = 1e18;
    qsizetype sink = 0;
    for (int round = 0; round < 3; ++round) {
        timer.start();
        for (int i = 0; i < s.iterations; ++i)
            sink += Rtf::write(&doc).size();
        best = std::min(best, timer.nsecsElapsed() / 1e6 / s.iterations);
    }
    // writeMs counts only when some write produced bytes; otherwise it is 0, and mbPerSecond then
    // shows a rate of 0.
    t.writeMs = sink > 0 ? best : 0;
    return t;
}

// Milliseconds per message for `unrtf --text`, process start included; -1 when it fails.
double measureUnrtf(const QString& unrtf, const QString& file, int runs)
{
    // A single timer spans all runs, process starts included. Output is discarded, and one timeout
    // (120 s) or non-zero exit abandons the whole measurement.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(unrtf, {QStringLiteral("--text"), file});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return -1;
    }
    return timer.nsecsElapsed() / 1e6 / runs;
}

// Decimal megabytes per second: 5,000,000 bytes in 250 ms give 20. A time of 0 or less gives 0
// instead of dividing by it.
double mbPerSecond(qsizetype bytes, double ms)
{
    return ms > 0 ? bytes / 1e6 / (ms / 1000.0) : 0;
}

// Decimal units: 5,240,000 bytes show as "5.24 MB" and 1,500 as "1.5 KB".
QString sizeText(qsizetype bytes)
{
    return bytes >= 1000000 ? QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 2)
                            : QStringLiteral("%1 KB").arg(bytes / 1e3, 0, 'f', 1);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the benchmark run without a display; a platform the user has
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QList<Sample> samples;
    {
        QTextDocument large;
        buildMessage(&large, 9000);
        samples.append({QStringLiteral("large"), Rtf::write(&large), 1});
        QTextDocument typical;
        buildMessage(&typical, 3);
        samples.append({QStringLiteral("typical"), Rtf::write(&typical), 2000});
    }

    QTemporaryDir dir;
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    std::printf("%-8s %9s  %10s %10s  %10s %10s  %10s %10s\n", "message", "size", "read ms", "read MB/s",
                "write ms", "write MB/s", "unrtf ms", "unrtf MB/s");
    for (const Sample& s : samples) {
        const Times t = measure(s);
        // The file exists only for unrtf; the codec's own timings work on the bytes in memory.
        const QString file = dir.filePath(s.name + QLatin1String(".rtf"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(s.rtf);
        f.close();
        QString unrtfMs = QStringLiteral("-");
        QString unrtfRate = QStringLiteral("-");
        if (!unrtf.isEmpty()) {
            // unrtf runs 50 times for the many-iteration message and once for the large one.
            const double ms = measureUnrtf(unrtf, file, s.iterations > 1 ? 50 : 1);
            if (ms >= 0) {
                unrtfMs = QString::number(ms, 'f', 3);
                unrtfRate = QString::number(mbPerSecond(s.rtf.size(), ms), 'f', 1);
            }
        }
        std::printf("%-8s %9s  %10.3f %10.1f  %10.3f %10.1f  %10s %10s\n", qPrintable(s.name),
                    qPrintable(sizeText(s.rtf.size())), t.readMs, mbPerSecond(s.rtf.size(), t.readMs),
                    t.writeMs, mbPerSecond(s.rtf.size(), t.writeMs), qPrintable(unrtfMs),
                    qPrintable(unrtfRate));
    }
    if (unrtf.isEmpty())
        std::printf("unrtf not installed\n");
    // samples.last() is the typical message.
    std::printf("(best of 3 rounds; the typical message is read and written %d times a round; unrtf times\n"
                " include starting the process)\n",
                samples.last().iterations);
    return 0;
}
