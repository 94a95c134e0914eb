// SPDX-License-Identifier: MIT
// The help client against the real viewer process (offscreen), watched through the journal of
// its test build: what it was asked, what it answered and what it showed; and the shipped
// viewer, which keeps none.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/help_client.h"
#include "help/help_protocol.h"
#include "help/local_connection.h"
#include "help_viewer/help_server.h"
#include "tests/support/help_journal.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

using test::processEnded;
using test::readJournal;
using test::waitUntil;

const QString GameHelpTitle = QStringLiteral("Zelvora Help \u2014 How to play");
const QString PayoutTitle = QStringLiteral("Zelvora Help \u2014 Pay table and odds");
const QString Jump = QStringLiteral("JumpID(\"\",\"\")");

// Each test gets its own runtime and temporary directories and journal, so tests can run side
// by side and a fallback never lands in /tmp itself.
class HelpViewerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid() && temp_.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        qputenv("TMPDIR", QFile::encodeName(temp_.path()));
        journal_ = temp_.filePath(QStringLiteral("journal"));
        qputenv(HelpJournal::EnvironmentVariable, QFile::encodeName(journal_));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        startupPath_ = HelpClient::gameHelpPath(test::programDirectory());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qputenv("TMPDIR", savedTemp_);
    }

    // The requests the viewer handled, without its start and exit notes.
    QList<QStringList> requests() const
    {
        QList<QStringList> result;
        for (const QStringList& entry : readJournal(journal_)) {
            static const QStringList notes{"started", "orphaned", "refused", "malformed"};
            if (!notes.contains(entry.value(0)))
                result.append(entry);
        }
        return result;
    }

    // Has client start its viewer with a help request, then kills it as a crash would.
    static void killViewer(HelpClient& client, pid_t& viewer)
    {
        client.showHelpFile(QStringLiteral("Zelvora.hlp"));
        viewer = static_cast<pid_t>(client.viewerProcessId());
        ASSERT_GT(viewer, 0);
        ASSERT_EQ(kill(viewer, SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
    }

    // The last request handled, empty when there was none.
    QStringList lastRequest() const
    {
        const QList<QStringList> all = requests();
        return all.isEmpty() ? QStringList() : all.last();
    }

    int starts() const
    {
        int count = 0;
        for (const QStringList& entry : readJournal(journal_))
            count += entry.value(0) == QLatin1String("started") ? 1 : 0;
        return count;
    }

    const QByteArray savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp_ = qgetenv("TMPDIR");
    QTemporaryDir temp_, runtime_;
    QString journal_;
    QString startupPath_;
};

TEST_F(HelpViewerProcess, HelpTwiceSendsContentsAndJumpEachTimeToOneViewer)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));

    const QStringList contents{"contents", "Zelvora.hlp", "ok", GameHelpTitle};
    const QStringList jump{"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle};
    EXPECT_EQ(requests(), (QList<QStringList>{contents, jump, contents, jump}));
    EXPECT_EQ(starts(), 1);
    const pid_t viewer = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(viewer, 0);

    client.quit();
    EXPECT_EQ(lastRequest(), (QStringList{"quit", "Zelvora.hlp", "ok"}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
}

TEST_F(HelpViewerProcess, TheGamesPlaceGoesBeforeContentsAndContextAndAPlaceRefusedStopsNothing)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    const GameWindowPlace game{QRect(100, 80, 579, 422), QRect(103, 102, 573, 397),
                               QRect(239, 124, 289, 257)};
    client.setGamePlace(game);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.context(0);
    // A place beyond any screen is refused; help is shown all the same.
    client.setGamePlace(GameWindowPlace{QRect(5000000, 0, 579, 422), game.client, game.board});
    client.showHelpFile(QStringLiteral("Payout.hlp"));

    const QStringList place{"place",           "Zelvora.hlp",     "100,80,579,422",
                            "103,102,573,397", "239,124,289,257", "ok"};
    EXPECT_EQ(requests(),
              (QList<QStringList>{place,
                                  {"contents", "Zelvora.hlp", "ok", GameHelpTitle},
                                  {"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle},
                                  place,
                                  {"context", "Zelvora.hlp", "0", "ok", GameHelpTitle},
                                  {"place", "Payout.hlp", "5000000,0,579,422", "103,102,573,397",
                                   "239,124,289,257", "failed"},
                                  {"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle}}));
    EXPECT_EQ(starts(), 1);
}

TEST_F(HelpViewerProcess, HelpThenPayoutThenQuitNamesPayout)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(client.helpFile(), QStringLiteral("Payout.hlp"));
    client.quit();

    const QList<QStringList> seen = requests();
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[2], (QStringList{"contents", "Payout.hlp", "ok", PayoutTitle}));
    EXPECT_EQ(seen[3], (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(seen[4], (QStringList{"quit", "Payout.hlp", "ok"}));
}

TEST_F(HelpViewerProcess, ContextBeforeAnyHelpNamesTheStartupPathAndSoDoesQuit)
{
    ASSERT_TRUE(QDir::isAbsolutePath(startupPath_));
    ASSERT_TRUE(QFile::exists(startupPath_));
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    client.context(0);
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startupPath_, "0", "ok", GameHelpTitle},
                                  {"quit", startupPath_, "ok"}}));
}

TEST_F(HelpViewerProcess, QuitWithNoViewerRunningStartsNone)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    QElapsedTimer timer;
    timer.start();
    client.quit();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(QFile::exists(journal_)) << "a viewer was started";
    EXPECT_EQ(client.viewerProcessId(), 0);
}

// Names the viewer cannot show: each fails its contents request, no jump follows, and the
// name arrives exactly as sent however many blanks, newlines or quotes it holds.
TEST_F(HelpViewerProcess, DocumentsThatCannotBeShownGetNoJump)
{
    QTemporaryDir files;
    const QString fifo = files.filePath(QStringLiteral("pipe.hlp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = files.filePath(QStringLiteral("Folder.hlp"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString names[] = {
        QStringLiteral("NoSuch.hlp"),
        QStringLiteral("Zelvora.hlp\nquit Zelvora.hlp"),
        QStringLiteral("Zel vora.hlp"),
        QStringLiteral("\"),JumpID(\"x"),
        QStringLiteral(".."),
        QString(),
        fifo,
        directory,
        files.filePath(QStringLiteral("missing.hlp")),
    };
    HelpClient client(test::programDirectory(), test::JournalViewer);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype before = requests().size();
        client.showHelpFile(name);
        const QList<QStringList> seen = requests().mid(before);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0], (QStringList{"contents", name, "failed"}));
    }
    // The viewer is still there and still answers.
    const qsizetype before = requests().size();
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(requests().mid(before).size(), 2);
    EXPECT_EQ(starts(), 1);
}

