// SPDX-License-Identifier: MIT
// The win sound's length, read from its file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>

#include "sound/wav_file.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

// Builds WAV images in memory and checks the length read from them, then the length of the real
// sound beside the test program. wave() writes a 16-byte fmt chunk and, if asked, a data chunk;
// the table test damages some results to reach the refusing cases. The expected length is the data
// bytes present divided by the byte rate, rounded up: 89 bytes at 88200 a second are just over 1
// ms, so 2.
QByteArray wave(std::uint32_t byteRate, std::uint32_t dataBytes, bool withData = true,
                std::uint16_t format = 1)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<std::uint16_t>(format, fmt.data());
    qToLittleEndian<std::uint16_t>(1, fmt.data() + 2);
    // The sample rate: mono at two bytes a sample makes it half the byte rate, 44100 for 88200.
    qToLittleEndian<std::uint32_t>(byteRate / 2, fmt.data() + 4);
    qToLittleEndian<std::uint32_t>(byteRate, fmt.data() + 8);
    qToLittleEndian<std::uint16_t>(2, fmt.data() + 12);
    qToLittleEndian<std::uint16_t>(16, fmt.data() + 14);
    auto le = [](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    QByteArray body = "WAVE" + QByteArray("fmt ") + le(16) + fmt;
    if (withData)
        body += "data" + le(dataBytes) + QByteArray(static_cast<qsizetype>(dataBytes), '\0');
    return "RIFF" + le(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(WavFile, LengthComesFromTheHeader)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<int> ms;
    };
    QByteArray truncated = wave(88200, 88200);
    // The data header still claims 88200 bytes but 44100 remain, hence 500 ms.
    truncated.chop(44100);
    QByteArray hugeChunk = wave(88200, 10);
    // Offset 16 is the fmt chunk's size field, after 12 bytes of RIFF header and the 4 of its
    // name.
    hugeChunk.replace(16, 4, QByteArray("\xff\xff\xff\xff", 4));
    const Case cases[] = {
        {"one second mono 16-bit", wave(88200, 88200), 1000},
        {"rounded up", wave(88200, 89), 2},
        {"empty data", wave(88200, 0), 0},
        {"truncated data plays what is there", truncated, 500},
        {"no data chunk", wave(88200, 0, false), std::nullopt},
        {"zero byte rate", wave(0, 100), std::nullopt},
        {"compressed", wave(88200, 100, true, 2), std::nullopt},
        {"chunk size beyond the file", hugeChunk, std::nullopt},
        {"not RIFF", QByteArray("OggS and more bytes"), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WavFile::durationMs(c.bytes), c.ms) << c.what;
}

TEST(WavFile, TheGameSoundIsUnderASecond)
{
    const auto ms = WavFile::fileDurationMs(
        QDir(QCoreApplication::applicationDirPath()).filePath("K-Ching.wav"));
    ASSERT_TRUE(ms.has_value());
    EXPECT_GT(*ms, 300);
    EXPECT_LT(*ms, 1000);
}

}  // namespace
}  // namespace zelvora
