// SPDX-License-Identifier: MIT
// The game's end of a local socket against listeners made here: what it connects to and what
// it refuses, how long it may wait for a busy listener or a peer that does not read, and what a
// peer that goes away looks like. No call may outlast its deadline, and none may raise SIGPIPE.
// And the viewer's listening end, which must outlive running out of descriptors.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "help/local_connection.h"
#include "help_viewer/local_listener.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

using Status = LocalConnection::Status;

using test::Listener;

class LocalConnectionTest : public ::testing::Test {
protected:
    QString pathOf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // connection_ to a fresh listener, and server_, the listener's end of it.
    void connectToListener()
    {
        listener_ = std::make_unique<Listener>(pathOf("s"), 4);
        ASSERT_TRUE(listener_->ok());
        ASSERT_TRUE(connection_.connectTo(listener_->path(), 1000));
        server_ = listener_->accept();
        ASSERT_GE(server_, 0);
    }

    QTemporaryDir dir_;
    std::unique_ptr<Listener> listener_;
    LocalConnection connection_;
    int server_ = -1;
};

TEST_F(LocalConnectionTest, CarriesBytesBothWays)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());

    EXPECT_EQ(connection_.writeAll("request", QDeadlineTimer(1000)), Status::Done);
    char got[16] = {};
    EXPECT_EQ(::read(server_, got, sizeof got), 7);
    EXPECT_STREQ(got, "request");

    ASSERT_EQ(::write(server_, "answer", 6), 6);
    QByteArray buffer("kept:");
    EXPECT_EQ(connection_.readSome(buffer, QDeadlineTimer(1000)), Status::Done);
    EXPECT_EQ(buffer, QByteArray("kept:answer"));
}

TEST_F(LocalConnectionTest, RefusesWhatIsNoListeningSocket)
{
    QFile file(pathOf("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString tooLong = dir_.path() + QLatin1Char('/') + QString(120, QLatin1Char('n'));
    // Listening where the long path would lead if it were cut to fit.
    const Listener cut(tooLong.left(static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)) - 1));
    ASSERT_TRUE(cut.ok());
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"empty", QString()},
        {"missing", pathOf("nothing-here")},
        {"regular file", pathOf("file")},
        {"directory", dir_.path()},
        {"longer than a socket address holds", tooLong},
    };
    for (const auto& c : cases) {
        LocalConnection connection;
        EXPECT_FALSE(connection.connectTo(c.path, 500)) << c.what;
        EXPECT_FALSE(connection.isOpen()) << c.what;
        EXPECT_EQ(connection.descriptor(), -1) << c.what;
    }
}

TEST_F(LocalConnectionTest, BusyListenerIsWaitedForOnlyUntilTheTimeout)
{
    // A backlog of 0 holds one unaccepted connection; the next one has to wait.
    Listener listener(pathOf("busy"), 0);
    ASSERT_TRUE(listener.ok());
    LocalConnection first;
    ASSERT_TRUE(first.connectTo(listener.path(), 1000));
    for (const int timeoutMs : {0, 300}) {
        LocalConnection second;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(second.connectTo(listener.path(), timeoutMs)) << timeoutMs;
        EXPECT_LT(timer.elapsed(), timeoutMs + 700) << timeoutMs;
        if (timeoutMs > 0)
            EXPECT_GE(timer.elapsed(), timeoutMs - 50);
        EXPECT_FALSE(second.isOpen());
    }
}

volatile sig_atomic_t alarmsLeft = 0;
timer_t stormTimer;

void countAlarm(int)
{
    // Stops the storm after a while, so a wait that restarts itself shows as slow, not hung.
    alarmsLeft = alarmsLeft - 1;
    if (alarmsLeft <= 0) {
        const itimerspec off{};
        timer_settime(stormTimer, 0, &off, nullptr);
    }
}