TEST_F(HelpViewerProcess, DocumentNamedWithItsDirectoryIsShownAsGiven)
{
    QTemporaryDir files;
    const QString copy = files.filePath(QStringLiteral("My Help\nFile.hlp"));
    ASSERT_TRUE(QFile::copy(startupPath_, copy));
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(copy);
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"contents", copy, "ok", GameHelpTitle},
                                  {"command", copy, Jump, "ok", GameHelpTitle}}));
}

TEST_F(HelpViewerProcess, KilledViewerIsStartedAgainAtTheNextRequest)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    // A socket left at the path by a viewer of an earlier game with this process id.
    {
        test::Listener stale(client.socketPath());
        ASSERT_TRUE(stale.ok());
    }
    ASSERT_TRUE(QFile::exists(client.socketPath()));
    pid_t first = 0;
    ASSERT_NO_FATAL_FAILURE(killViewer(client, first));
    ASSERT_TRUE(QFile::exists(client.socketPath())) << "a killed viewer leaves its socket";

    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(requests().mid(2),
              (QList<QStringList>{{"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle}}));
    EXPECT_NE(client.viewerProcessId(), first);
}

// However the viewer ends, its socket goes with the game.
TEST_F(HelpViewerProcess, NoSocketIsLeftBehindWhenTheGameEnds)
{
    const std::function<void(pid_t)> ends[] = {
        [](pid_t) {},
        [](pid_t viewer) { kill(viewer, SIGKILL); },
        [](pid_t viewer) { kill(viewer, SIGSTOP); },
    };
    for (const auto& end : ends) {
        QString path;
        {
            HelpClient client(test::programDirectory(), test::JournalViewer);
            client.showHelpFile(QStringLiteral("Zelvora.hlp"));
            path = client.socketPath();
            const pid_t viewer = static_cast<pid_t>(client.viewerProcessId());
            ASSERT_GT(viewer, 0);
            end(viewer);
            client.quit();
        }
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(QDir(runtime_.path()).entryList(QDir::System | QDir::Files), QStringList());
    }
}

// A second viewer started at the socket of a live one leaves it alone: it says so in one line
// and exits with 3, and the game goes on talking to the first.
TEST_F(HelpViewerProcess, ASecondViewerLeavesALiveViewersSocketAlone)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const qint64 first = client.viewerProcessId();
    ASSERT_GT(first, 0);
    struct stat before {};
    ASSERT_EQ(lstat(QFile::encodeName(client.socketPath()).constData(), &before), 0);

    QProcess second;
    second.start(QDir(test::programDirectory()).absoluteFilePath(test::JournalViewer),
                 HelpProtocol::viewerArguments(client.socketPath(), getpid()));
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(second.readAllStandardError()).split('\n'))
        if (!line.isEmpty() && !line.startsWith(QLatin1String("This plugin does not support ")))
            lines << line;
    EXPECT_EQ(lines,
              QStringList{QStringLiteral("zelvora-help: another viewer already listens at ")
                          + client.socketPath() + QStringLiteral("; it is left alone")});

    struct stat after {};
    ASSERT_EQ(lstat(QFile::encodeName(client.socketPath()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the socket was replaced";
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(client.viewerProcessId(), first);
    EXPECT_EQ(lastRequest(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(starts(), 1);
}

// A viewer ended by a signal that ends a program (the desktop's logout, a terminal's hang-up
// or interrupt, an abort) takes its socket with it, with no game left to clean up after it.
TEST_F(HelpViewerProcess, AViewerEndedBySignalRemovesItsSocket)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        const QString path = runtime_.filePath(QStringLiteral("viewer"));
        QFile::remove(journal_);
        QProcess viewer;
        viewer.start(QDir(test::programDirectory()).absoluteFilePath(test::JournalViewer),
                     HelpProtocol::viewerArguments(path, getpid()));
        ASSERT_TRUE(viewer.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return starts() == 1; }, 10000));
        ASSERT_TRUE(QFileInfo(path).exists());
        ASSERT_EQ(kill(static_cast<pid_t>(viewer.processId()), signal), 0);
        ASSERT_TRUE(viewer.waitForFinished(10000));
        EXPECT_EQ(viewer.exitStatus(), QProcess::CrashExit) << "the signal did not end it";
        EXPECT_EQ(viewer.exitCode(), signal);
        EXPECT_FALSE(QFileInfo(path).exists()) << "the viewer left its socket behind";
    }
}

// A runtime directory on a file system with no inodes left, where binding the socket fails
// with "No space left on device": passed over for our own directory, and help works.
TEST_F(HelpViewerProcess, ARuntimeDirectoryWithoutFreeInodesIsPassedOver)
{
    test::Tmpfs full(runtime_.path(), "nr_inodes=8,mode=700");
    if (!full.ok())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    ASSERT_TRUE(full.useUpInodes());
    const test::StderrCapture stderrLines;
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    EXPECT_EQ(lastRequest(), (QStringList{"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle}));
    EXPECT_TRUE(client.socketPath().startsWith(temp_.path())) << client.socketPath().toStdString();
    client.quit();
    EXPECT_EQ(stderrLines.lines(), QStringList());
}

TEST_F(HelpViewerProcess, HungViewerHoldsTheGameOnlyForTheBoundedWait)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const pid_t hung = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(hung, 0);
    ASSERT_EQ(kill(hung, SIGSTOP), 0);

    QElapsedTimer timer;
    timer.start();
    {
        const test::StderrCapture stderrLines;
        client.showHelpFile(QStringLiteral("Payout.hlp"));
        EXPECT_EQ(stderrLines.lines(),
                  QStringList{"zelvora: the help viewer did not answer in time and was stopped"});
    }
    EXPECT_LT(timer.elapsed(), HelpClient::AnswerTimeoutMs + 2000);
    EXPECT_TRUE(waitUntil([&] { return processEnded(hung); }, 5000))
        << "the hung viewer was left behind";

    // A new viewer takes over.
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(lastRequest(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(starts(), 2);
}

TEST_F(HelpViewerProcess, ViewerEndsWhenTheGameThatStartedItHasGone)
{
    // A stand-in game: a shell that starts the viewer and then waits.
    const QString viewerPath = QDir(test::programDirectory()).absoluteFilePath(test::JournalViewer);
    QProcess game;
    game.setProgram(QStringLiteral("/bin/sh"));
    game.setArguments({QStringLiteral("-c"),
                       QStringLiteral("\"$0\" --socket \"$1\" --game $$ & echo $!; exec sleep 60"),
                       viewerPath, runtime_.filePath(QStringLiteral("viewer"))});
    game.start();
    ASSERT_TRUE(game.waitForStarted(5000));
    ASSERT_TRUE(game.waitForReadyRead(5000));
    const pid_t viewer = game.readLine().trimmed().toInt();
    ASSERT_GT(viewer, 0);
    ASSERT_TRUE(waitUntil([&] { return starts() == 1; }, 10000));

    game.kill();
    game.waitForFinished(5000);
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
    EXPECT_EQ(readJournal(journal_).value(readJournal(journal_).size() - 1),
              QStringList{"orphaned"});
    EXPECT_FALSE(QFile::exists(runtime_.filePath(QStringLiteral("viewer"))))
        << "the viewer left its socket behind";
    if (!processEnded(viewer))
        kill(viewer, SIGKILL);
}

// The game may end while its new viewer is still coming up: the viewer must still see it gone.
TEST_F(HelpViewerProcess, ViewerWhoseGameEndedBeforeItCameUpEndsToo)
{
    const QString viewerPath = QDir(test::programDirectory()).absoluteFilePath(test::JournalViewer);
    QProcess game;
    game.setProgram(QStringLiteral("/bin/sh"));
    game.setArguments({QStringLiteral("-c"),
                       QStringLiteral("\"$0\" --socket \"$1\" --game $$ & echo $!"), viewerPath,
                       runtime_.filePath(QStringLiteral("viewer"))});
    game.start();
    ASSERT_TRUE(game.waitForFinished(5000));
    const pid_t viewer = game.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(viewer, 0);
    const bool ended = waitUntil([&] { return processEnded(viewer); }, 10000);
    if (!ended)
        kill(viewer, SIGKILL);
    EXPECT_TRUE(ended) << "the viewer of a game that had gone kept running";
    EXPECT_FALSE(QFile::exists(runtime_.filePath(QStringLiteral("viewer"))))
        << "the viewer left its socket behind";
}

// The programs laid out as installed, bin/ and share/zelvora/, or with no data files at all;
// the viewer's test build stands in for the viewer.
class HelpViewerLayout : public HelpViewerProcess {
protected:
    QString makeBin(bool withData)
    {
        const QString bin = tree_.filePath(QStringLiteral("bin"));
        EXPECT_TRUE(QDir().mkpath(bin));
        EXPECT_TRUE(QFile::copy(QDir(test::programDirectory()).filePath(test::JournalViewer),
                                bin + QStringLiteral("/zelvora-help")));
        if (withData) {
            const QString share = tree_.filePath(QStringLiteral("share/zelvora"));
            EXPECT_TRUE(QDir().mkpath(share));
            for (const char* name : {"Zelvora.hlp", "Payout.hlp"})
                EXPECT_TRUE(
                    QFile::copy(QDir(test::programDirectory()).filePath(QLatin1String(name)),
                                share + QLatin1Char('/') + QLatin1String(name)));
        }
        return bin;
    }
    QTemporaryDir tree_;
};

TEST_F(HelpViewerLayout, InstalledDocumentsAreFoundInTheDataDirectory)
{
    const QString bin = makeBin(true);
    const QString startup = HelpClient::gameHelpPath(bin);
    EXPECT_EQ(startup, tree_.filePath(QStringLiteral("share/zelvora/Zelvora.hlp")));
    HelpClient client(bin);
    client.setHelpFile(startup);
    client.context(0);
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startup, "0", "ok", GameHelpTitle},
                                  {"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle},
                                  {"quit", "Payout.hlp", "ok"}}));
}

TEST_F(HelpViewerLayout, WithTheDocumentsMissingEveryRequestFailsQuietly)
{
    const QString bin = makeBin(false);
    const QString startup = HelpClient::gameHelpPath(bin);
    HelpClient client(bin);
    client.setHelpFile(startup);
    client.context(0);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    const pid_t viewer = static_cast<pid_t>(client.viewerProcessId());
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startup, "0", "failed"},
                                  {"contents", "Zelvora.hlp", "failed"},
                                  {"contents", "Payout.hlp", "failed"},
                                  {"quit", "Payout.hlp", "ok"}}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
}

TEST_F(HelpViewerLayout, WithoutTheViewerProgramHelpReturnsAndNothingRuns)
{
    QTemporaryDir empty;
    HelpClient client(empty.path());
    QElapsedTimer timer;
    timer.start();
    const test::StderrCapture stderrLines;
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.quit();
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_EQ(stderrLines.lines().size(), 1);
    EXPECT_TRUE(stderrLines.lines()[0].startsWith(
        QStringLiteral("zelvora: cannot start the help viewer ") + empty.path()))
        << stderrLines.lines()[0].toStdString();
    EXPECT_EQ(client.viewerProcessId(), 0);
    EXPECT_FALSE(QFile::exists(journal_));
}

// Connects to path as another user and sends a request; what happened, as a status. Every
// step that can fail has a status of its own, and nothing depends on how quickly the viewer
// closes the door: a write to a connection it has already closed is a refusal, not SIGPIPE.
enum StrangerResult : int {
    Answered = 0,
    Refused = 10,
    ConnectDenied = 11,
    UserChangeFailed = 12,
    CapabilityFailed = 13,
    SocketFailed = 14,
    Killed = 15
};

int connectAsStranger(const QByteArray& path, const QByteArray& frame, bool keepFileAccess)
{
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (keepFileAccess && prctl(PR_SET_KEEPCAPS, 1) != 0)
            _exit(UserChangeFailed);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(UserChangeFailed);
        if (keepFileAccess) {
            // Keep only the power to pass file permissions, so the viewer's own check is
            // what has to say no.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
            if (syscall(SYS_capset, &header, data) != 0)
                _exit(CapabilityFailed);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            _exit(SocketFailed);
        memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(ConnectDenied);
        if (send(fd, frame.constData(), static_cast<size_t>(frame.size()), MSG_NOSIGNAL)
            != frame.size())
            _exit(Refused);
        char answer[64];
        _exit(read(fd, answer, sizeof answer) > 0 ? Answered : Refused);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : Killed;
}

TEST_F(HelpViewerProcess, SocketIsPrivateAndOtherUsersAreRefused)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const QByteArray path = QFile::encodeName(client.socketPath());
    ASSERT_TRUE(path.startsWith(QFile::encodeName(runtime_.path())));

    struct stat dir {
    }, sock{};
    ASSERT_EQ(stat(QFile::encodeName(runtime_.path()).constData(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 077, 0u);
    ASSERT_EQ(lstat(path.constData(), &sock), 0);
    EXPECT_TRUE(S_ISSOCK(sock.st_mode));
    EXPECT_EQ(sock.st_uid, getuid());
    EXPECT_EQ(sock.st_mode & 077, 0u) << std::oct << sock.st_mode;

    if (geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    const QByteArray frame = HelpProtocol::encode({"contents", "Payout.hlp"});
    EXPECT_EQ(connectAsStranger(path, frame, false), ConnectDenied);
    EXPECT_EQ(connectAsStranger(path, frame, true), Refused);
    const QList<QStringList> journal = readJournal(journal_);
    EXPECT_TRUE(journal.contains(QStringList{"refused", "65534"}));
    // Nothing the stranger asked was carried out.
    EXPECT_EQ(requests().size(), 2);
}

// What the stranger's listener saw of the client, as its exit status.
enum ListenerResult : int { GotRequest = 20, NoRequest = 21, NoConnection = 22, ListenFailed = 23 };

TEST_F(HelpViewerProcess, SocketServedByAnotherUserIsNotTalkedTo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    const QByteArray path = QFile::encodeName(HelpProtocol::socketPath(getpid()));
    ASSERT_FALSE(path.isEmpty());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another user who may pass file permissions, so it can listen where the game looks.
        if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0
            || setuid(65534) != 0)
            _exit(ListenFailed);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (syscall(SYS_capset, &header, data) != 0 || fd < 0
            || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            _exit(ListenFailed);
        memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(fd, 4) != 0)
            _exit(ListenFailed);
        if (write(ready[1], "r", 1) != 1)
            _exit(ListenFailed);
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 5000) != 1)
            _exit(NoConnection);
        const int peer = accept(fd, nullptr, nullptr);
        pollfd talk{peer, POLLIN, 0};
        char byte = 0;
        const bool got = peer >= 0 && poll(&talk, 1, 2000) == 1 && read(peer, &byte, 1) == 1;
        _exit(got ? GotRequest : NoRequest);
    }
    ::close(ready[1]);
    pollfd up{ready[0], POLLIN, 0};
    char byte = 0;
    const bool listening = poll(&up, 1, 5000) == 1 && read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    HelpClient client(test::programDirectory(), test::JournalViewer);
    if (listening)
        client.quit();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(listening) << "the stranger could not listen at " << path.constData();
    ASSERT_TRUE(WIFEXITED(status));
    // The client connected, saw who serves the socket, and left without a word.
    EXPECT_EQ(WEXITSTATUS(status), NoRequest);
    EXPECT_EQ(client.viewerProcessId(), 0);
    EXPECT_FALSE(QFile::exists(journal_));
}

