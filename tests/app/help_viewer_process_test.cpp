// SPDX-License-Identifier: MIT
// The help client against the real zelvora-help process (offscreen), watched through the
// viewer's journal: what it was asked, what it answered and what it showed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "help_client.h"
#include "help_journal.h"
#include "help_protocol.h"
#include "test_support.h"

namespace zelvora {
namespace {

using test::processEnded;
using test::readJournal;
using test::waitUntil;

const QString GameHelpTitle = QStringLiteral("Zelvora Help \u2014 How to play");
const QString PayoutTitle = QStringLiteral("Zelvora Help \u2014 Pay table and odds");
// The jump the client sends after a contents request that succeeded, with both names left empty.
const QString Jump = QStringLiteral("JumpID(\"\",\"\")");

// Each test gets its own runtime directory and journal, so tests can run side by side.
class HelpViewerProcess : public ::testing::Test {
protected:
    // The variables are set before a test creates its client, because the viewer is a separate
    // process that learns the journal's place and the platform from the environment it is started
    // with.
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        journal_ = runtime_.filePath(QStringLiteral("journal"));
        qputenv(HelpJournal::EnvironmentVariable, QFile::encodeName(journal_));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        startupPath_ = HelpClient::gameHelpPath(test::programDirectory());
    }

    // The requests the viewer handled, without its start and exit notes.
    QList<QStringList> requests() const
    {
        // The journal is read afresh at each call, so a result is a snapshot. Tests compare the
        // snapshots from before and after a step to see what that step added.
        QList<QStringList> result;
        for (const QStringList& entry : readJournal(journal_)) {
            // These first words mark what the viewer noted by itself, not a request it carried
            // out. A new kind of note has to be added here, or it would be counted as a request.
            static const QStringList notes{"started", "orphaned", "refused", "malformed"};
            if (!notes.contains(entry.value(0)))
                result.append(entry);
        }
        return result;
    }

    // Viewers started one after another append to the same journal, so this counts the starts over
    // the whole test, not the viewers now running.
    int starts() const
    {
        int count = 0;
        for (const QStringList& entry : readJournal(journal_))
            count += entry.value(0) == QLatin1String("started") ? 1 : 0;
        return count;
    }

    // Holds the journal and the viewer's socket, and is removed with the fixture.
    QTemporaryDir runtime_;
    QString journal_;
    QString startupPath_;
};

// Each call gives two entries, contents and then the jump, so two calls give four in that order.
// The single start shows that the second call reused the running viewer.
TEST_F(HelpViewerProcess, HelpTwiceSendsContentsAndJumpEachTimeToOneViewer)
{
    HelpClient client(test::programDirectory());
    client.setHelpFile(startupPath_);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));

    const QStringList contents{"contents", "Zelvora.hlp", "ok", GameHelpTitle};
    const QStringList jump{"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle};
    EXPECT_EQ(requests(), (QList<QStringList>{contents, jump, contents, jump}));
    EXPECT_EQ(starts(), 1);
    // Taken before quit(), since the number is needed afterwards to see that the process has
    // ended.
    const pid_t viewer = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(viewer, 0);

    client.quit();
    EXPECT_EQ(requests().last(), (QStringList{"quit", "Zelvora.hlp", "ok"}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
}

// The client remembers the document it was last asked to show, and quit() sends that name, not the
// one given to setHelpFile().
TEST_F(HelpViewerProcess, HelpThenPayoutThenQuitNamesPayout)
{
    HelpClient client(test::programDirectory());
    client.setHelpFile(startupPath_);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(client.helpFile(), QStringLiteral("Payout.hlp"));
    client.quit();

    const QList<QStringList> seen = requests();
    // Two entries for each of the two documents and one for quit. The size is asserted first
    // because the indexing below relies on it.
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[2], (QStringList{"contents", "Payout.hlp", "ok", PayoutTitle}));
    EXPECT_EQ(seen[3], (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(seen[4], (QStringList{"quit", "Payout.hlp", "ok"}));
}

// context() sends the name set by setHelpFile() unchanged, as a full path, and is one request with
// no jump after it.
TEST_F(HelpViewerProcess, ContextBeforeAnyHelpNamesTheStartupPathAndSoDoesQuit)
{
    ASSERT_TRUE(QDir::isAbsolutePath(startupPath_));
    ASSERT_TRUE(QFile::exists(startupPath_));
    HelpClient client(test::programDirectory());
    client.setHelpFile(startupPath_);
    client.context(0);
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startupPath_, "0", "ok", GameHelpTitle},
                                  {"quit", startupPath_, "ok"}}));
}