// SIGALRM every 50 ms, at this thread only, for count signals.
class SignalStorm {
public:
    explicit SignalStorm(int count)
    {
        struct sigaction action {};
        action.sa_handler = countAlarm;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = gettid();
        alarmsLeft = count;
        const itimerspec every{{0, 50'000'000}, {0, 50'000'000}};
        ok_ = sigaction(SIGALRM, &action, &previous_) == 0
            && timer_create(CLOCK_MONOTONIC, &event, &stormTimer) == 0
            && timer_settime(stormTimer, 0, &every, nullptr) == 0;
        count_ = count;
    }
    ~SignalStorm()
    {
        timer_delete(stormTimer);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    bool ok() const { return ok_; }
    int delivered() const { return count_ - alarmsLeft; }

private:
    struct sigaction previous_ {};
    int count_ = 0;
    bool ok_ = false;
};

// Each try after a signal waits only for what is left of the timeout: the storm ends half way,
// and a try that began again at the full length would run on for half as long again.
TEST_F(LocalConnectionTest, SignalsDuringTheWaitDoNotStretchIt)
{
    Listener listener(pathOf("busy"), 0);
    ASSERT_TRUE(listener.ok());
    LocalConnection first;
    ASSERT_TRUE(first.connectTo(listener.path(), 1000));

    qint64 took = 0;
    bool connected = true;
    {
        const SignalStorm storm(20);  // 1 s of signals
        ASSERT_TRUE(storm.ok());
        LocalConnection second;
        QElapsedTimer timer;
        timer.start();
        connected = second.connectTo(listener.path(), 2000);
        took = timer.elapsed();
        EXPECT_EQ(storm.delivered(), 20);
    }
    EXPECT_FALSE(connected);
    EXPECT_GE(took, 1900);
    EXPECT_LT(took, 2700) << "the wait began again after a signal";
}

// Nor do signals cut a wait short: a connect waiting for a busy listener and a read waiting
// for an answer each go on through the storm and succeed once the other side comes through.
TEST_F(LocalConnectionTest, SignalsDuringTheWaitDoNotEndIt)
{
    Listener listener(pathOf("busy"), 0);
    ASSERT_TRUE(listener.ok());
    LocalConnection first;
    ASSERT_TRUE(first.connectTo(listener.path(), 1000));
    const SignalStorm storm(200);
    ASSERT_TRUE(storm.ok());

    std::thread taker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        listener.accept();
    });
    LocalConnection second;
    const bool connected = second.connectTo(listener.path(), 8000);
    taker.join();
    ASSERT_TRUE(connected);
    const int server = listener.accept();
    ASSERT_GE(server, 0);
    const int before = storm.delivered();

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(::write(server, "late", 4), 4);
    });
    QByteArray buffer;
    EXPECT_EQ(second.readSome(buffer, QDeadlineTimer(8000)), Status::Done);
    writer.join();
    EXPECT_EQ(buffer, QByteArray("late"));
    EXPECT_GT(before, 0);
    EXPECT_GT(storm.delivered(), before);
}

TEST_F(LocalConnectionTest, PeerThatDoesNotReadTimesTheWriteOut)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    const QByteArray flood(8 << 20, 'x');
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(connection_.writeAll(flood, QDeadlineTimer(300)), Status::TimedOut);
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_TRUE(connection_.isOpen());
}

TEST_F(LocalConnectionTest, ReadWaitsUntilTheDeadlineWhenNothingComes)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    QByteArray buffer;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(connection_.readSome(buffer, QDeadlineTimer(200)), Status::TimedOut);
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_LT(timer.elapsed(), 1200);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(connection_.isOpen());
}

TEST_F(LocalConnectionTest, PeerThatLeftIsSeenAsClosedAfterWhatItSent)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    ASSERT_EQ(::write(server_, "last", 4), 4);
    ::shutdown(server_, SHUT_RDWR);

    QByteArray buffer;
    EXPECT_EQ(connection_.readSome(buffer, QDeadlineTimer(1000)), Status::Done);
    EXPECT_EQ(buffer, QByteArray("last"));
    EXPECT_EQ(connection_.readSome(buffer, QDeadlineTimer(1000)), Status::Closed);
    EXPECT_FALSE(connection_.isOpen());
    EXPECT_EQ(connection_.writeAll("more", QDeadlineTimer(1000)), Status::Closed);
}

TEST_F(LocalConnectionTest, WritingToAPeerThatLeftIsClosedNotASignal)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    ::shutdown(server_, SHUT_RDWR);
    // Without care the write below raises SIGPIPE, which ends the whole test program.
    EXPECT_EQ(connection_.writeAll("request", QDeadlineTimer(1000)), Status::Closed);
    EXPECT_FALSE(connection_.isOpen());
}