TEST_F(HelpViewerProcess, MalformedFrameClosesTheConnectionAndTheViewerServesOn)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    QLocalSocket stray;
    stray.connectToServer(client.socketPath());
    ASSERT_TRUE(stray.waitForConnected(2000));
    stray.write(QByteArray("\xff\xff\xff\xff", 4));
    stray.waitForBytesWritten(1000);
    EXPECT_TRUE(stray.state() == QLocalSocket::UnconnectedState || stray.waitForDisconnected(3000));
    EXPECT_EQ(stray.readAll(), QByteArray()) << "a broken request was answered";
    EXPECT_TRUE(readJournal(journal_).contains(QStringList{"malformed"}));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(lastRequest(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
}

TEST_F(HelpViewerProcess, ShippedViewerKeepsNoJournal)
{
    // A viewer that opened the journal named here would hang in the open: nobody reads it.
    const QString fifo = temp_.filePath(QStringLiteral("journal-fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    qputenv(HelpJournal::EnvironmentVariable, QFile::encodeName(fifo));
    test::OpenWatch watch({fifo});
    ASSERT_TRUE(watch.ok());
    const test::StderrCapture stderrLines;
    HelpClient client(test::programDirectory());
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const auto viewer = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(viewer, 0);
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(client.viewerProcessId(), viewer) << "the viewer did not answer";
    client.quit();
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
    EXPECT_EQ(stderrLines.lines(), QStringList());
    EXPECT_EQ(watch.opened(), QStringList());
}

// The traps of test::makeResourceTraps beside the real viewer: it shows the document, and
// opens nothing outside its documents, not even a FIFO that would hang it for good.
TEST_F(HelpViewerLayout, ResourcesOutsideTheDocumentsAreNeverOpened)
{
    const QString bin = makeBin(true);
    const QString outside = tree_.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(test::makeResourceTraps(bin, outside));
    test::OpenWatch traps(test::resourceTraps(bin, outside));
    test::OpenWatch picture({bin + QStringLiteral("/Picture.png")});
    ASSERT_TRUE(traps.ok() && picture.ok());
    HelpClient client(bin);
    client.showHelpFile(QStringLiteral("Pictures.hlp"));
    // The picture of ours is read when the document is laid out, as the traps would be.
    EXPECT_TRUE(waitUntil([&] { return !picture.opened().isEmpty(); }, 10000));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(traps.opened(), QStringList());
    const QString title = QStringLiteral("Zelvora Help \u2014 Pictures");
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"contents", "Pictures.hlp", "ok", title},
                                  {"command", "Pictures.hlp", Jump, "ok", title},
                                  {"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle}}));
    EXPECT_EQ(starts(), 1);
}

// The game works the socket's path out once and tells the viewer; a viewer that cannot
// listen there says so and ends, and the game does not wait for it.
TEST_F(HelpViewerProcess, ARuntimeDirectoryThatVanishedFailsAtOnce)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    pid_t first = 0;
    ASSERT_NO_FATAL_FAILURE(killViewer(client, first));
    // Gone for good: Qt itself would make a missing runtime directory again.
    ASSERT_TRUE(QDir(runtime_.path()).removeRecursively());
    ASSERT_TRUE(test::writeFile(runtime_.path(), {}));

    const test::StderrCapture stderrLines;
    QElapsedTimer timer;
    timer.start();
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_LT(timer.elapsed(), HelpClient::StartTimeoutMs / 2);
    ASSERT_EQ(stderrLines.lines().size(), 1) << stderrLines.lines().join('\n').toStdString();
    EXPECT_TRUE(stderrLines.lines()[0].startsWith(QStringLiteral("zelvora-help: cannot listen at ")
                                                  + client.socketPath() + QStringLiteral(": ")))
        << stderrLines.lines()[0].toStdString();
    EXPECT_EQ(client.viewerProcessId(), 0);
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(
        QFile::exists(temp_.filePath(QStringLiteral("zelvora-") + QString::number(getuid()))))
        << "the viewer found a place of its own";
}

// Nowhere to put the socket: every request fails at once with one line that says why, and no
// viewer is started.
TEST_F(HelpViewerProcess, NoPrivatePlaceForTheSocketFailsAtOnceWithOneLine)
{
    const QString deep = temp_.filePath(QString(50, QLatin1Char('d')) + QLatin1Char('/')
                                        + QString(50, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_EQ(chmod(QFile::encodeName(deep).constData(), 0700), 0);
    const QString fallback = temp_.filePath(QStringLiteral("zelvora-") + QString::number(getuid()));
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"every path too long for a socket",
         [&] {
             qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
             qputenv("TMPDIR", QFile::encodeName(deep));
         },
         "is too long a path for a socket"},
        {"the fallback made first by another user",
         [&] {
             qunsetenv("XDG_RUNTIME_DIR");
             qputenv("TMPDIR", QFile::encodeName(temp_.path()));
             const QByteArray path = QFile::encodeName(fallback);
             ASSERT_EQ(mkdir(path.constData(), 0700), 0);
             ASSERT_EQ(root ? chown(path.constData(), 65534, 65534) : chmod(path.constData(), 0755),
                       0);
         },
         root ? "belongs to another user" : "is open to other users"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const test::StderrCapture stderrLines;
        QElapsedTimer timer;
        timer.start();
        {
            HelpClient client(test::programDirectory(), test::JournalViewer);
            client.showHelpFile(QStringLiteral("Zelvora.hlp"));
            client.showHelpFile(QStringLiteral("Payout.hlp"));
            EXPECT_EQ(client.viewerProcessId(), 0);
            client.quit();
        }
        EXPECT_LT(timer.elapsed(), 2000);
        const QStringList lines = stderrLines.lines();
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("zelvora: help is unavailable: no private "
                                                       "directory for the help viewer's socket: ")))
                << line.toStdString();
            EXPECT_TRUE(line.contains(QLatin1String(c.reason))) << line.toStdString();
        }
        EXPECT_FALSE(QFile::exists(journal_));
    }
}

