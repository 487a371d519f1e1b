// The LAN datagrams: how received texts split into kind and fields, how the builders put them
// together, which user a datagram addresses, how control commands are recognised, and the 8-bit text
// on the wire. Bad input (junk, NULs, truncation, oversized datagrams) must never crash the reader.
#include "common/protocol/datagram.h"

#include <QRandomGenerator>
#include <QtTest>

using Datagram::CommandKind;
using Datagram::Kind;

Q_DECLARE_METATYPE(Datagram::Kind)
Q_DECLARE_METATYPE(Datagram::CommandKind)

namespace
{
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Usr:
        return "Usr";
    case Kind::Grp:
        return "Grp";
    case Kind::Ctu:
        return "Ctu";
    case Kind::Ctg:
        return "Ctg";
    case Kind::Sch:
        return "Sch";
    case Kind::Empty:
        return "Empty";
    case Kind::Unknown:
        return "Unknown";
    case Kind::Malformed:
        return "Malformed";
    }
    return "?";
}

// Fields that do not belong to a kind stay empty; checking them all catches a field filled from the
// wrong separator.
void checkFields(const Datagram::Decoded& d, const QString& recipient, const QString& mask,
                 const QString& senderRaw, const QString& file, const QString& command)
{
    QCOMPARE(d.recipient, recipient);
    QCOMPARE(d.mask, mask);
    QCOMPARE(d.senderRaw, senderRaw);
    QCOMPARE(d.sender, senderRaw.trimmed());
    QCOMPARE(d.file, file);
    QCOMPARE(d.command, command);
}
} // namespace

namespace QTest
{
template <> char* toString(const Kind& k)
{
    return qstrdup(kindName(k));
}
} // namespace QTest

class tst_Datagram : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void truncatedDatagramsNeverDecodeAsComplete();
    void oversizedDatagrams();
    void junkNeverBreaksTheReader();

    void buildersWriteTheWireForm_data();
    void buildersWriteTheWireForm();
    void builtDatagramsDecodeToTheirFields_data();
    void builtDatagramsDecodeToTheirFields();
    void groupMask_data();
    void groupMask();

    void groupsMatch_data();
    void groupsMatch();
    void isAddressed_data();
    void isAddressed();

    void parseCommand_data();
    void parseCommand();

    void windows1252OnTheWire_data();
    void windows1252OnTheWire();
    void everyByteSurvivesTheWire();
};

