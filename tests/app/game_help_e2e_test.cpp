// SPDX-License-Identifier: MIT
// The real game in a real X server (Xvfb with a window manager): the Help and Payout menu
// commands reach the real viewer, a viewer minimised or closed by the player comes back for
// the next request, closing the game tells it to quit, and nothing is said on the terminal.
// The game runs from a copy of its directory in which the viewer's test build, with its
// journal, stands in for the viewer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/help_client.h"
#include "help_viewer/help_placement.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

using test::readJournal;
using test::waitUntil;

const QString Jump = QStringLiteral("JumpID(\"\",\"\")");
const char* const GameHelpTitle = "Zelvora Help \u2014 How to play";
const char* const PayoutTitle = "Zelvora Help \u2014 Pay table and odds";
// How long an event that must come is waited for: only a hung run takes this long, however
// loaded the machine.
constexpr int EventWaitMs = 60000;

class GameHelpE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (QProcess* p : {&xvfb_, &windowManager_, &gameProcess_})
            test::endWithThisProcess(*p);
        const QDir built(test::programDirectory());
        const QDir bin(tree_.path());
        for (const char* file : {"zelvora", "Zelvora.hlp", "Payout.hlp", "K-Ching.wav"})
            ASSERT_TRUE(QFile::copy(built.filePath(QLatin1String(file)),
                                    bin.filePath(QLatin1String(file))));
        ASSERT_TRUE(QFile::copy(built.filePath(test::JournalViewer),
                                bin.filePath(QStringLiteral("zelvora-help"))));
        gamePath_ = bin.filePath(QStringLiteral("zelvora"));
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        // Xvfb picks a free display itself and tells its number, so parallel tests never meet.
        // No reset when its last client leaves: a probe that came and went before openbox
        // connected would take the server down under openbox as it starts.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x900x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                     QStringLiteral("-noreset")});
        ASSERT_TRUE(xvfb_.waitForStarted(5000));
        ASSERT_TRUE(
            waitUntil([&] { return xvfb_.canReadLine() || xvfb_.state() == QProcess::NotRunning; },
                      EventWaitMs));
        const QByteArray number = xvfb_.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not come up";
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
        windowManager_.setProcessEnvironment(environment());
        windowManager_.setProcessChannelMode(QProcess::MergedChannels);
        // openbox names its check window on the root before its start-up ends, and a window
        // mapped in between can stay unmanaged and unmapped until a later event wakes it. The
        // start-up command runs once openbox listens: only then may the game come.
        const QString started = temp_.filePath(QStringLiteral("openbox-started"));
        windowManager_.start(QStringLiteral("openbox"),
                             {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              QStringLiteral("touch '%1'").arg(started)});
        ASSERT_TRUE(windowManager_.waitForStarted(5000));
        ASSERT_TRUE(waitUntil(
            [&] {
                return windowManager_.state() == QProcess::NotRunning || QFile::exists(started);
            },
            EventWaitMs))
            << "openbox did not end its start-up";
        ASSERT_EQ(windowManager_.state(), QProcess::Running)
            << "openbox ended with " << windowManager_.exitCode() << ": "
            << windowManager_.readAll().toStdString();
        journal_ = runtime_.filePath(QStringLiteral("journal"));
    }

    void TearDown() override
    {
        for (QProcess* p : {&gameProcess_, &windowManager_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // openbox and the programs keep their settings and caches in a home of this test's.
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("TMPDIR"), temp_.path());
        env.insert(QStringLiteral("ZELVORA_HELP_JOURNAL"), journal_);
        // No sound server: the game plays on in silence.
        env.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + runtime_.filePath(QStringLiteral("none")));
        // No session bus, and none made on the fly: without an address libdbus forks
        // dbus-launch from the threaded game, which can hang it before its window shows.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("no-bus")));
        return env;
    }

    QString xdotool(const QStringList& args)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), args);
        tool.waitForFinished(15000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Where each thread of a process is, for a failure that leaves it hanging.
    static std::string threadsOf(qint64 pid)
    {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"),
                  {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-p"),
                   QString::number(pid), QStringLiteral("-ex"),
                   QStringLiteral("thread apply all bt 25")});
        if (!gdb.waitForFinished(EventWaitMs))
            gdb.kill();
        QStringList frames;
        for (const QString& line : QString::fromLocal8Bit(gdb.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("Thread ")))
                frames << line;
        return frames.join(QLatin1Char('\n')).toStdString();
    }

    std::string windowTree() const
    {
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        info.waitForFinished(EventWaitMs);
        return info.readAllStandardOutput().toStdString();
    }

    void startGame(const QProcessEnvironment& env)
    {
        gameProcess_.setProcessEnvironment(env);
        gameProcess_.start(gamePath_, QStringList());
        ASSERT_TRUE(gameProcess_.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return !gameWindow().isEmpty(); }, EventWaitMs))
            << "no game window; the game's threads:\n"
            << threadsOf(gameProcess_.processId()) << "\nopenbox "
            << (windowManager_.state() == QProcess::Running
                    ? "runs:\n" + threadsOf(windowManager_.processId())
                    : std::string("has ended"))
            << "\nthe windows:\n"
            << windowTree();
    }
    void startGame() { startGame(environment()); }

    // The viewer's visible window, empty while it has none.
    QString viewerWindow(pid_t viewer)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(viewer), QStringLiteral("--name"),
                        QStringLiteral("^Zelvora Help")})
            .section(QLatin1Char('\n'), 0, 0);
    }
    pid_t viewerPid() const { return readJournal(journal_).value(0).value(1).toInt(); }
    int viewerStarts() const
    {
        int count = 0;
        for (const QStringList& entry : readJournal(journal_))
            count += entry.value(0) == QLatin1String("started") ? 1 : 0;
        return count;
    }
    // The viewer served the request and came to the front. It is brought to the front once
    // its window is mapped, which may be after the journal's line: a key pressed for the game
    // before that would reach the viewer, a minimise would be undone.
    bool helpShown(const char* document, const char* title)
    {
        if (!waitUntil(
                [&] {
                    return journalHas({"command", document, Jump, "ok", title});
                },
                EventWaitMs))
            return false;
        const pid_t viewer = viewerPid();
        return waitUntil(
            [&] {
                const QString window = viewerWindow(viewer);
                return !window.isEmpty() && activeWindow() == window;
            },
            EventWaitMs);
    }
    // Starts the game and has it show its help: the viewer's process and its window.
    void startGameWithHelp(pid_t& viewer, QString& window)
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        press("alt+h");
        ASSERT_TRUE(helpShown("Zelvora.hlp", GameHelpTitle));
        viewer = viewerPid();
        window = viewerWindow(viewer);
        ASSERT_FALSE(window.isEmpty());
    }

    QString gameWindow()
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(gameProcess_.processId()),
                        QStringLiteral("--name"), QStringLiteral("^Zelvora$")})
            .section(QLatin1Char('\n'), 0, 0);
    }

    QString activeWindow() { return xdotool({QStringLiteral("getactivewindow")}); }

    // Alt+key on the game window, as the player would type it, once the game has the focus.
    void press(const char* key)
    {
        const QString game = gameWindow();
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), game});
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == game; }, EventWaitMs))
            << "the game's window did not take the focus for " << key;
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QLatin1String(key)});
    }

    bool journalHas(const QStringList& entry) const
    {
        return readJournal(journal_).contains(entry);
    }

    QProcess gameProcess_;
    QString gamePath_;
    QTemporaryDir tree_, temp_, runtime_, home_;
    QString display_, journal_;
    QProcess xvfb_, windowManager_;
};