// A runtime directory its owner may not write: passed over for our own directory, and help
// works. root may write anywhere, so the game's side runs as another user for this.
TEST_F(HelpViewerProcess, AReadOnlyRuntimeDirectoryIsPassedOver)
{
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : getuid();
    // Under /tmp, which everyone may enter: the test's own temporary directory, and the build
    // itself, may lie in a folder another user cannot reach (a clone under a mode-700 home).
    QTemporaryDir home(QStringLiteral("/tmp/zelvora-user-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    const QString temp = home.filePath(QStringLiteral("temp"));
    const QString journal = home.filePath(QStringLiteral("journal"));
    const QString bin = home.filePath(QStringLiteral("bin"));
    for (const QString& dir : {runtime, temp, bin})
        ASSERT_TRUE(QDir().mkpath(dir));
    // The probe, the viewer it starts from its own folder, and the documents and pictures the
    // viewer shows, copied where that user can read them.
    const QDir built(test::programDirectory());
    for (const QString& file :
         built.entryList({QStringLiteral("*.hlp"), QStringLiteral("*.png")}, QDir::Files)
             + QStringList{QStringLiteral("help_probe"), test::JournalViewer})
        ASSERT_TRUE(QFile::copy(built.filePath(file), QDir(bin).filePath(file)))
            << file.toStdString();
    for (const QString& path : {home.path(), runtime, temp}) {
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), user, user), 0);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0700), 0);
    }
    ASSERT_EQ(chmod(QFile::encodeName(runtime).constData(), 0500), 0);
    const auto ask = [&](QString* stderrText) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QLatin1String(HelpJournal::EnvironmentVariable), journal);
        probe.setProcessEnvironment(env);
        if (root)
            probe.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            });
        probe.start(QDir(bin).filePath(QStringLiteral("help_probe")),
                    {QStringLiteral("Zelvora.hlp")});
        const bool finished = probe.waitForFinished(30000);
        stderrText->clear();
        for (const QString& line : QString::fromLocal8Bit(probe.readAllStandardError()).split('\n'))
            if (!line.isEmpty() && !line.startsWith(QLatin1String("This plugin does not support ")))
                *stderrText += line + QLatin1Char('\n');
        return finished && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    };
    QString stderrText;
    ASSERT_TRUE(ask(&stderrText)) << stderrText.toStdString();
    EXPECT_EQ(stderrText, QString());
    EXPECT_EQ(test::readJournal(journal).mid(1),
              (QList<QStringList>{{"contents", "Zelvora.hlp", "ok", GameHelpTitle},
                                  {"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle},
                                  {"quit", "Zelvora.hlp", "ok"}}));
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/zelvora-") + QString::number(user)).isDir());

    // With the temporary directory read-only too, there is nowhere left, and the game says so.
    QFile::remove(journal);
    QDir(temp + QStringLiteral("/zelvora-") + QString::number(user)).removeRecursively();
    ASSERT_EQ(chmod(QFile::encodeName(temp).constData(), 0500), 0);
    ASSERT_TRUE(ask(&stderrText)) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.startsWith(QStringLiteral("zelvora: help is unavailable: ")))
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral(" is read-only"))) << stderrText.toStdString();
    EXPECT_EQ(stderrText.count(QLatin1Char('\n')), 1) << stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(journal));
}