void tst_Datagram::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("senderRaw");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("command");

    const QString none;
    // Messages.
    QTest::newRow("usr") << u("usr|maria|peter|20261212093000.rtf") << Kind::Usr << u("maria") << none
                         << u("peter") << u("20261212093000.rtf") << none;
    QTest::newRow("grp") << u("grp|oxoooooooooooooo|peter|F") << Kind::Grp << none << u("oxoooooooooooooo")
                         << u("peter") << u("F") << none;
    QTest::newRow("file holds separators") << u("usr|maria|peter|a|b||c.rtf") << Kind::Usr << u("maria")
                                           << none << u("peter") << u("a|b||c.rtf") << none;
    QTest::newRow("sender padded") << u("grp|xooooooooooooooo|  peter \t|f.rtf") << Kind::Grp << none
                                   << u("xooooooooooooooo") << u("  peter \t") << u("f.rtf") << none;
    QTest::newRow("every field empty") << u("usr|||") << Kind::Usr << none << none << none << none << none;
    QTest::newRow("recipient kept exactly")
        << u("usr| Maria |peter|f") << Kind::Usr << u(" Maria ") << none << u("peter") << u("f") << none;
    // The first separator need not follow the kind directly.
    QTest::newRow("first separator late")
        << u("usrX|maria|peter|f") << Kind::Usr << u("maria") << none << u("peter") << u("f") << none;

    // Control commands: the command runs to the end and keeps its own separators.
    QTest::newRow("ctg reboot") << u("ctg|xoooooooooooooox|reboot|") << Kind::Ctg << none
                                << u("xoooooooooooooox") << none << none << u("reboot|");
    QTest::newRow("ctu msgbox") << u("ctu|pc-accounts|msgbox|1Backup starts at noon") << Kind::Ctu
                                << u("pc-accounts") << none << none << none
                                << u("msgbox|1Backup starts at noon");
    QTest::newRow("ctu shella with separators")
        << u("ctu|maria|shella|/usr/bin/backup --from a|b --to 'c|d'") << Kind::Ctu << u("maria") << none
        << none << none << u("shella|/usr/bin/backup --from a|b --to 'c|d'");
    QTest::newRow("ctu empty command")
        << u("ctu|maria|") << Kind::Ctu << u("maria") << none << none << none << none;

    // Scheduler, empty and unknown texts carry no message fields.
    QTest::newRow("empty datagram") << QString() << Kind::Empty << none << none << none << none << none;
    QTest::newRow("schupd") << u("schupdpc-sched") << Kind::Sch << none << none << none << none << none;
    QTest::newRow("sch other") << u("schedule") << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("computer name only")
        << u("pc-accounts") << Kind::Unknown << none << none << none << none << none;
    QTest::newRow("kind upper case") << u("USR|maria|peter|f") << Kind::Unknown << none << none << none
                                     << none << none;
    QTest::newRow("leading blank") << u(" usr|maria|peter|f") << Kind::Unknown << none << none << none << none
                                   << none;
    QTest::newRow("shorter than a kind") << u("us") << Kind::Unknown << none << none << none << none << none;
    QTest::newRow("only separators") << u("|||||") << Kind::Unknown << none << none << none << none << none;

    // Known kinds without the separators their form needs are ignored.
    QTest::newRow("computer name starting usr")
        << u("usrpc01") << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("usr two separators")
        << u("usr|maria|peter") << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("grp one separator")
        << u("grp|xooooooooooooooo") << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("ctu one separator")
        << u("ctu|maria") << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("ctg bare") << u("ctg") << Kind::Malformed << none << none << none << none << none;

    // NUL characters.
    QTest::newRow("NUL in recipient") << QString(u("usr|maria") + QChar(0) + u("|peter|f.rtf"))
                                      << Kind::Malformed << none << none << none << none << none;
    QTest::newRow("NUL in command") << QString(u("ctu|maria|dwnapp|") + QChar(0)) << Kind::Malformed << none
                                    << none << none << none << none;
    QTest::newRow("NULs only") << QString(3, QChar(0)) << Kind::Unknown << none << none << none << none
                               << none;
}

void tst_Datagram::decode()
{
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, recipient);
    QFETCH(QString, mask);
    QFETCH(QString, senderRaw);
    QFETCH(QString, file);
    QFETCH(QString, command);

    const Datagram::Decoded d = Datagram::decode(text);
    QCOMPARE(d.kind, kind);
    checkFields(d, recipient, mask, senderRaw, file, command);
    if (kind == Kind::Sch)
        QCOMPARE(d.computer, text.mid(6));
    else
        QVERIFY(d.computer.isEmpty());
}

// Every prefix of a datagram, as a datagram cut short would arrive: never a complete message before
// the third separator, and the file is exactly what had arrived after it.
void tst_Datagram::truncatedDatagramsNeverDecodeAsComplete()
{
    const QString full = u("usr|maria|peter|20261212093000.rtf");
    const qsizetype p3 = full.indexOf(QLatin1Char('|'), full.indexOf(QLatin1String("|peter")) + 1);
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const QString cut = full.left(n);
        const Datagram::Decoded d = Datagram::decode(cut);
        const Kind expected = n == 0    ? Kind::Empty
                              : n < 3   ? Kind::Unknown
                              : n <= p3 ? Kind::Malformed
                                        : Kind::Usr;
        QVERIFY2(d.kind == expected,
                 qPrintable(QStringLiteral("%1 -> %2").arg(cut, QLatin1String(kindName(d.kind)))));
        if (d.kind == Kind::Usr) {
            QCOMPARE(d.recipient, u("maria"));
            QCOMPARE(d.file, full.mid(p3 + 1, n - p3 - 1));
        }
    }
    const QString control = u("ctu|pc-accounts|updusr|");
    for (qsizetype n = 3; n < control.indexOf(QLatin1String("|updusr")) + 1; ++n)
        QCOMPARE(Datagram::decode(control.left(n)).kind, Kind::Malformed);
}

