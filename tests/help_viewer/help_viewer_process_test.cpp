// SPDX-License-Identifier: MIT
// The help client against the real viewer process (offscreen), watched through the journal of
// its test build: what it was asked, what it answered and what it showed; and the shipped
// viewer, which keeps none.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "app/help_client.h"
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

// Each test gets its own journal, so tests can run side by side.
class HelpViewerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        journal_ = temp_.filePath(QStringLiteral("journal"));
        qputenv(HelpJournal::EnvironmentVariable, QFile::encodeName(journal_));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        startupPath_ = HelpClient::gameHelpPath(test::programDirectory());
    }

    // The requests the viewer handled, without its start notes.
    QList<QStringList> requests() const
    {
        QList<QStringList> result;
        for (const QStringList& entry : readJournal(journal_))
            if (entry.value(0) != QLatin1String("started"))
                result.append(entry);
        return result;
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

    // The process id of the viewer started last, 0 before any.
    pid_t viewer() const
    {
        pid_t last = 0;
        for (const QStringList& entry : readJournal(journal_))
            if (entry.value(0) == QLatin1String("started"))
                last = entry.value(1).toInt();
        return last;
    }

    QTemporaryDir temp_;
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
    const pid_t started = viewer();
    ASSERT_GT(started, 0);

    client.quit();
    EXPECT_EQ(lastRequest(), (QStringList{"quit", "Zelvora.hlp", "ok"}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(started); }, 5000));
}