// A viewer would leave a "started" note, so a journal that does not exist shows that none ran. The
// time limit shows that quit() did not wait for one to appear.
TEST_F(HelpViewerProcess, QuitWithNoViewerRunningStartsNone)
{
    HelpClient client(test::programDirectory());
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
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here.
    // The viewer has to fail the request instead of hanging on it.
    const QString fifo = files.filePath(QStringLiteral("pipe.hlp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = files.filePath(QStringLiteral("Folder.hlp"));
    ASSERT_TRUE(QDir().mkpath(directory));
    // The second name would read as a second request if names were sent as plain lines, and the
    // fourth would close the quotes of the jump template. Both have to come back as plain names.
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
    HelpClient client(test::programDirectory());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The journal grows through the loop, so mid(before) leaves just the entries made by this
        // name.
        const qsizetype before = requests().size();
        client.showHelpFile(name);
        const QList<QStringList> seen = requests().mid(before);
        // One entry means that the contents request failed and the client sent no jump after it.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0], (QStringList{"contents", name, "failed"}));
    }
    // The viewer is still there and still answers.
    const qsizetype before = requests().size();
    // A document that can be shown gives the usual two entries, and the start count stays at one
    // through all the failures above.
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(requests().mid(before).size(), 2);
    EXPECT_EQ(starts(), 1);
}

// The name holds a blank and a newline, the two characters that part fields and lines in the
// journal, and still comes back whole because they are percent-encoded. No setHelpFile() is needed
// before showHelpFile().
TEST_F(HelpViewerProcess, DocumentNamedWithItsDirectoryIsShownAsGiven)
{
    QTemporaryDir files;
    const QString copy = files.filePath(QStringLiteral("My Help\nFile.hlp"));
    ASSERT_TRUE(QFile::copy(startupPath_, copy));
    HelpClient client(test::programDirectory());
    client.showHelpFile(copy);
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"contents", copy, "ok", GameHelpTitle},
                                  {"command", copy, Jump, "ok", GameHelpTitle}}));
}

TEST_F(HelpViewerProcess, KilledViewerIsStartedAgainAtTheNextRequest)
{
    HelpClient client(test::programDirectory());
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const pid_t first = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(first, 0);
    // SIGKILL cannot be caught, so the viewer has no chance to tidy up or say goodbye, and the
    // client has to cope with what it leaves.
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // Without this wait the next request could still meet the dying viewer and the outcome would
    // depend on timing.
    ASSERT_TRUE(waitUntil([&] { return processEnded(first); }, 5000));

    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(starts(), 2);
    // The first two entries belong to the killed viewer's document. The request that found it gone
    // is itself carried out by the new viewer, so the user need not ask twice.
    EXPECT_EQ(requests().mid(2),
              (QList<QStringList>{{"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle}}));
    EXPECT_NE(client.viewerProcessId(), first);
}

TEST_F(HelpViewerProcess, HungViewerHoldsTheGameOnlyForTheBoundedWait)
{
    HelpClient client(test::programDirectory());
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const pid_t hung = static_cast<pid_t>(client.viewerProcessId());
    ASSERT_GT(hung, 0);
    // A stopped process still exists and the kernel can still accept connections on its listening
    // socket, so the missing answer is what gives it away.
    ASSERT_EQ(kill(hung, SIGSTOP), 0);

    QElapsedTimer timer;
    timer.start();
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    // The 2000 ms on top of the answer timeout leave room for ending the viewer and for a slow
    // machine.
    EXPECT_LT(timer.elapsed(), HelpClient::AnswerTimeoutMs + 2000);
    // An ordinary SIGTERM would stay pending while the process is stopped. SIGKILL ends it all the
    // same.
    EXPECT_TRUE(waitUntil([&] { return processEnded(hung); }, 5000))
        << "the hung viewer was left behind";

    // A new viewer takes over.
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(requests().last(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(starts(), 2);
}

TEST_F(HelpViewerProcess, ViewerEndsWhenTheGameThatStartedItHasGone)
{
    // A stand-in game: a shell that starts the viewer and then waits.
    const QString viewerPath =
        QDir(test::programDirectory()).absoluteFilePath(QStringLiteral("zelvora-help"));
    QProcess game;
    game.setProgram(QStringLiteral("/bin/sh"));
    // The path after the script becomes $0, so it needs no quoting of its own. The shell prints
    // the viewer's process id, and exec then turns the shell itself into sleep, so the process
    // killed below is the viewer's parent.
    game.setArguments(
        {QStringLiteral("-c"), QStringLiteral("\"$0\" & echo $!; exec sleep 60"), viewerPath});
    game.start();
    ASSERT_TRUE(game.waitForStarted(5000));
    ASSERT_TRUE(game.waitForReadyRead(5000));
    const pid_t viewer = game.readLine().trimmed().toInt();
    ASSERT_GT(viewer, 0);
    // The parent is killed once the viewer has noted its start, so the test sees a running viewer
    // lose its game and not one that was still starting.
    ASSERT_TRUE(waitUntil([&] { return starts() == 1; }, 10000));

    game.kill();
    game.waitForFinished(5000);
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
    EXPECT_EQ(readJournal(journal_).last(), QStringList{"orphaned"});
    // Keeps a failed expectation above from leaving a viewer running after the test.
    if (!processEnded(viewer))
        kill(viewer, SIGKILL);
}

// The programs laid out as installed, bin/ and share/zelvora/, or with no data files at all.
class HelpViewerLayout : public HelpViewerProcess {
protected:
    // The checks are EXPECT and not ASSERT because ASSERT returns without a value, which a
    // function returning a QString does not allow. QFile::copy() keeps the permissions, so the
    // copied program can still be run.
    QString makeBin(bool withData)
    {
        const QString bin = tree_.filePath(QStringLiteral("bin"));
        EXPECT_TRUE(QDir().mkpath(bin));
        EXPECT_TRUE(
            QFile::copy(QDir(test::programDirectory()).filePath(QStringLiteral("zelvora-help")),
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
    // A tree apart from the build's own directory, so the documents staged there are not beside
    // the copied viewer.
    QTemporaryDir tree_;
};

TEST_F(HelpViewerLayout, InstalledDocumentsAreFoundInTheDataDirectory)
{
    const QString bin = makeBin(true);
    // No copy is staged in bin, so the path falls through to the data directory.
    const QString startup = HelpClient::gameHelpPath(bin);
    EXPECT_EQ(startup, tree_.filePath(QStringLiteral("share/zelvora/Zelvora.hlp")));
    HelpClient client(bin);
    client.setHelpFile(startup);
    client.context(0);
    // Sent as a bare name, which the viewer itself has to find in share/zelvora. The quit that
    // follows names this document.
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startup, "0", "ok", GameHelpTitle},
                                  {"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle},
                                  {"quit", "Payout.hlp", "ok"}}));
}

// The viewer starts without its documents and answers "failed" each time. The client still takes
// over the name of a document that failed, so quit names Payout.hlp.
TEST_F(HelpViewerLayout, WithTheDocumentsMissingEveryRequestFailsQuietly)
{
    const QString bin = makeBin(false);
    const QString startup = HelpClient::gameHelpPath(bin);
    HelpClient client(bin);
    client.setHelpFile(startup);
    client.context(0);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    // Read while the viewer runs, as quit() ends it.
    const pid_t viewer = static_cast<pid_t>(client.viewerProcessId());
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startup, "0", "failed"},
                                  {"contents", "Zelvora.hlp", "failed"},
                                  {"contents", "Payout.hlp", "failed"},
                                  {"quit", "Payout.hlp", "ok"}}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer); }, 5000));
}