void tst_Datagram::oversizedDatagrams()
{
    // The largest datagram UDP carries, filled by a long file name.
    const QString head = Datagram::usr(u("maria"), u("peter"), QString());
    const QString longName(Datagram::MaxBytes - head.size(), QLatin1Char('f'));
    const QByteArray wire = Datagram::encode(Datagram::usr(u("maria"), u("peter"), longName));
    QCOMPARE(wire.size(), Datagram::MaxBytes);
    Datagram::Decoded d = Datagram::decode(Datagram::decodeBytes(wire));
    QCOMPARE(d.kind, Kind::Usr);
    QCOMPARE(d.recipient, u("maria"));
    QCOMPARE(d.file, longName);

    // Far beyond any datagram: one long field, and separators only.
    const QByteArray huge = QByteArray("ctg|") + QByteArray(1 << 20, 'x') + "|dwnapp|";
    d = Datagram::decode(Datagram::decodeBytes(huge));
    QCOMPARE(d.kind, Kind::Ctg);
    QCOMPARE(d.mask.size(), 1 << 20);
    QCOMPARE(d.command, u("dwnapp|"));
    QVERIFY(Datagram::groupsMatch(d.mask, u("xooooooooooooooo")));

    d = Datagram::decode(Datagram::decodeBytes(QByteArray("grp") + QByteArray(Datagram::MaxBytes - 3, '|')));
    QCOMPARE(d.kind, Kind::Grp);
    QVERIFY(d.mask.isEmpty() && d.senderRaw.isEmpty());
    QCOMPARE(d.file.size(), Datagram::MaxBytes - 6);
}

// Random bytes, biased towards the kinds and the separator so that the field splitting runs on them.
// Whatever arrives, the fields before the file or command hold no separator and the datagram ends
// with exactly the fields the reader returned.
void tst_Datagram::junkNeverBreaksTheReader()
{
    QRandomGenerator rng(20261212);
    const QByteArray kinds[] = {"usr", "grp", "ctu", "ctg", "sch", "schupd", "", "us"};
    int known = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes = kinds[rng.bounded(8)];
        const int length = rng.bounded(60);
        for (int i = 0; i < length; ++i) {
            const int pick = rng.bounded(40);
            bytes.append(pick < 10 ? '|' : pick == 10 ? '\0' : static_cast<char>(rng.bounded(256)));
        }
        const QString text = Datagram::decodeBytes(bytes);
        const Datagram::Decoded d = Datagram::decode(text);
        const QString where = QString::fromLatin1(bytes.toHex());
        switch (d.kind) {
        case Kind::Usr:
        case Kind::Grp: {
            ++known;
            const QString to = d.kind == Kind::Usr ? d.recipient : d.mask;
            QVERIFY2(!to.contains(QLatin1Char('|')) && !d.senderRaw.contains(QLatin1Char('|')),
                     qPrintable(where));
            QVERIFY2(text.endsWith(QLatin1Char('|') + to + QLatin1Char('|') + d.senderRaw + QLatin1Char('|') +
                                   d.file),
                     qPrintable(where));
            QVERIFY2(!text.contains(QChar(0)), qPrintable(where));
            break;
        }
        case Kind::Ctu:
        case Kind::Ctg: {
            ++known;
            const QString to = d.kind == Kind::Ctu ? d.recipient : d.mask;
            QVERIFY2(!to.contains(QLatin1Char('|')), qPrintable(where));
            QVERIFY2(text.endsWith(QLatin1Char('|') + to + QLatin1Char('|') + d.command), qPrintable(where));
            QVERIFY2(!text.contains(QChar(0)), qPrintable(where));
            break;
        }
        case Kind::Empty:
            QVERIFY(bytes.isEmpty());
            break;
        default:
            break;
        }
    }
    // The bias above must actually have produced complete datagrams to check.
    QVERIFY2(known > 500, qPrintable(QString::number(known)));
}