TEST_F(GameHelpE2E, HelpThenPayoutThenExitQuitsTheViewerNamingPayout)
{
    startGame();
    press("alt+h");
    ASSERT_TRUE(helpShown("Zelvora.hlp", GameHelpTitle));
    press("alt+t");
    ASSERT_TRUE(helpShown("Payout.hlp", PayoutTitle));
    const pid_t viewer = viewerPid();
    press("alt+x");
    ASSERT_TRUE(gameProcess_.waitForFinished(EventWaitMs));
    EXPECT_EQ(gameProcess_.exitCode(), 0);
    EXPECT_EQ(readJournal(journal_).last(), (QStringList{"quit", "Payout.hlp", "ok"}));
    EXPECT_TRUE(waitUntil([&] { return test::processEnded(viewer); }, EventWaitMs));
}

TEST_F(GameHelpE2E, ExitWithoutHelpStartsNoViewer)
{
    startGame();
    press("alt+x");
    ASSERT_TRUE(gameProcess_.waitForFinished(EventWaitMs));
    EXPECT_EQ(gameProcess_.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(journal_));
}

TEST_F(GameHelpE2E, AMinimisedViewerComesBackForTheNextRequest)
{
    pid_t viewer = 0;
    QString window;
    ASSERT_NO_FATAL_FAILURE(startGameWithHelp(viewer, window));
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(waitUntil([&] { return viewerWindow(viewer).isEmpty(); }, EventWaitMs))
        << "the viewer could not be minimised";
    press("alt+t");
    EXPECT_TRUE(helpShown("Payout.hlp", PayoutTitle))
        << "Payout left the viewer minimised or behind the game";
}