// Idle connections of this user by the dozen, and the viewer short of descriptors: it keeps
// listening, and the game's requests are still answered by the same viewer.
TEST_F(HelpViewerProcess, AViewerOutOfDescriptorsKeepsListening)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    // Both documents once first, so the fonts they need are already open.
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    const auto viewer = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(viewer, 0);
    // Its descriptors, or only its sockets: files (fonts, documents) come and go on their own.
    const auto descriptors = [viewer](bool socketsOnly = false) {
        rlim_t count = 0;
        for (const QFileInfo& fd :
             QDir(QStringLiteral("/proc/%1/fd").arg(viewer))
                 .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            count += !socketsOnly || fd.symLinkTarget().contains(QLatin1String("socket:")) ? 1 : 0;
        return count;
    };
    const rlim_t sockets = descriptors(true);
    std::vector<std::unique_ptr<LocalConnection>> idle;
    const auto flood = [&] {
        for (int i = 0; i < 3 * HelpServer::MaxConnections; ++i) {
            idle.push_back(std::make_unique<LocalConnection>());
            ASSERT_TRUE(idle.back()->connectTo(client.socketPath(), 2000)) << i;
        }
    };
    const auto answered = [&](const char* name, const QString& title) {
        client.showHelpFile(QLatin1String(name));
        EXPECT_EQ(lastRequest(), (QStringList{"command", name, Jump, "ok", title}));
    };

    // Never more connections than its limit, however many wait.
    ASSERT_NO_FATAL_FAILURE(flood());
    answered("Payout.hlp", PayoutTitle);
    EXPECT_LE(descriptors(true), sockets + HelpServer::MaxConnections);
    idle.clear();

    // Descriptors run short long before that limit: connections give way to the viewer's own
    // work. The limit is set at what the viewer holds plus its reserve, as a limit that is
    // reached, not lowered, is.
    ASSERT_TRUE(waitUntil([&] { return descriptors(true) <= sockets + 1; }, 10000));
    const rlim_t limit = descriptors() + HelpServer::ReservedDescriptors;
    const rlimit tight{limit, limit};
    ASSERT_EQ(prlimit(viewer, RLIMIT_NOFILE, &tight, nullptr), 0);
    ASSERT_NO_FATAL_FAILURE(flood());
    // With little more than its reserve of descriptors free, the viewer holds on to only a few
    // of them (the count of its own descriptors may be one or two off meanwhile).
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::count_if(idle.begin(), idle.end(),
                                 [](const auto& connection) {
                                     return HelpProtocol::peerHasClosed(connection->descriptor());
                                 })
                >= static_cast<std::ptrdiff_t>(idle.size()) - 1;
        },
        10000));
    answered("Payout.hlp", PayoutTitle);
    answered("Zelvora.hlp", GameHelpTitle);
    idle.clear();
    answered("Payout.hlp", PayoutTitle);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(client.viewerProcessId(), viewer);
}

}  // namespace
}  // namespace zelvora
