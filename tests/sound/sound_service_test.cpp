// SPDX-License-Identifier: MIT
// The game's sounds through canberra into a real PulseAudio server with a null sink, recorded
// from the sink's monitor; and against that server stopped (a hung server), killed or absent.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "sound/sound_service.h"
#include "sound/wav_file.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

using test::PulseServer;
using test::RecordingAnalysis;

// A call that returns "at once": far under a win sound's bound and under the 30 s that the
// sound library itself waits on a silent server, with room for a loaded machine.
constexpr int AtOnceMs = 1000;
// What a loaded machine may add to a bound.
constexpr int SlackMs = 1500;

// A row of a table of cases, named for the test's name and its messages.
template<typename Kind>
struct Named {
    const char* name;
    Kind kind;
};

template<typename Kind>
void PrintTo(const Named<Kind>& row, std::ostream* out)
{
    *out << row.name;
}

const auto nameOfRow = [](const auto& info) { return std::string(info.param.name); };

// The time the sound service reads between its attempts to reach a server: it stands still
// until the test moves it, so a back-off is passed by a step, not waited out.
class TestClock {
public:
    SoundThread::Now now()
    {
        return [this] { return SoundThread::Clock::time_point(std::chrono::milliseconds(ms_)); };
    }
    void passRetryInterval() { ms_ += SoundThread::RetryIntervalMs; }
    void pass(int ms) { ms_ += ms; }

private:
    std::atomic<long long> ms_{1000000};
};

DocumentLocator programFiles()
{
    return DocumentLocator({test::programDirectory()});
}

int kChingMs()
{
    return WavFile::fileDurationMs(
               QDir(test::programDirectory()).filePath(QLatin1String(SoundService::WinSoundFile)))
        .value_or(-1);
}

int winBoundMs()
{
    return kChingMs() + SoundService::FinishMarginMs;
}

class SoundServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(kChingMs(), 0);
        ASSERT_TRUE(server_.start()) << "could not start pulseaudio";
    }
    PulseServer server_;
};

TEST_F(SoundServiceTest, WinSoundIsHeardForItsLengthAndTheCallReturnsAfterIt)
{
    const int length = kChingMs();
    SoundService sound;
    ASSERT_TRUE(server_.startRecording());
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 took = timer.elapsed();
    // The monitor runs on the sink's own clock: what it has delivered when the call returns is
    // what had been played by then.
    const int playedAtReturn = server_.recordedMs();
    const RecordingAnalysis heard(server_.stopRecording());
    RecordProperty("played_at_return_ms", playedAtReturn);
    RecordProperty("call_ms", static_cast<int>(took));
    RecordProperty("audible_ms", heard.audibleSpanMs());
    RecordProperty("peak_permille", static_cast<int>(heard.peak() * 1000));
    RecordProperty("first_ms", heard.firstAudibleMs());
    RecordProperty("last_ms", heard.lastAudibleMs());

    EXPECT_GE(took, length * 8 / 10) << "returned before the sound had played";
    EXPECT_LE(took, winBoundMs() + 500);
    EXPECT_GT(heard.peak(), 0.3);
    EXPECT_GE(heard.audibleSpanMs(), length * 6 / 10);
    EXPECT_LE(heard.audibleSpanMs(), length + 300);
    // Recorder and file buffering may hold back a few tens of milliseconds.
    EXPECT_LE(heard.lastAudibleMs(), playedAtReturn + 150)
        << "returned while the sound was still playing";
}

