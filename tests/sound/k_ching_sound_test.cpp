// SPDX-License-Identifier: MIT
// The built K-Ching.wav is what a till sounds like, not a beep: a short 16-bit mono file that
// opens with a mechanical clunk and then rings like a bell, with several partials that are not
// harmonics of one tone, dying away.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zelvora {
namespace {

struct Wave {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<double> samples;  // full scale 1.0
};

Wave load(const QString& path)
{
    Wave w;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = file.readAll();
    qsizetype at = 12;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const auto size =
            static_cast<qsizetype>(qFromLittleEndian<quint32>(b.constData() + at + 4));
        const qsizetype body = at + 8;
        if (size > b.size() - body)
            break;
        if (id == "fmt " && size >= 16) {
            w.format = qFromLittleEndian<quint16>(b.constData() + body);
            w.channels = qFromLittleEndian<quint16>(b.constData() + body + 2);
            w.rate = static_cast<int>(qFromLittleEndian<quint32>(b.constData() + body + 4));
            w.bits = qFromLittleEndian<quint16>(b.constData() + body + 14);
        } else if (id == "data" && w.bits == 16) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                w.samples.push_back(qFromLittleEndian<qint16>(b.constData() + body + i) / 32768.0);
        }
        at = body + size + (size & 1);
    }
    return w;
}

double rmsDb(const Wave& w, double fromS, double lengthS)
{
    const auto from = static_cast<std::size_t>(fromS * w.rate);
    const auto count = static_cast<std::size_t>(lengthS * w.rate);
    double sum = 0;
    for (std::size_t i = from; i < from + count && i < w.samples.size(); ++i)
        sum += w.samples[i] * w.samples[i];
    return 10 * std::log10(sum / static_cast<double>(count) + 1e-20);
}

class KChingSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        wave_ = load(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("K-Ching.wav")));
        ASSERT_FALSE(wave_.samples.empty());
    }
    Wave wave_;
};

TEST_F(KChingSound, IsAShortSixteenBitMonoPcmFileThatNeverClips)
{
    EXPECT_EQ(wave_.format, 1);
    EXPECT_EQ(wave_.channels, 1);
    EXPECT_EQ(wave_.bits, 16);
    EXPECT_EQ(wave_.rate, 44100);
    const double seconds = static_cast<double>(wave_.samples.size()) / wave_.rate;
    EXPECT_GT(seconds, 0.4);
    EXPECT_LT(seconds, 1.0);
    double peak = 0;
    for (double s : wave_.samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 0.99);
    EXPECT_GT(peak, 0.5);
}

TEST_F(KChingSound, ClunkThenBellStrikeThenDecay)
{
    // The drawer: sound from the very start, before the bell.
    EXPECT_GT(rmsDb(wave_, 0.0, 0.02), -30);
    // The strike is the loudest moment, and the ring dies away after it; its detuned partials
    // beat, so a window may come out a little louder than the one before.
    const double strike = rmsDb(wave_, 0.085, 0.03);
    EXPECT_GT(strike, rmsDb(wave_, 0.0, 0.08));
    double previous = strike;
    for (double t = 0.2; t < 0.85; t += 0.1) {
        const double level = rmsDb(wave_, t, 0.05);
        EXPECT_LT(level, previous + 3) << "at " << t << " s";
        previous = level;
    }
    EXPECT_LT(rmsDb(wave_, 0.8, 0.05), rmsDb(wave_, 0.2, 0.05) - 10);
    EXPECT_LT(previous, strike - 15);
}

TEST_F(KChingSound, RingsWithSeveralInharmonicPartials)
{
    // The magnitude spectrum of 4096 samples of the ring, 10 Hz apart from 500 Hz to 15 kHz.
    const auto start = static_cast<std::size_t>(0.12 * wave_.rate);
    const int n = 4096;
    ASSERT_GT(wave_.samples.size(), start + n);
    std::vector<double> level;
    const double stepHz = 10;
    for (double f = 500; f <= 15000; f += stepHz) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
            const double phase = 2 * std::numbers::pi * f * i / wave_.rate;
            re += window * wave_.samples[start + static_cast<std::size_t>(i)] * std::cos(phase);
            im -= window * wave_.samples[start + static_cast<std::size_t>(i)] * std::sin(phase);
        }
        level.push_back(std::hypot(re, im));
    }
    double top = 0;
    for (double v : level)
        top = std::max(top, v);
    // Peaks within 30 dB of the strongest, at least 100 Hz apart.
    std::vector<double> peaks;
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        if (level[i] >= level[i - 1] && level[i] > level[i + 1] && level[i] > top * 0.0316) {
            const double hz = 500 + stepHz * static_cast<double>(i);
            if (peaks.empty() || hz - peaks.back() > 100)
                peaks.push_back(hz);
        }
    }
    ASSERT_GE(peaks.size(), 4u) << "a beep, not a bell";
    // A bell's overtones are not whole multiples of its lowest tone.
    int inharmonic = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i) {
        const double ratio = peaks[i] / peaks[0];
        if (std::abs(ratio - std::round(ratio)) > 0.1)
            ++inharmonic;
    }
    EXPECT_GE(inharmonic, 2);
}

}  // namespace
}  // namespace zelvora
