/*
 * Plays WAV files through QSoundEffect and limits each play by a timeout taken from the file's
 * header. A waiting play runs a local event loop that ends at the effect's end, at a load error or
 * at the timeout. A non-waiting play creates an effect under m_owner and deletes it on the same
 * events, so playing() counts the effects not yet deleted. beep() calls the given beeper or rings
 * the terminal bell.
 */
#include "common/platform/effectsoundplayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <cstdio>

namespace
{
// Connects the end of the effect (stopped after playing, or failed) to done.
template <typename F> void onEnd(QSoundEffect* effect, QObject* context, F done)
{
    // Only a change to not-playing that comes after a change to playing counts as the end, so a
    // not-playing report before playback starts is ignored.
    auto started = std::make_shared<bool>(false);
    QObject::connect(effect, &QSoundEffect::playingChanged, context, [effect, started, done] {
        if (effect->isPlaying())
            *started = true;
        else if (*started)
            done();
    });
    // A source that fails to load ends the play without ever playing.
    QObject::connect(effect, &QSoundEffect::statusChanged, context, [effect, done] {
        if (effect->status() == QSoundEffect::Error)
            done();
    });
}
} // namespace

EffectSoundPlayer::EffectSoundPlayer(std::function<void()> beeper)
    : m_beeper(std::move(beeper)), m_owner(std::make_unique<QObject>())
{
}

EffectSoundPlayer::~EffectSoundPlayer() = default;

int EffectSoundPlayer::playing() const
{
    // Effects are removed with deleteLater(), so a finished one still counts until the event loop
    // deletes it.
    return static_cast<int>(m_owner->findChildren<QSoundEffect*>(Qt::FindDirectChildrenOnly).size());
}

qint64 EffectSoundPlayer::wavDurationMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    // Chunks follow: id (4 bytes), size (4 bytes, little-endian), data padded to an even size.
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return -1;
        // The size is bytes 4 to 7 of the chunk header; the first four bytes are the id.
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        const QByteArray id = head.left(4);
        if (id == "fmt ") {
            // Only the first 16 bytes are needed: the byte rate sits at offset 8. For 44100 Hz,
            // stereo, 16-bit it is 176400.
            const QByteArray fmt = file.read(qMin<quint32>(size, 16));
            if (fmt.size() < 16)
                return -1;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // Skips any fmt bytes past 16 and the pad byte of an odd size.
            if (!file.seek(file.pos() + (size - 16) + (size & 1)))
                return -1;
        } else if (id == "data") {
            if (byteRate == 0)
                return -1;
            // A streamed file may give a size past its end.
            const qint64 bytes = qMin<qint64>(size, file.size() - file.pos());
            // For example, 352800 data bytes at 176400 bytes per second give 2000 ms.
            return bytes * 1000 / byteRate;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return -1;
        }
    }
}

int EffectSoundPlayer::timeoutMs(const QString& path, int marginMs)
{
    const qint64 length = wavDurationMs(path);
    // A length of -1 clamps to 0, which leaves the margin alone. Lengths are capped at 10 minutes.
    // A 2000 ms file with the default margin gives 4000.
    return static_cast<int>(qBound(qint64(0), length, qint64(10 * 60 * 1000))) + marginMs;
}

void EffectSoundPlayer::play(const QString& path, bool wait)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const int limit = timeoutMs(path, m_marginMs);
    if (wait) {
        QSoundEffect effect;
        QEventLoop loop;
        // With the loop as context, the connections go away with it.
        onEnd(&effect, &loop, [&loop] { loop.quit(); });
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        effect.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        effect.play();
        // A status already at Error skips the loop. Otherwise exec() returns at the end, at an
        // error or at the timer.
        if (effect.status() != QSoundEffect::Error)
            loop.exec();
        return;
    }
    auto* effect = new QSoundEffect(m_owner.get());
    // Both the end and the timer can call finish; after the effect is destroyed the guard is null,
    // so a later call does nothing.
    QPointer<QSoundEffect> guard(effect);
    const auto finish = [guard] {
        if (guard)
            guard->deleteLater();
    };
    // The effect is the context of its own connections and timer, so all of them go when it is
    // deleted.
    onEnd(effect, effect, finish);
    QTimer::singleShot(limit, effect, finish);
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect->play();
}

void EffectSoundPlayer::beep()
{
    if (m_beeper)
        m_beeper();
    else
        systemBeep();
}

void EffectSoundPlayer::systemBeep()
{
    // No desktop beep was given: the terminal bell.
    std::fputs("\a", stderr);
    // Flushed so that the bell is written at once.
    std::fflush(stderr);
}