// Runs call in a child process, so that a call that never returns is stopped and reported
// instead of hanging the test program. The call's result is the child's exit code; nothing
// when it had not returned within limitMs.
std::optional<int> exitCodeWithin(const std::function<int()>& call, int limitMs)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(call());
    if (child < 0)
        return std::nullopt;
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pollfd ended{watch, POLLIN, 0};
    // Without a process descriptor (a kernel before 5.3) only ctest's own time limit is left.
    const bool returned = watch < 0 || ::poll(&ended, 1, limitMs) == 1;
    if (!returned)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (watch >= 0)
        ::close(watch);
    if (!returned || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

// Far longer than the few reads a discard takes, even on a loaded machine.
constexpr int DiscardLimitMs = 10000;

// The game discards before each request; stale bytes left behind would be read as the answer.
TEST_F(LocalConnectionTest, DiscardingDropsWhatHasArrivedAndKeepsTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    const QByteArray stale(64 * 1024, 's');  // many reads' worth
    ASSERT_EQ(::write(server_, stale.constData(), stale.size()), stale.size());
    ASSERT_TRUE(test::waitUntil(
        [&] {
            int queued = 0;
            return ::ioctl(connection_.descriptor(), FIONREAD, &queued) == 0
                && queued == stale.size();
        },
        5000));
    connection_.discardPending();
    EXPECT_TRUE(connection_.isOpen());

    ASSERT_EQ(::write(server_, "fresh", 5), 5);
    QByteArray buffer;
    EXPECT_EQ(connection_.readSome(buffer, QDeadlineTimer(1000)), Status::Done);
    EXPECT_EQ(buffer, QByteArray("fresh"));
}

// The viewer may close between the game's look at the connection and its discard: a closed
// end reads as no bytes at once, for ever, and must not hold the game's window.
TEST_F(LocalConnectionTest, DiscardingEndsWhenThePeerHasWrittenAndClosed)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    const QByteArray last(10000, 'l');
    ASSERT_EQ(::write(server_, last.constData(), last.size()), last.size());
    ::shutdown(server_, SHUT_RDWR);
    const auto code = exitCodeWithin(
        [&] {
            connection_.discardPending();
            // All of it went: what follows is the end of the connection.
            QByteArray buffer;
            return connection_.readSome(buffer, QDeadlineTimer(0)) == Status::Closed
                    && buffer.isEmpty()
                ? 0
                : 1;
        },
        DiscardLimitMs);
    ASSERT_TRUE(code) << "discardPending did not return within " << DiscardLimitMs << " ms";
    EXPECT_EQ(*code, 0) << "what the peer sent before it closed was not all thrown away";
}

// Nor can a peer that never stops writing keep it reading: writers enough to refill the
// queue faster than it is read.
TEST_F(LocalConnectionTest, DiscardingEndsWhileThePeerKeepsWriting)
{
    ASSERT_NO_FATAL_FAILURE(connectToListener());
    // A queue far longer than usual (root may have it) lets the writers keep well ahead.
    const int queue = 64 << 20;
    if (::setsockopt(server_, SOL_SOCKET, SO_SNDBUFFORCE, &queue, sizeof queue) != 0)
        ::setsockopt(server_, SOL_SOCKET, SO_SNDBUF, &queue, sizeof queue);
    std::atomic<bool> stop = false;
    std::atomic<int> filled = 0;
    auto write = [&] {
        const QByteArray block(1 << 20, 'w');
        bool full = false;
        while (!stop) {
            const ssize_t n =
                ::send(server_, block.constData(), static_cast<std::size_t>(block.size()),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0) {
                if (!full)
                    ++filled;
                full = true;
                pollfd room{server_, POLLOUT, 0};
                ::poll(&room, 1, 20);
            }
        }
    };
    constexpr int Writers = 4;
    std::vector<std::thread> writers;
    for (int i = 0; i < Writers; ++i)
        writers.emplace_back(write);
    // Each writer already held up by a full queue.
    const bool flowing = test::waitUntil([&] { return filled == Writers; }, 5000);
    const auto code = exitCodeWithin(
        [&] {
            connection_.discardPending();
            return 0;
        },
        DiscardLimitMs);
    stop = true;
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_TRUE(flowing);
    EXPECT_TRUE(code) << "discardPending did not return within " << DiscardLimitMs << " ms";
}

// The undefined-behaviour sanitizer checks each class's type the first time it is used, reading
// the object through a pipe; with no descriptor free it cannot, and reports a sound object as
// broken. The listener's classes are checked here first, while descriptors are free.
void checkListenerTypesFirst()
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        QSocketNotifier notifier(ends[0], QSocketNotifier::Read);
        notifier.setEnabled(false);
        LocalListener listener;
        listener.close();
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

// Descriptors used up on purpose, under a limit lowered for the while so that running out takes
// a few of them, not thousands. The limit and the descriptors are given back at the end.
class DescriptorShortage {
public:
    DescriptorShortage()
    {
        const auto open = static_cast<rlim_t>(
            QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size());
        lowered_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0;
        const rlimit low{open + 16, saved_.rlim_max};
        lowered_ = lowered_ && setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~DescriptorShortage() { end(); }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;

    bool lowered() const { return lowered_; }
    // Takes every descriptor still free.
    void exhaust()
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.push_back(fd);
    }
    // Gives one back, if it holds any.
    void freeOne()
    {
        if (held_.empty())
            return;
        ::close(held_.back());
        held_.pop_back();
    }
    void end()
    {
        for (const int fd : held_)
            ::close(fd);
        held_.clear();
        if (lowered_)
            setrlimit(RLIMIT_NOFILE, &saved_);
        lowered_ = false;
    }

private:
    rlimit saved_{};
    bool lowered_ = false;
    std::vector<int> held_;
};

