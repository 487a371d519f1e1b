// The datagram decoder: any bytes off the wire decoded, and what it makes of them checked against the
// builders. Decoding never crashes; the wire text keeps its bytes; the fields of a datagram build the
// datagram's text again; the control command parsed from a text gives that text back.
#include "common/protocol/datagram.h"
#include "tests/fuzz/fuzzcheck.h"

namespace
{
bool marked(const QString& mask, int i)
{
    return i < mask.size() && mask.at(i) == QLatin1Char('x');
}

void checkCommand(const QString& command)
{
    const Datagram::Command c = Datagram::parseCommand(command);
    switch (c.kind) {
    case Datagram::CommandKind::DwnApp:
    case Datagram::CommandKind::LogOff:
    case Datagram::CommandKind::Reboot:
    case Datagram::CommandKind::ShtDwn:
    case Datagram::CommandKind::UpdUsr:
        Fuzz::check(command.size() == 7 && command.endsWith(QLatin1Char('|')), "plain command not whole");
        break;
    case Datagram::CommandKind::Shella:
    case Datagram::CommandKind::PlyWav:
        Fuzz::check(command.mid(7) == c.argument, "command argument");
        break;
    case Datagram::CommandKind::MsgBox:
        Fuzz::check(c.icon >= 0 && c.icon <= 3, "message box icon");
        Fuzz::check(QLatin1String("msgbox|") + QString::number(c.icon) + c.text == command,
                    "message box text");
        break;
    case Datagram::CommandKind::None:
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const QString userGroups = Datagram::decodeBytes(in.bytes(20));
    const QString userId = Datagram::decodeBytes(in.bytes(24));
    const QByteArray wire = in.rest();
    const QString text = Datagram::decodeBytes(wire);
    Fuzz::check(Datagram::encode(text) == wire, "the wire text does not keep its bytes", Fuzz::shown(wire));

    const Datagram::Decoded d = Datagram::decode(text);
    using Datagram::Kind;
    // The text after the kind's first separator, as the builder of the decoded fields writes it.
    const qsizetype p1 = text.indexOf(QLatin1Char('|'));
    const QString tail = p1 < 0 ? QString() : text.mid(p1);
    switch (d.kind) {
    case Kind::Usr:
        Fuzz::check(Datagram::usr(d.recipient, d.senderRaw, d.file).mid(3) == tail, "usr fields");
        Fuzz::check(d.sender == d.senderRaw.trimmed(), "usr sender");
        break;
    case Kind::Grp:
        Fuzz::check(Datagram::grp(d.mask, d.senderRaw, d.file).mid(3) == tail, "grp fields");
        break;
    case Kind::Ctu:
        Fuzz::check(Datagram::ctu(d.recipient, d.command).mid(3) == tail, "ctu fields");
        checkCommand(d.command);
        break;
    case Kind::Ctg:
        Fuzz::check(Datagram::ctg(d.mask, d.command).mid(3) == tail, "ctg fields");
        checkCommand(d.command);
        break;
    case Kind::Sch:
        Fuzz::check(Datagram::schupd(d.computer) == text, "sch fields");
        break;
    case Kind::Empty:
        Fuzz::check(text.isEmpty(), "empty");
        break;
    case Kind::Unknown:
    case Kind::Malformed:
        Fuzz::check(!Datagram::isAddressed(d, userId, userGroups), "an ignored datagram addresses someone");
        break;
    }
    checkCommand(text);

    // Addressing: a user datagram by the exact id, a group datagram by a shared group.
    bool shared = false;
    for (int i = 0; i < Datagram::GroupCount; ++i)
        shared = shared || (marked(d.mask, i) && marked(userGroups, i));
    if (d.kind == Kind::Grp || d.kind == Kind::Ctg)
        Fuzz::check(Datagram::isAddressed(d, userId, userGroups) == shared, "group addressing");
    if (d.kind == Kind::Usr || d.kind == Kind::Ctu)
        Fuzz::check(Datagram::isAddressed(d, userId, userGroups) == (d.recipient == userId),
                    "user addressing");
    Fuzz::check(Datagram::groupsMatch(d.mask, userGroups) == shared, "groups match");
    return 0;
}