void tst_Datagram::buildersWriteTheWireForm_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("wire");
    QTest::newRow("usr") << Datagram::usr(u("maria"), u("peter"), u("20261212093000.rtf"))
                         << u("usr|maria|peter|20261212093000.rtf");
    QTest::newRow("grp") << Datagram::grp(Datagram::groupMask({2}), u("peter"), u("F"))
                         << u("grp|oxoooooooooooooo|peter|F");
    QTest::newRow("ctg") << Datagram::ctg(Datagram::groupMask({1, 16}), u("reboot|"))
                         << u("ctg|xoooooooooooooox|reboot|");
    QTest::newRow("ctu") << Datagram::ctu(u("pc-accounts"), u("msgbox|1Backup starts at noon"))
                         << u("ctu|pc-accounts|msgbox|1Backup starts at noon");
    QTest::newRow("schupd") << Datagram::schupd(u("pc-sched")) << u("schupdpc-sched");
}

void tst_Datagram::buildersWriteTheWireForm()
{
    QFETCH(QString, built);
    QFETCH(QString, wire);
    QCOMPARE(built, wire);
}

void tst_Datagram::builtDatagramsDecodeToTheirFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("addressee");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("payload"); // file, command or computer

    QTest::newRow("usr accented") << Datagram::usr(u("josé"), u("Renée Müller"), u("café 2026.rtf"))
                                  << Kind::Usr << u("josé") << u("Renée Müller") << u("café 2026.rtf");
    QTest::newRow("usr empty file") << Datagram::usr(u("maria"), u("peter"), QString()) << Kind::Usr
                                    << u("maria") << u("peter") << QString();
    QTest::newRow("grp file with separators")
        << Datagram::grp(Datagram::groupMask({3, 9}), u("peter"), u("a|b.rtf")) << Kind::Grp
        << u("ooxoooooxooooooo") << u("peter") << u("a|b.rtf");
    QTest::newRow("ctu shella") << Datagram::ctu(u("maria"), u("shella|sh -c 'a | b'")) << Kind::Ctu
                                << u("maria") << QString() << u("shella|sh -c 'a | b'");
    QTest::newRow("ctg dwnapp") << Datagram::ctg(Datagram::groupMask({}), u("dwnapp|")) << Kind::Ctg
                                << u("oooooooooooooooo") << QString() << u("dwnapp|");
    QTest::newRow("schupd") << Datagram::schupd(u("pc-sched")) << Kind::Sch << QString() << QString()
                            << u("pc-sched");
    QTest::newRow("schupd euro") << Datagram::schupd(u("€-pc")) << Kind::Sch << QString() << QString()
                                 << u("€-pc");
}

// Through the wire and back: what a sender builds is what the receiver reads.
void tst_Datagram::builtDatagramsDecodeToTheirFields()
{
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, addressee);
    QFETCH(QString, sender);
    QFETCH(QString, payload);

    const Datagram::Decoded d = Datagram::decode(Datagram::decodeBytes(Datagram::encode(text)));
    QCOMPARE(d.kind, kind);
    switch (kind) {
    case Kind::Usr:
    case Kind::Grp:
        QCOMPARE(kind == Kind::Usr ? d.recipient : d.mask, addressee);
        QCOMPARE(d.sender, sender);
        QCOMPARE(d.file, payload);
        break;
    case Kind::Ctu:
    case Kind::Ctg:
        QCOMPARE(kind == Kind::Ctu ? d.recipient : d.mask, addressee);
        QCOMPARE(d.command, payload);
        break;
    default:
        QCOMPARE(d.computer, payload);
        break;
    }
}

void tst_Datagram::groupMask_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QString>("mask");
    QTest::newRow("none") << QList<int>{} << u("oooooooooooooooo");
    QTest::newRow("first") << QList<int>{1} << u("xooooooooooooooo");
    QTest::newRow("last") << QList<int>{16} << u("ooooooooooooooox");
    QTest::newRow("several, any order, repeated") << QList<int>{16, 2, 9, 2} << u("oxooooooxoooooox");
    QTest::newRow("out of range ignored") << QList<int>{0, -1, 17, 100, 5} << u("ooooxooooooooooo");
}

void tst_Datagram::groupMask()
{
    QFETCH(QList<int>, groups);
    QFETCH(QString, mask);
    QCOMPARE(Datagram::groupMask(groups), mask);
}