TEST_F(HelpViewerProcess, TheGamesPlaceGoesBeforeContentsAndContextAndAPlaceRefusedStopsNothing)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.setHelpFile(startupPath_);
    const GameWindowPlace game{QRect(100, 80, 579, 422),
                               QRect(103, 102, 573, 397),
                               {QRect(100, 80, 579, 44), QRect(239, 124, 289, 257)}};
    client.setGamePlace(game);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    client.context(0);
    // A place beyond any screen is refused; help is shown all the same.
    client.setGamePlace(GameWindowPlace{QRect(5000000, 0, 579, 422), game.client, {}});
    client.showHelpFile(QStringLiteral("Payout.hlp"));

    const QStringList place{
        "place",           "Zelvora.hlp", "100,80,579,422", "103,102,573,397", "100,80,579,44",
        "239,124,289,257", "ok"};
    EXPECT_EQ(requests(),
              (QList<QStringList>{
                  place,
                  {"contents", "Zelvora.hlp", "ok", GameHelpTitle},
                  {"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle},
                  place,
                  {"context", "Zelvora.hlp", "0", "ok", GameHelpTitle},
                  {"place", "Payout.hlp", "5000000,0,579,422", "103,102,573,397", "failed"},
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
}

// Names the viewer cannot or must not show: each fails its contents request, no jump follows,
// and the name arrives exactly as sent however many blanks, newlines or quotes it holds. Only
// the documents of the game's own directories are shown: no path elsewhere, not even to a copy
// of the game's own help.
TEST_F(HelpViewerProcess, DocumentsThatCannotBeShownGetNoJump)
{
    QTemporaryDir files;
    const QString fifo = files.filePath(QStringLiteral("pipe.hlp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = files.filePath(QStringLiteral("Folder.hlp"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString copy = files.filePath(QStringLiteral("Zelvora.hlp"));
    ASSERT_TRUE(QFile::copy(startupPath_, copy));
    const QString names[] = {
        QStringLiteral("NoSuch.hlp"),
        QStringLiteral("Zelvora.hlp\nquit Zelvora.hlp"),
        QStringLiteral("Zel vora.hlp"),
        QStringLiteral("\"),JumpID(\"x"),
        QStringLiteral(".."),
        QString(),
        fifo,
        directory,
        copy,
        files.filePath(QStringLiteral("missing.hlp")),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("/proc/self/environ"),
        QStringLiteral("../bin/Zelvora.hlp"),
        test::programDirectory() + QStringLiteral("/../bin/../../Zelvora.hlp"),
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

TEST_F(HelpViewerProcess, KilledViewerIsStartedAgainAtTheNextRequest)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const pid_t first = viewer();
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return processEnded(first); }, 5000));

    const test::StderrCapture stderrLines;
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(requests().mid(2),
              (QList<QStringList>{{"contents", "Payout.hlp", "ok", PayoutTitle},
                                  {"command", "Payout.hlp", Jump, "ok", PayoutTitle}}));
    EXPECT_NE(viewer(), first);
    EXPECT_EQ(stderrLines.lines(), QStringList());
}

// A viewer that stops answering is waited for only its bound. It is stopped, the game says why,
// and the jump is not sent after the contents request that got no answer: that would start a
// second viewer at once. The next request starts a new one.
TEST_F(HelpViewerProcess, HungViewerHoldsTheGameOnlyForTheBoundedWait)
{
    HelpClient client(test::programDirectory(), test::JournalViewer);
    client.showHelpFile(QStringLiteral("Zelvora.hlp"));
    const pid_t hung = viewer();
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
    EXPECT_EQ(starts(), 1) << "a request was sent after the one that got no answer";

    client.showHelpFile(QStringLiteral("Payout.hlp"));
    EXPECT_EQ(lastRequest(), (QStringList{"command", "Payout.hlp", Jump, "ok", PayoutTitle}));
    EXPECT_EQ(starts(), 2);
}

// A viewer that starts but never becomes ready: it reads the requests and never answers. The
// game waits the start's bound, stops it, says why and plays on; no jump follows the contents
// request, and the next request tries a new viewer.
TEST_F(HelpViewerProcess, AViewerThatNeverBecomesReadyIsStoppedAfterItsBound)
{
    const QString read = journal_ + QStringLiteral(".read");
    const QString program = temp_.filePath(QStringLiteral("zelvora-help"));
    ASSERT_TRUE(test::writeFile(program,
                                "#!/bin/sh\necho \"started $$\" >> \"$ZELVORA_HELP_JOURNAL\"\n"
                                "exec cat >> \"$ZELVORA_HELP_JOURNAL.read\"\n"));
    ASSERT_EQ(chmod(QFile::encodeName(program).constData(), 0755), 0);
    HelpClient client(temp_.path());
    QElapsedTimer timer;
    timer.start();
    {
        const test::StderrCapture stderrLines;
        client.showHelpFile(QStringLiteral("Payout.hlp"));
        EXPECT_EQ(stderrLines.lines(),
                  QStringList{"zelvora: the help viewer did not start in time and was stopped"});
    }
    EXPECT_LT(timer.elapsed(), HelpClient::StartTimeoutMs + 2000);
    const pid_t silent = viewer();
    ASSERT_GT(silent, 0);
    EXPECT_TRUE(waitUntil([&] { return processEnded(silent); }, 5000))
        << "the silent viewer was left behind";
    EXPECT_EQ(starts(), 1) << "a request was sent after the one that got no answer";
    QFile taken(read);
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    const QByteArray requests = taken.readAll();
    EXPECT_TRUE(requests.contains("contents")) << requests.toStdString();
    EXPECT_FALSE(requests.contains("command")) << requests.toStdString();
}

// However the game ends, its viewer sees end-of-file and ends: closing the pipe before the
// viewer has come up, and a game killed without a word after it has shown help.
TEST_F(HelpViewerProcess, TheViewerEndsAtEndOfFileHoweverTheGameEnds)
{
    QProcess early;
    early.start(QDir(test::programDirectory()).absoluteFilePath(test::JournalViewer), {});
    ASSERT_TRUE(early.waitForStarted(5000));
    early.closeWriteChannel();
    EXPECT_TRUE(early.waitForFinished(20000)) << "a viewer whose game had gone kept running";
    EXPECT_EQ(early.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(early.exitCode(), 0);

    QFile::remove(journal_);
    QProcess game;
    game.start(QDir(test::programDirectory()).absoluteFilePath(QStringLiteral("help_probe")),
               {QStringLiteral("Zelvora.hlp")});
    ASSERT_TRUE(game.waitForStarted(5000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return lastRequest()
                == QStringList{"command", "Zelvora.hlp", Jump, "ok", GameHelpTitle};
        },
        20000));
    const pid_t shown = viewer();
    game.kill();
    game.waitForFinished(5000);
    const bool ended = waitUntil([&] { return processEnded(shown); }, 10000);
    if (!ended)
        kill(shown, SIGKILL);
    EXPECT_TRUE(ended) << "the viewer outlived its game";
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
    client.showHelpFile(QStringLiteral("Payout.hlp"));
    client.quit();
    // A viewer that did not answer would have been stopped, with a line that says so.
    EXPECT_EQ(stderrLines.lines(), QStringList());
    EXPECT_EQ(watch.opened(), QStringList());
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
    client.quit();
    EXPECT_EQ(requests(),
              (QList<QStringList>{{"context", startup, "0", "failed"},
                                  {"contents", "Zelvora.hlp", "failed"},
                                  {"contents", "Payout.hlp", "failed"},
                                  {"quit", "Payout.hlp", "ok"}}));
    EXPECT_TRUE(waitUntil([&] { return processEnded(viewer()); }, 5000));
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
    EXPECT_FALSE(QFile::exists(journal_));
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

}  // namespace
}  // namespace zelvora
