// Writes the default incoming-message sound: a short two-tone chime (a high bell note, then a lower
// one), 16-bit mono PCM at 44.1 kHz. Each note is a struck bell: a few partials with a quick attack and
// an exponential decay. The samples are computed, so every build writes the same file.
//   chime OUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSeconds = 0.95;
constexpr double kPeak = 0.7; // -3 dB below full scale

struct Note {
    double start;     // seconds
    double frequency; // Hz of the fundamental
    double decay;     // seconds for the amplitude to fall to 1/e
};

// A bell: the fundamental, a softer octave and a faint twelfth, the higher partials dying sooner.
double bell(const Note& n, double t)
{
    const double s = t - n.start;
    if (s < 0)
        return 0;
    const double attack = std::min(1.0, s / 0.004);
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {3.0, 0.12, 0.4}};
    double v = 0;
    for (const auto& p : partials)
        v += p[1] * std::exp(-s / (n.decay * p[2])) * std::sin(2 * kPi * n.frequency * p[0] * s);
    return attack * v;
}

void put16(std::ofstream& out, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: chime OUT.wav\n");
        return 2;
    }
    const Note notes[] = {{0.0, 1318.51, 0.22}, {0.16, 1046.50, 0.28}}; // E6, then C6
    const int count = static_cast<int>(kSeconds * kRate);
    std::vector<double> mix(static_cast<size_t>(count));
    double loudest = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const Note& n : notes)
            v += bell(n, t);
        // The last 60 ms fade to silence, so the sound ends without a click.
        v *= std::min(1.0, (kSeconds - t) / 0.06);
        mix[static_cast<size_t>(i)] = v;
        loudest = std::max(loudest, std::abs(v));
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(count * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (double v : mix) {
        const auto sample = static_cast<std::int16_t>(std::lround(v / loudest * kPeak * 32767));
        put16(out, static_cast<std::uint16_t>(sample));
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "chime: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