void tst_Datagram::groupsMatch_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("userGroups");
    QTest::addColumn<bool>("match");
    QTest::newRow("first position") << u("xooooooooooooooo") << u("xooooooooooooooo") << true;
    QTest::newRow("last position") << u("ooooooooooooooox") << u("xoooooooooooooox") << true;
    QTest::newRow("one of several") << u("oxoxoooooooooooo") << u("oooxxxoooooooooo") << true;
    QTest::newRow("no overlap") << u("xoxoxoxoxoxoxoxo") << u("oxoxoxoxoxoxoxox") << false;
    QTest::newRow("empty mask") << u("oooooooooooooooo") << u("xxxxxxxxxxxxxxxx") << false;
    QTest::newRow("short mask, group inside it") << u("ox") << u("oxoooooooooooooo") << true;
    QTest::newRow("short mask, group beyond it") << u("ox") << u("ooxooooooooooooo") << false;
    QTest::newRow("short user groups") << u("ooooooooooooooox") << u("xooo") << false;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("beyond group 16") << u("oooooooooooooooox") << u("oooooooooooooooox") << false;
    QTest::newRow("upper case X") << u("Xooooooooooooooo") << u("Xooooooooooooooo") << false;
}

void tst_Datagram::groupsMatch()
{
    QFETCH(QString, mask);
    QFETCH(QString, userGroups);
    QFETCH(bool, match);
    QCOMPARE(Datagram::groupsMatch(mask, userGroups), match);
}

void tst_Datagram::isAddressed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("userGroups");
    QTest::addColumn<bool>("addressed");
    const QString groups2 = u("oxoooooooooooooo");
    QTest::newRow("usr to me") << u("usr|maria|peter|f") << u("maria") << groups2 << true;
    QTest::newRow("usr to another") << u("usr|mario|peter|f") << u("maria") << groups2 << false;
    QTest::newRow("usr case differs") << u("usr|Maria|peter|f") << u("maria") << groups2 << false;
    QTest::newRow("usr padded") << u("usr|maria |peter|f") << u("maria") << groups2 << false;
    QTest::newRow("usr to a group's user ignores groups")
        << u("usr|mario|peter|f") << u("maria") << u("xxxxxxxxxxxxxxxx") << false;
    QTest::newRow("grp my group") << u("grp|oxoooooooooooooo|peter|f") << u("maria") << groups2 << true;
    QTest::newRow("grp other group") << u("grp|xooooooooooooooo|peter|f") << u("maria") << groups2 << false;
    QTest::newRow("grp names me but is a group") << u("grp|maria|peter|f") << u("maria") << groups2 << false;
    QTest::newRow("ctu to me") << u("ctu|pc-accounts|updusr|") << u("pc-accounts") << groups2 << true;
    QTest::newRow("ctu to another") << u("ctu|pc-sales|updusr|") << u("pc-accounts") << groups2 << false;
    QTest::newRow("ctg my group") << u("ctg|xoooooooooooooox|reboot|") << u("maria") << u("ooooooooooooooox")
                                  << true;
    QTest::newRow("ctg other group") << u("ctg|xoooooooooooooox|reboot|") << u("maria") << groups2 << false;
    // Kinds that address nobody, even a user whose id or groups are empty.
    QTest::newRow("empty datagram") << QString() << QString() << QString() << false;
    QTest::newRow("malformed usr") << u("usr|") << QString() << groups2 << false;
    QTest::newRow("malformed ctg") << u("ctg|oxoooooooooooooo") << u("maria") << groups2 << false;
    QTest::newRow("schupd") << u("schupdmaria") << u("maria") << groups2 << false;
    QTest::newRow("unknown") << u("maria") << u("maria") << groups2 << false;
}

void tst_Datagram::isAddressed()
{
    QFETCH(QString, text);
    QFETCH(QString, userId);
    QFETCH(QString, userGroups);
    QFETCH(bool, addressed);
    QCOMPARE(Datagram::isAddressed(Datagram::decode(text), userId, userGroups), addressed);
}