// The viewer's listening end with no descriptor left: it asks for room and takes the newcomer
// once room is made; with none made it takes the newcomer only to close it; and it keeps
// listening throughout, where Qt's QLocalServer would stop for good.
TEST(LocalListenerTest, KeepsListeningWhenDescriptorsRunOut)
{
    ASSERT_NO_FATAL_FAILURE(checkListenerTypesFirst());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s"));
    LocalListener listener;
    QString error;
    ASSERT_TRUE(listener.listen(path, &error)) << error.toStdString();
    std::vector<int> accepted;
    DescriptorShortage shortage;
    ASSERT_TRUE(shortage.lowered());
    bool makeRoom = true;
    int asked = 0;
    QObject::connect(&listener, &LocalListener::accepted, [&](int fd) { accepted.push_back(fd); });
    QObject::connect(&listener, &LocalListener::descriptorsRunOut, [&] {
        ++asked;
        if (makeRoom)
            shortage.freeOne();
    });

    LocalConnection first;
    ASSERT_TRUE(first.connectTo(path, 1000));
    shortage.exhaust();
    const bool tookFirst = test::waitUntil([&] { return accepted.size() == 1; }, 5000);
    const int askedForFirst = asked;

    makeRoom = false;
    shortage.freeOne();
    LocalConnection second;
    const bool connectedSecond = second.connectTo(path, 1000);
    shortage.exhaust();
    QByteArray answer;
    LocalConnection::Status secondStatus = LocalConnection::Status::Done;
    test::waitUntil(
        [&] {
            secondStatus = second.readSome(answer, QDeadlineTimer(0));
            return secondStatus != LocalConnection::Status::TimedOut;
        },
        5000);

    shortage.end();
    LocalConnection third;
    EXPECT_TRUE(third.connectTo(path, 1000));
    EXPECT_TRUE(test::waitUntil([&] { return accepted.size() == 2; }, 5000));
    for (const int fd : accepted)
        ::close(fd);

    EXPECT_TRUE(tookFirst);
    EXPECT_GE(askedForFirst, 1);
    EXPECT_TRUE(connectedSecond);
    EXPECT_EQ(secondStatus, LocalConnection::Status::Closed) << "the newcomer was left waiting";
}

// Not even the spare descriptor could be had: the listener cannot take the newcomer to close
// it, so it pauses instead of spinning on it, and takes it once a descriptor is free again.
TEST(LocalListenerTest, WithNoSpareDescriptorEitherPausesInsteadOfSpinning)
{
    ASSERT_NO_FATAL_FAILURE(checkListenerTypesFirst());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s"));
    std::vector<int> accepted;
    int asked = 0;
    DescriptorShortage shortage;
    ASSERT_TRUE(shortage.lowered());

    // One descriptor left: the listening socket takes it and the spare finds none.
    shortage.exhaust();
    shortage.freeOne();
    LocalListener listener;
    QString error;
    const bool listening = listener.listen(path, &error);
    QObject::connect(
        &listener, &LocalListener::accepted, [&](int fd) { accepted.push_back(fd); });
    QObject::connect(&listener, &LocalListener::descriptorsRunOut, [&] { ++asked; });
    shortage.freeOne();
    LocalConnection waiting;
    const bool connected = waiting.connectTo(path, 1000);
    shortage.exhaust();
    // Woken for the waiting connection on every pass of the event loop, a listener that
    // spins asks each time; a paused one asks once per pause at most.
    constexpr int Passes = 200;
    QElapsedTimer passing;
    passing.start();
    for (int pass = 0; pass < Passes; ++pass)
        QCoreApplication::processEvents();
    const int askedWhileStuck = asked;
    // Once at first, then at most once a pause, however slowly the passes went.
    const qint64 mostAsks = 2 + passing.elapsed() / LocalListener::PauseWhenStuckMs;

    shortage.end();
    const bool tookIt = test::waitUntil([&] { return !accepted.empty(); }, 5000);
    for (const int fd : accepted)
        ::close(fd);

    ASSERT_TRUE(listening) << error.toStdString();
    ASSERT_TRUE(connected);
    EXPECT_GE(askedWhileStuck, 1);
    EXPECT_LE(askedWhileStuck, mostAsks) << "of " << Passes << " passes";
    EXPECT_TRUE(tookIt) << "the waiting connection was never taken";
}

}  // namespace
}  // namespace zelvora