// The directory holds no zelvora-help, so the start fails. Both calls have to return within the
// limit and leave neither a process id nor a journal.
TEST_F(HelpViewerLayout, WithoutTheViewerProgramHelpReturnsAndNothingRuns)
{
    QTemporaryDir empty;
    HelpClient client(empty.path());
    QElapsedTimer timer;
    timer.start();
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.quit();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(client.viewerProcessId(), 0);
    EXPECT_FALSE(QFile::exists(journal_));
}

// Connects to path as another user and sends a request; what happened, as a status.
enum StrangerResult : int { Answered = 0, Refused = 10, ConnectDenied = 11, SetupFailed = 12 };

// The child drops root and tries the socket, and its exit status carries the result back. With
// keepFileAccess it gets past the file permissions, which separates a refusal by the file system
// from one by the viewer.
int connectAsStranger(const QByteArray& path, const QByteArray& frame, bool keepFileAccess)
{
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (keepFileAccess && prctl(PR_SET_KEEPCAPS, 1) != 0)
            _exit(SetupFailed);
        // The groups go first and the user last, because leaving user 0 takes away the right to
        // change the groups.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(SetupFailed);
        if (keepFileAccess) {
            // Keep only the power to pass file permissions, so the viewer's own check is
            // what has to say no.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            // This version of the call takes two structures. Zeroed, they drop each capability
            // that is not set below.
            __user_cap_data_struct data[2]{};
            // Leaving user 0 clears the effective set even when the permitted one is kept, so the
            // capability has to be raised again here.
            data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
            if (syscall(SYS_capset, &header, data) != 0)
                _exit(SetupFailed);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // With >= one byte is left over, and as the address starts out zeroed the copied path ends
        // in a zero.
        if (fd < 0 || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            _exit(SetupFailed);
        memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(ConnectDenied);
        if (write(fd, frame.constData(), static_cast<size_t>(frame.size())) != frame.size())
            _exit(Refused);
        char answer[64];
        // Bytes read mean an answer. A closed connection reads as 0 and an error as -1, and both
        // count as refused.
        _exit(read(fd, answer, sizeof answer) > 0 ? Answered : Refused);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status, so it is reported as a failed setup.
    return WIFEXITED(status) ? WEXITSTATUS(status) : SetupFailed;
}

TEST_F(HelpViewerProcess, SocketIsPrivateAndOtherUsersAreRefused)
{
    HelpClient client(test::programDirectory());
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const QByteArray path = QFile::encodeName(client.socketPath());
    ASSERT_TRUE(path.startsWith(QFile::encodeName(runtime_.path())));

    struct stat dir {
    }, sock{};
    ASSERT_EQ(stat(QFile::encodeName(runtime_.path()).constData(), &dir), 0);
    // No permission bit may be set for the group or for others.
    EXPECT_EQ(dir.st_mode & 077, 0u);
    // lstat() does not follow a symbolic link, so this looks at the entry itself and not at what
    // it might point to.
    ASSERT_EQ(lstat(path.constData(), &sock), 0);
    EXPECT_TRUE(S_ISSOCK(sock.st_mode));
    EXPECT_EQ(sock.st_uid, getuid());
    EXPECT_EQ(sock.st_mode & 077, 0u) << std::oct << sock.st_mode;

    // Placed after the permission checks, so those still run for an ordinary user.
    if (geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    const QByteArray frame = HelpProtocol::encode({"contents", "Payout.hlp"});
    // Without the capability the file permissions stop the stranger at connect(). With it the
    // connection succeeds, and the viewer has to turn the user away.
    EXPECT_EQ(connectAsStranger(path, frame, false), ConnectDenied);
    const int result = connectAsStranger(path, frame, true);
    ASSERT_NE(result, SetupFailed) << "could not keep file access as another user";
    EXPECT_EQ(result, Refused);
    const QList<QStringList> journal = readJournal(journal_);
    // The viewer notes the user id it turned away, the one the child switched to.
    EXPECT_TRUE(journal.contains(QStringList{"refused", "65534"}));
    // Nothing the stranger asked was carried out.
    EXPECT_EQ(requests().size(), 2);
}

// What the stranger's listener saw of the client, as its exit status.
enum ListenerResult : int { GotRequest = 20, NoRequest = 21, NoConnection = 22, ListenFailed = 23 };

// Here the roles are swapped: the stranger serves the socket and the client has to notice before
// it sends a byte.
TEST_F(HelpViewerProcess, SocketServedByAnotherUserIsNotTalkedTo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    // The path follows from the game's process id, which here is the test's own, so it is known
    // before a client exists.
    const QByteArray path = QFile::encodeName(HelpProtocol::socketPath(getpid()));
    ASSERT_FALSE(path.isEmpty());
    // Tells the parent when the child is listening. Without it the client could look before the
    // socket is there, and the test would prove nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    // The child leaves through _exit() on each path, so it never runs the destructors or test code
    // it shares with the parent.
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
        // A client that hangs up without a word also wakes poll(), but read() then returns 0, so
        // it counts as no request.
        const bool got = peer >= 0 && poll(&talk, 1, 2000) == 1 && read(peer, &byte, 1) == 1;
        _exit(got ? GotRequest : NoRequest);
    }
    ::close(ready[1]);
    pollfd up{ready[0], POLLIN, 0};
    char byte = 0;
    // If the child gives up early the pipe closes, read() returns 0 and this is false. That works
    // because the parent has closed its own write end.
    const bool listening = poll(&up, 1, 5000) == 1 && read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    HelpClient client(test::programDirectory());
    // quit() connects to a socket it finds but starts no viewer, so the checks below see the
    // stranger alone.
    if (listening)
        client.quit();
    int status = 0;
    // The child is collected before the assertions, which could otherwise return and leave it
    // behind.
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
    HelpClient client(test::programDirectory());
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    // A second connection by the same user, so the bytes are not turned away for who sent them.
    QLocalSocket stray;
    stray.connectToServer(client.socketPath());
    ASSERT_TRUE(stray.waitForConnected(2000));
    stray.write(QByteArray("\xff\xff\xff\xff", 4));
    stray.waitForBytesWritten(1000);
    // waitForDisconnected() returns false on a socket that is already closed, so the state is
    // looked at first.
    EXPECT_TRUE(stray.state() == QLocalSocket::UnconnectedState || stray.waitForDisconnected(3000));
    EXPECT_EQ(stray.readAll(), QByteArray()) << "a broken request was answered";
    EXPECT_TRUE(readJournal(journal_).contains(QStringList{"malformed"}));
    // The client's next document goes through as usual, contents and jump, after the stray
    // connection was dropped.
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(requests().last(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
}

}  // namespace
}  // namespace zelvora