void tst_Datagram::parseCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");

    QTest::newRow("dwnapp") << u("dwnapp|") << CommandKind::DwnApp << QString() << -1 << QString();
    QTest::newRow("logoff") << u("logoff|") << CommandKind::LogOff << QString() << -1 << QString();
    QTest::newRow("reboot") << u("reboot|") << CommandKind::Reboot << QString() << -1 << QString();
    QTest::newRow("shtdwn") << u("shtdwn|") << CommandKind::ShtDwn << QString() << -1 << QString();
    QTest::newRow("updusr") << u("updusr|") << CommandKind::UpdUsr << QString() << -1 << QString();
    // Plain commands match whole only.
    QTest::newRow("logoff with argument")
        << u("logoff|x") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("reboot without separator")
        << u("reboot") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("shtdwn upper case") << u("SHTDWN|") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("empty") << QString() << CommandKind::None << QString() << -1 << QString();

    QTest::newRow("shella") << u("shella|/usr/bin/backup --full") << CommandKind::Shella
                            << u("/usr/bin/backup --full") << -1 << QString();
    QTest::newRow("shella with separators") << u("shella|sh -c 'ls | sort'|x") << CommandKind::Shella
                                            << u("sh -c 'ls | sort'|x") << -1 << QString();
    QTest::newRow("shella nothing to run")
        << u("shella|") << CommandKind::Shella << QString() << -1 << QString();
    QTest::newRow("shella upper case") << u("SHELLA|ls") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("plywav") << u("plywav|Chimes.wav") << CommandKind::PlyWav << u("Chimes.wav") << -1
                            << QString();

    QTest::newRow("msgbox 1") << u("msgbox|1Backup starts at noon") << CommandKind::MsgBox
                              << u("1Backup starts at noon") << 1 << u("Backup starts at noon");
    QTest::newRow("msgbox 0 no text") << u("msgbox|0") << CommandKind::MsgBox << u("0") << 0 << QString();
    QTest::newRow("msgbox 3 text with separators")
        << u("msgbox|3a|b|") << CommandKind::MsgBox << u("3a|b|") << 3 << u("a|b|");
    QTest::newRow("msgbox 7") << u("msgbox|7Hello") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("msgbox 4") << u("msgbox|4Hello") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("msgbox letter") << u("msgbox|AHello") << CommandKind::None << QString() << -1 << QString();
    QTest::newRow("msgbox no digit") << u("msgbox|") << CommandKind::None << QString() << -1 << QString();
}

void tst_Datagram::parseCommand()
{
    QFETCH(QString, command);
    QFETCH(CommandKind, kind);
    QFETCH(QString, argument);
    QFETCH(int, icon);
    QFETCH(QString, text);

    const Datagram::Command c = Datagram::parseCommand(command);
    QCOMPARE(static_cast<int>(c.kind), static_cast<int>(kind));
    QCOMPARE(c.argument, argument);
    QCOMPARE(c.icon, icon);
    QCOMPARE(c.text, text);
}

void tst_Datagram::windows1252OnTheWire_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("accented user") << Datagram::usr(u("josé"), u("peter"), u("f.rtf"))
                                   << QByteArray("usr|jos\xE9|peter|f.rtf");
    QTest::newRow("euro in file") << Datagram::usr(u("maria"), u("peter"), u("€uro.rtf"))
                                  << QByteArray("usr|maria|peter|\x80uro.rtf");
    QTest::newRow("msgbox text") << Datagram::ctg(Datagram::groupMask({1}), u("msgbox|2Café closed — 5 €"))
                                 << QByteArray("ctg|xooooooooooooooo|msgbox|2Caf\xE9 closed \x97 5 \x80");
}

// Byte for byte, so that older PCs and this program read each other's datagrams.
void tst_Datagram::windows1252OnTheWire()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Datagram::encode(text), bytes);
    QCOMPARE(Datagram::decodeBytes(bytes), text);
}

// A file name sent by another PC names the same file here, whatever its bytes.
void tst_Datagram::everyByteSurvivesTheWire()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != '|')
            all.append(static_cast<char>(b));
    }
    const QByteArray wire = QByteArray("usr|maria|peter|") + all;
    const Datagram::Decoded d = Datagram::decode(Datagram::decodeBytes(wire));
    QCOMPARE(d.kind, Kind::Usr);
    QCOMPARE(Datagram::encode(d.file), all);
}

QTEST_APPLESS_MAIN(tst_Datagram)
#include "tst_datagram.moc"