// A caller that must stay responsive waits in short slices of its own, and still returns only
// once the sound has ended.
TEST_F(SoundServiceTest, WithAnIdleTheWinSoundIsWaitedForInSlices)
{
    SoundService sound;
    std::vector<int> slices;
    sound.setIdle([&slices](int ms) {
        slices.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 took = timer.elapsed();
    EXPECT_GE(took, kChingMs() * 8 / 10) << "returned before the sound had played";
    EXPECT_LE(took, winBoundMs() + 500);
    ASSERT_FALSE(slices.empty());
    EXPECT_LE(*std::max_element(slices.begin(), slices.end()), SoundThread::IdleSliceMs);
    EXPECT_GE(*std::min_element(slices.begin(), slices.end()), 1);
}

// Each win sound waits for its own end, and a healthy server is never given up.
TEST_F(SoundServiceTest, EveryWinSoundIsPlayedToItsEndAndTheBeepsGoOn)
{
    const int length = kChingMs();
    SoundService sound;
    ASSERT_TRUE(server_.startRecording());
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 first = timer.restart();
    sound.playWinSound();
    const qint64 second = timer.restart();
    const RecordingAnalysis wins(server_.stopRecording());
    EXPECT_GE(first, length * 8 / 10);
    EXPECT_GE(second, length * 8 / 10) << "the second win sound did not wait for its end";
    EXPECT_GE(wins.audibleSpanMs(), length * 16 / 10) << "both win sounds were not heard";

    ASSERT_TRUE(server_.startRecording());
    sound.systemBeep();
    QThread::msleep(1500);
    EXPECT_GT(RecordingAnalysis(server_.stopRecording()).peak(), 0.05)
        << "no beep was heard after the win sounds";
}

// A beep asked for the moment a win sound has ended is played on the same connection: the
// end of a sound is no missed answer, waited for in slices (as the game does) or not.
enum class Wait { Blocking, InSlices };

class SoundServiceBeepAfterWin : public SoundServiceTest,
                                 public ::testing::WithParamInterface<Named<Wait>> {};

TEST_P(SoundServiceBeepAfterWin, IsPlayed)
{
    // Standing still: a service that gave up its thread would stay silent for good.
    TestClock clock;
    SoundService sound(programFiles(), clock.now());
    if (GetParam().kind == Wait::InSlices)
        sound.setIdle([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    ASSERT_TRUE(server_.startCountingStreams());
    sound.playWinSound();
    ASSERT_TRUE(test::waitUntil([&] { return server_.streamsStarted() >= 1; }, 5000));
    const int streams = server_.streamsStarted();
    sound.systemBeep();
    EXPECT_TRUE(test::waitUntil([&] { return server_.streamsStarted() > streams; }, 10000))
        << "the beep after the win sound was dropped";
}

INSTANTIATE_TEST_SUITE_P(, SoundServiceBeepAfterWin,
                         ::testing::Values(Named<Wait>{"Blocking", Wait::Blocking},
                                           Named<Wait>{"InSlices", Wait::InSlices}),
                         nameOfRow);

TEST_F(SoundServiceTest, BeepIsQueuedAndReturnsAtOnce)
{
    SoundService sound;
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

TEST_F(SoundServiceTest, MissingWinSoundPlaysTheDefaultSoundInstead)
{
    QTemporaryDir empty;
    SoundService sound(DocumentLocator({empty.path()}));
    ASSERT_TRUE(server_.startRecording());
    sound.playWinSound();
    const RecordingAnalysis heard(server_.stopRecording());
    EXPECT_GT(heard.peak(), 0.05) << "nothing was heard";
    // The theme's short bell, not the till.
    EXPECT_LT(heard.audibleSpanMs(), kChingMs() / 2);
}

// The server killed during the win sound and started again on the same socket: the wait ends
// at once, and the sounds after the time between attempts are played on the new server.
TEST_F(SoundServiceTest, ServerKilledDuringTheWinSoundEndsTheWaitAndTheRestartedOneIsUsed)
{
    TestClock clock;
    SoundService sound(programFiles(), clock.now());
    sound.systemBeep();
    ASSERT_TRUE(test::waitUntil(
        [&] { return server_.clientsNamed(QStringLiteral("Zelvora")) == 1; }, 5000));
    const auto pid = static_cast<pid_t>(server_.processId());
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ::kill(pid, SIGKILL);
    });
    QElapsedTimer timer;
    timer.start();
    sound.playWinSound();
    const qint64 took = timer.elapsed();
    killer.join();
    server_.kill();
    EXPECT_LE(took, winBoundMs() + 500);

    timer.restart();
    sound.systemBeep();
    sound.playWinSound();
    EXPECT_LT(timer.elapsed(), AtOnceMs);

    ASSERT_TRUE(server_.start()) << "could not restart pulseaudio";
    clock.passRetryInterval();
    ASSERT_TRUE(server_.startRecording());
    timer.restart();
    sound.playWinSound();
    EXPECT_GE(timer.elapsed(), kChingMs() * 8 / 10) << "the win sound did not wait for its end";
    EXPECT_GT(RecordingAnalysis(server_.stopRecording()).peak(), 0.3) << "nothing was heard";
}

// The context is the game's one connection to the server, and the end of the game closes it.
TEST_F(SoundServiceTest, OneConnectionWhileInUseAndNoneAfterTheEnd)
{
    const QString name = QStringLiteral("Zelvora");
    auto sound = std::make_unique<SoundService>();
    EXPECT_EQ(server_.clientsNamed(name), 0) << "connected before the first sound";
    sound->systemBeep();
    sound->playWinSound();
    sound->systemBeep();
    EXPECT_TRUE(test::waitUntil([&] { return server_.clientsNamed(name) == 1; }, 5000))
        << server_.clientsNamed(name) << " connections";
    sound.reset();
    EXPECT_TRUE(test::waitUntil([&] { return server_.clientsNamed(name) == 0; }, 5000))
        << "the connection outlived the sound service";
}

// No server at the first sounds is no reason to stay silent once one has started: it is
// tried again once the time between attempts has passed, and not before.
TEST(SoundServiceLateServer, IsUsedOnceItHasStartedAndTheTimeBetweenAttemptsHasPassed)
{
    PulseServer server;
    qputenv("PULSE_SERVER", server.serverAddress().toUtf8());
    TestClock clock;
    SoundService sound(DocumentLocator(DocumentLocator::defaultDirectories()), clock.now());
    QElapsedTimer timer;
    timer.start();
    sound.systemBeep();
    sound.playWinSound();
    EXPECT_LT(timer.elapsed(), AtOnceMs);
    ASSERT_TRUE(server.start()) << "could not start pulseaudio";
    clock.pass(SoundThread::RetryIntervalMs - 1);
    timer.restart();
    sound.playWinSound();
    EXPECT_LT(timer.elapsed(), AtOnceMs) << "the server was tried again too soon";
    EXPECT_EQ(server.clientsNamed(QStringLiteral("Zelvora")), 0);

    clock.pass(1);
    ASSERT_TRUE(server.startRecording());
    timer.restart();
    sound.playWinSound();
    EXPECT_GE(timer.elapsed(), kChingMs() * 8 / 10) << "the win sound did not wait for its end";
    EXPECT_GT(RecordingAnalysis(server.stopRecording()).peak(), 0.3) << "nothing was heard";
}

// A stopped server takes connections and answers nothing; the sound library waits 30 s for
// each answer. The game waits for none: the beep returns at once, the win sound once for its
// bound, and every later sound at once while the server stays stopped. Once it goes on, and the
// time between attempts has passed, the sounds are played again, on a new connection.
enum class StopAt { BeforeTheFirstSound, AfterConnecting, DuringTheWinSound };

class SoundServiceStoppedServer : public SoundServiceTest,
                                  public ::testing::WithParamInterface<Named<StopAt>> {};

TEST_P(SoundServiceStoppedServer, HoldsTheCallerOnceForTheWinSoundsBoundAndComesBackAfterIt)
{
    const QString name = QStringLiteral("Zelvora");
    TestClock clock;
    auto sound = std::make_unique<SoundService>(programFiles(), clock.now());
    if (GetParam().kind == StopAt::BeforeTheFirstSound) {
        server_.suspend();
    } else {
        sound->systemBeep();
        ASSERT_TRUE(test::waitUntil([&] { return server_.clientsNamed(name) == 1; }, 5000));
    }
    if (GetParam().kind == StopAt::AfterConnecting)
        server_.suspend();
    std::thread stopper;
    if (GetParam().kind == StopAt::DuringTheWinSound) {
        stopper = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            server_.suspend();
        });
    }

    QElapsedTimer timer;
    timer.start();
    sound->systemBeep();
    const qint64 beep = timer.restart();
    sound->playWinSound();
    const qint64 win = timer.restart();
    if (stopper.joinable())
        stopper.join();
    // Even past the time between attempts: the thread held by the server is not joined by
    // another one that would hang beside it.
    clock.passRetryInterval();
    sound->systemBeep();
    sound->playWinSound();
    sound->systemBeep();
    const qint64 later = timer.restart();

    EXPECT_LT(beep, AtOnceMs);
    EXPECT_GE(win, winBoundMs() - 50) << "the win sound did not wait for its end";
    EXPECT_LE(win, winBoundMs() + SlackMs);
    EXPECT_LT(later, AtOnceMs) << "sounds after the missed bound still waited";

    // The held thread gets its answer, closes its connection and ends.
    server_.resume();
    ASSERT_TRUE(test::waitUntil([&] { return server_.clientsNamed(name) == 0; }, 15000))
        << "the held connection was not closed once the server went on";
    ASSERT_TRUE(server_.startCountingStreams());
    clock.passRetryInterval();
    ASSERT_TRUE(server_.startRecording());
    timer.restart();
    sound->playWinSound();
    const qint64 afterResume = timer.restart();
    EXPECT_GE(afterResume, kChingMs() * 8 / 10) << "the win sound did not wait for its end";
    EXPECT_GT(RecordingAnalysis(server_.stopRecording()).peak(), 0.3)
        << "no win sound was heard once the server went on";
    const int streams = server_.streamsStarted();
    sound->systemBeep();
    EXPECT_TRUE(test::waitUntil([&] { return server_.streamsStarted() > streams; }, 5000))
        << "no beep was played once the server went on";
    EXPECT_EQ(server_.clientsNamed(name), 1);
    timer.restart();
    sound.reset();
    EXPECT_LT(timer.elapsed(), AtOnceMs);
}

INSTANTIATE_TEST_SUITE_P(
    , SoundServiceStoppedServer,
    ::testing::Values(Named<StopAt>{"BeforeTheFirstSound", StopAt::BeforeTheFirstSound},
                      Named<StopAt>{"AfterConnecting", StopAt::AfterConnecting},
                      Named<StopAt>{"DuringTheWinSound", StopAt::DuringTheWinSound}),
    nameOfRow);

// A sound server that is restarted mid-draw (stopped and continued, or killed and started
// again on the same socket): the rest of the draw is heard once the time between attempts
// has passed, every beep a stream of its own, and the win sound to its end. Before that
// time, a server that went away is not tried again.
enum class Fault { StoppedAndContinued, KilledAndRestarted };

class SoundServiceRestartedServer : public SoundServiceTest,
                                    public ::testing::WithParamInterface<Named<Fault>> {};

TEST_P(SoundServiceRestartedServer, TheRestOfTheDrawIsHeard)
{
    const QString name = QStringLiteral("Zelvora");
    TestClock clock;
    SoundService sound(programFiles(), clock.now());
    ASSERT_TRUE(server_.startCountingStreams());
    // Each beep waits for its stream, so that none is folded into the next.
    const auto beepHeard = [&] {
        const int before = server_.streamsStarted();
        sound.systemBeep();
        return test::waitUntil([&] { return server_.streamsStarted() > before; }, 10000);
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(beepHeard()) << "beep " << i + 1 << " before the fault";

    QElapsedTimer timer;
    timer.start();
    if (GetParam().kind == Fault::StoppedAndContinued) {
        server_.suspend();
        for (int i = 0; i < 5; ++i)
            sound.systemBeep();
        EXPECT_LT(timer.elapsed(), AtOnceMs) << "the beeps waited for the stopped server";
        server_.resume();
        ASSERT_TRUE(server_.startCountingStreams());
    } else {
        server_.kill();
        for (int i = 0; i < 5; ++i)
            sound.systemBeep();
        ASSERT_TRUE(server_.start()) << "could not restart pulseaudio";
        ASSERT_TRUE(server_.startCountingStreams());
        sound.systemBeep();
        // Returns when the thread has taken every sound before it.
        sound.playWinSound();
        EXPECT_LT(timer.elapsed(), AtOnceMs) << "the sounds waited for the killed server";
        EXPECT_EQ(server_.clientsNamed(name), 0) << "tried again before the time had passed";
        EXPECT_EQ(server_.streamsStarted(), 0);
    }

    clock.passRetryInterval();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(beepHeard()) << "beep " << i + 11 << " after the fault";
    ASSERT_TRUE(server_.startRecording());
    timer.restart();
    sound.playWinSound();
    EXPECT_GE(timer.elapsed(), kChingMs() * 8 / 10) << "the win sound did not wait for its end";
    EXPECT_GT(RecordingAnalysis(server_.stopRecording()).peak(), 0.3) << "no win sound heard";
    EXPECT_EQ(server_.clientsNamed(name), 1);
}

INSTANTIATE_TEST_SUITE_P(
    , SoundServiceRestartedServer,
    ::testing::Values(Named<Fault>{"StoppedAndContinued", Fault::StoppedAndContinued},
                      Named<Fault>{"KilledAndRestarted", Fault::KilledAndRestarted}),
    nameOfRow);

// The end of the game while the sound thread is held inside the sound library by a stopped
// server: the thread is not waited for.
TEST_F(SoundServiceTest, StoppedServerHoldsUpNeitherTheBeepsNorTheEnd)
{
    auto sound = std::make_unique<SoundService>();
    sound->systemBeep();
    QThread::msleep(1000);
    server_.suspend();
    QElapsedTimer timer;
    timer.start();
    // A whole draw's beeps.
    for (int i = 0; i < 20; ++i)
        sound->systemBeep();
    EXPECT_LT(timer.elapsed(), AtOnceMs);
    // Time for the thread to take a beep and be held inside the sound library.
    QThread::msleep(1000);
    timer.restart();
    sound.reset();
    // Held for a second already: not given the time a sound that has just begun is given.
    EXPECT_LT(timer.elapsed(), SoundThread::ShutdownWaitMs)
        << "the end waited for the held sound thread";
}

// The probe program: each call's time on the calling thread, its terminal output, and whether
// the program ends. It runs a winning draw's sounds (beep, win sound) and the next draw's.
struct ProbeRun {
    bool ended = false;
    std::map<std::string, int> ms;
    QByteArray output;
    QByteArray errors;
};

ProbeRun runProbe(const QString& pulseServer)
{
    QProcess probe;
    test::endWithThisProcess(probe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
    probe.setProcessEnvironment(env);
    probe.start(QDir(test::programDirectory()).filePath(QStringLiteral("sound_probe")),
                QStringList());
    ProbeRun run;
    // Well under the sound library's 30 s, with room for a slow start.
    run.ended = probe.waitForFinished(winBoundMs() + 15000);
    if (!run.ended) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    EXPECT_EQ(probe.exitCode(), 0);
    run.output = probe.readAllStandardOutput().trimmed();
    run.errors = probe.readAllStandardError();
    const QList<QByteArray> fields = run.output.split(' ');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        run.ms[fields[i].toStdString()] = fields[i + 1].toInt();
    return run;
}

enum class Server { Absent, Killed, Stopped };

class SoundServiceProbe : public ::testing::TestWithParam<Named<Server>> {};

TEST_P(SoundServiceProbe, NoCallWaitsLongerThanTheBoundAndTheTerminalStaysQuiet)
{
    ASSERT_GT(kChingMs(), 0);
    QTemporaryDir dir;
    PulseServer server;
    QString address = QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server-here"));
    if (GetParam().kind != Server::Absent) {
        ASSERT_TRUE(server.start());
        address = server.serverAddress();
        if (GetParam().kind == Server::Killed)
            server.kill();
        else
            server.suspend();
    }
    const ProbeRun run = runProbe(address);
    ASSERT_TRUE(run.ended) << "the program did not end";
    ASSERT_EQ(run.ms.size(), 5u) << run.output.toStdString();
    EXPECT_LT(run.ms.at("beep"), AtOnceMs);
    if (GetParam().kind == Server::Stopped) {
        EXPECT_GE(run.ms.at("win"), winBoundMs() - 50);
        EXPECT_LE(run.ms.at("win"), winBoundMs() + SlackMs);
    } else {
        EXPECT_LT(run.ms.at("win"), AtOnceMs);
    }
    EXPECT_LT(run.ms.at("later-beep"), AtOnceMs);
    EXPECT_LT(run.ms.at("later-win"), AtOnceMs);
    EXPECT_LT(run.ms.at("end"), AtOnceMs);
    EXPECT_EQ(run.errors, QByteArray()) << "the terminal got messages";
}

INSTANTIATE_TEST_SUITE_P(, SoundServiceProbe,
                         ::testing::Values(Named<Server>{"ServerAbsent", Server::Absent},
                                           Named<Server>{"ServerKilled", Server::Killed},
                                           Named<Server>{"ServerStopped", Server::Stopped}),
                         nameOfRow);

}  // namespace
}  // namespace zelvora