TEST_F(GameHelpE2E, ClosingTheViewerWindowKeepsTheViewerForTheNextRequest)
{
    pid_t viewer = 0;
    QString window;
    ASSERT_NO_FATAL_FAILURE(startGameWithHelp(viewer, window));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return viewerWindow(viewer).isEmpty(); }, EventWaitMs))
        << "Escape did not close the viewer's window";
    EXPECT_FALSE(test::processEnded(viewer)) << "closing the window ended the viewer";
    press("alt+t");
    EXPECT_TRUE(helpShown("Payout.hlp", PayoutTitle))
        << "Payout did not bring the viewer's window back";
    EXPECT_EQ(viewerStarts(), 1);
}

// The X server dies under a viewer whose game lives on: the viewer ends, saying why.
TEST_F(GameHelpE2E, AViewerWhoseDisplayWentAwayEnds)
{
    QProcess viewer;
    viewer.setProcessEnvironment(environment());
    viewer.start(QDir(tree_.path()).filePath(QStringLiteral("zelvora-help")), {});
    ASSERT_TRUE(viewer.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return !readJournal(journal_).isEmpty(); }, 15000));
    xvfb_.kill();
    ASSERT_TRUE(xvfb_.waitForFinished(5000));
    const bool ended = viewer.waitForFinished(15000);
    if (!ended)
        viewer.kill();
    ASSERT_TRUE(ended) << "the viewer outlived its display";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 1);
}

// The viewer's window destroyed from outside, as a task manager or xdotool may: the next
// request shows it again, from the same viewer.
TEST_F(GameHelpE2E, ADestroyedViewerWindowComesBackForTheNextRequest)
{
    pid_t viewer = 0;
    QString window;
    ASSERT_NO_FATAL_FAILURE(startGameWithHelp(viewer, window));
    xdotool({QStringLiteral("windowclose"), window});
    ASSERT_TRUE(waitUntil([&] { return viewerWindow(viewer).isEmpty(); }, EventWaitMs))
        << "the viewer's window was not destroyed";
    press("alt+t");
    EXPECT_TRUE(helpShown("Payout.hlp", PayoutTitle))
        << "Payout did not bring a destroyed viewer window back";
    EXPECT_EQ(viewerStarts(), 1);
    EXPECT_FALSE(test::processEnded(viewer));
    EXPECT_EQ(QString::fromLocal8Bit(gameProcess_.readAllStandardError()), QString());
}

