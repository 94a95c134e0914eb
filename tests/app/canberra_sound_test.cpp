// SPDX-License-Identifier: MIT
// The game's sounds through canberra into a real PulseAudio server with a null sink, recorded
// from the sink's monitor.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

#include "canberra_sound.h"
#include "pulse_server.h"
#include "test_support.h"
#include "wav_file.h"

namespace zelvora {
namespace {

using test::PulseServer;
using test::RecordingAnalysis;

// Measures the game's sounds from outside: how long each call holds its caller, and what the
// server's recording holds afterwards. The fixture starts a PulseAudio server for each test, and a
// test that listens starts the recording before the sound and analyses it once stopped. Time
// limits are mostly fractions of the win sound file's own length, which is -1 when it can't be
// read, so the checks fail instead of passing by accident. The case without a server runs a
// separate probe program, whose output carries the timings.
int kChingMs()
{
    return WavFile::fileDurationMs(
               QDir(test::programDirectory()).filePath(QLatin1String(CanberraSound::WinSoundFile)))
        .value_or(-1);
}

class CanberraSoundTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test plays into a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server_.start()) << "could not start pulseaudio"; }
    PulseServer server_;
};

TEST_F(CanberraSoundTest, WinSoundIsHeardForItsLengthAndTheCallReturnsAfterIt)
{
    const int length = kChingMs();
    ASSERT_GT(length, 0);
    CanberraSound sound;
    ASSERT_TRUE(server_.startRecording());
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 took = timer.elapsed();
    // The monitor runs on the sink's own clock: what it has delivered when the call returns is
    // what had been played by then.
    const int playedAtReturn = server_.recordedMs();
    const RecordingAnalysis heard(server_.stopRecording());
    // Recorded ahead of the checks, so the report has the numbers whichever check fails. The peak
    // is scaled to a whole number: 0.35 becomes 350.
    RecordProperty("played_at_return_ms", playedAtReturn);
    RecordProperty("call_ms", static_cast<int>(took));
    RecordProperty("audible_ms", heard.audibleSpanMs());
    RecordProperty("peak_permille", static_cast<int>(heard.peak() * 1000));
    RecordProperty("first_ms", heard.firstAudibleMs());
    RecordProperty("last_ms", heard.lastAudibleMs());

    // The product comes before the division to keep integer precision. A sound of 1000 ms must
    // hold the call for at least 800 ms and be audible for 600 to 1300 ms.
    EXPECT_GE(took, length * 8 / 10) << "returned before the sound had played";
    EXPECT_LE(took, length + CanberraSound::FinishMarginMs + 500);
    EXPECT_GT(heard.peak(), 0.3);
    EXPECT_GE(heard.audibleSpanMs(), length * 6 / 10);
    EXPECT_LE(heard.audibleSpanMs(), length + 300);
    // Recorder and file buffering may hold back a few tens of milliseconds.
    EXPECT_LE(heard.lastAudibleMs(), playedAtReturn + 150)
        << "returned while the sound was still playing";
}

TEST_F(CanberraSoundTest, BeepIsQueuedAndReturnsAtOnce)
{
    CanberraSound sound;
    ASSERT_TRUE(server_.startRecording());
    QElapsedTimer timer;
    timer.start();
    sound.systemBeep();
    const qint64 took = timer.elapsed();
    // The null sink buffers about a second before its monitor hears anything.
    QThread::msleep(2000);
    const RecordingAnalysis heard(server_.stopRecording());
    EXPECT_LT(took, kChingMs() / 4);
    EXPECT_GT(heard.peak(), 0.05) << "the beep was not heard";
}

TEST_F(CanberraSoundTest, MissingWinSoundPlaysTheDefaultSoundInstead)
{
    // A fresh directory has no win sound in it, so the lookup fails. Declared before the sound, it
    // also outlives it.
    QTemporaryDir empty;
    CanberraSound sound(DocumentLocator({empty.path()}));
    ASSERT_TRUE(server_.startRecording());
    sound.playWinSound();
    const RecordingAnalysis heard(server_.stopRecording());
    EXPECT_GT(heard.peak(), 0.05) << "nothing was heard";
    // The theme's short bell, not the till.
    EXPECT_LT(heard.audibleSpanMs(), kChingMs() / 2);
}

TEST_F(CanberraSoundTest, ServerKilledDuringTheWinSoundEndsTheWaitAndLaterCallsReturn)
{
    CanberraSound sound;
    sound.systemBeep();
    QThread::msleep(200);
    // The kill has to come from another thread, because playWinSound holds this one.
    std::thread killer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        server_.kill();
    });
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 took = timer.elapsed();
    // Joining proves the kill has happened before the calls below, and a thread still joinable at
    // its destruction would end the program.
    killer.join();
    EXPECT_LE(took, kChingMs() + CanberraSound::FinishMarginMs + 500);

    timer.restart();
    sound.systemBeep();
    sound.playWinSound();
    // The beep and the win sound share this one second.
    EXPECT_LT(timer.elapsed(), 1000);
}

// Runs the probe program; its stdout line and its stderr.
std::pair<QString, QByteArray> runProbe(const QString& pulseServer)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
    probe.setProcessEnvironment(env);
    probe.start(QDir(test::programDirectory()).filePath(QStringLiteral("sound_probe")),
                QStringList());
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
    EXPECT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0);
    return {QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
            probe.readAllStandardError()};
}

TEST(CanberraSoundWithoutServer, EveryCallReturnsPromptlyAndSilently)
{
    QTemporaryDir dir;
    const auto [timings, errors] =
        runProbe(QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server-here")));
    const QStringList fields = timings.split(QLatin1Char(' '));
    // Fatal, because the indexing below needs all six fields; the timings are at 1, 3 and 5.
    ASSERT_EQ(fields.size(), 6) << timings.toStdString();
    EXPECT_LT(fields[1].toInt(), 1000) << "opening";
    EXPECT_LT(fields[3].toInt(), 200) << "beep";
    EXPECT_LT(fields[5].toInt(), 1000) << "win sound";
    EXPECT_EQ(errors, QByteArray()) << "the terminal got messages";
}

}  // namespace
}  // namespace zelvora