// A whole run with help, with no runtime directory or an unusable one: not a word on the
// terminal, from the game or from its viewer.
TEST_F(GameHelpE2E, NothingIsSaidOnTheTerminalWhateverTheRuntimeDirectory)
{
    QTemporaryDir open;
    ASSERT_EQ(chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    for (const QString& runtime : {QString(), open.path()}) {
        SCOPED_TRACE(runtime.toStdString());
        QFile::remove(journal_);
        QProcessEnvironment env = environment();
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        startGame(env);
        press("alt+h");
        ASSERT_TRUE(helpShown("Zelvora.hlp", GameHelpTitle));
        press("alt+t");
        ASSERT_TRUE(helpShown("Payout.hlp", PayoutTitle));
        press("alt+x");
        ASSERT_TRUE(gameProcess_.waitForFinished(EventWaitMs));
        EXPECT_EQ(gameProcess_.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(gameProcess_.readAllStandardError()), QString());
    }
}

// The game may ask for help before Qt knows its window's frame, and then tells a frame no
// larger than its window. The viewer, framed by the same window manager, takes the game's frame
// to be like its own and covers none of it once it knows its own.
TEST_F(GameHelpE2E, AGameThatTellsNoFrameIsNotCoveredByTheViewer)
{
    const QRect client(300, 200, 573, 393);
    const QRect board(client.left() + 136, client.top() + 20, 289, 257);
    const struct Saved {
        const char* name;
        QByteArray value;
    } saved[] = {{"DISPLAY", qgetenv("DISPLAY")},
                 {"QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM")},
                 {"XDG_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR")},
                 {"ZELVORA_HELP_JOURNAL", qgetenv("ZELVORA_HELP_JOURNAL")}};
    // The viewer the client starts takes this process's environment.
    qputenv("DISPLAY", display_.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    qputenv("ZELVORA_HELP_JOURNAL", QFile::encodeName(journal_));
    {
        HelpClient help(test::programDirectory(), test::JournalViewer);
        help.setGamePlace(GameWindowPlace{client, client, {board}});
        help.showHelpFile(QStringLiteral("Zelvora.hlp"));
        ASSERT_TRUE(helpShown("Zelvora.hlp", GameHelpTitle));
        const QString window = viewerWindow(viewerPid());
        // The viewer's frame, and the game's as the viewer's frame would be round it.
        QRect frame, gameFrame;
        const bool clear = waitUntil(
            [&] {
                QProcess info;
                info.setProcessEnvironment(environment());
                info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
                info.waitForFinished(EventWaitMs);
                const QString text = QString::fromUtf8(info.readAllStandardOutput());
                const auto field = [&](const char* label) {
                    return QRegularExpression(QLatin1String(label)
                                              + QStringLiteral(":\\s+(-?\\d+)"))
                        .match(text)
                        .captured(1)
                        .toInt();
                };
                const QRect inner(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                                  field("Width"), field("Height"));
                QProcess prop;
                prop.setProcessEnvironment(environment());
                prop.start(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
                prop.waitForFinished(EventWaitMs);
                const auto extents =
                    QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                        .match(QString::fromUtf8(prop.readAllStandardOutput()));
                if (!extents.hasMatch())
                    return false;
                const QMargins margins(extents.captured(1).toInt(), extents.captured(3).toInt(),
                                       extents.captured(2).toInt(), extents.captured(4).toInt());
                frame = inner.marginsAdded(margins);
                gameFrame = client.marginsAdded(margins);
                return !margins.isNull() && !frame.intersects(gameFrame);
            },
            EventWaitMs);
        EXPECT_TRUE(clear) << "the viewer's frame " << frame.x() << "," << frame.y() << " "
                           << frame.width() << "x" << frame.height() << " covers the game's "
                           << gameFrame.x() << "," << gameFrame.y() << " " << gameFrame.width()
                           << "x" << gameFrame.height();
        help.quit();
    }
    for (const Saved& each : saved)
        if (each.value.isNull())
            qunsetenv(each.name);
        else
            qputenv(each.name, each.value);
}

}  // namespace
}  // namespace zelvora
