// SPDX-License-Identifier: MIT
// The platform services the main window gets: the message box's looks and modality, the pause,
// the player's input held over a pause while everything else is served, the event pump, the clock
// seed, and the two sounds into a real sound server.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/desktop_services.h"
#include "help/help_protocol.h"
#include "sound/sound_service.h"
#include "sound/wav_file.h"
#include "tests/support/accessible_tree.h"
#include "tests/support/help_journal.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_support.h"
#include "ui/game_window.h"

namespace zelvora {
namespace {

// Help names the game's real window to the viewer: its frame and client, then what to keep
// clear, most needed first, each holding the controls it stands for and none it does not.
TEST(DesktopServices, HelpTellsTheViewerWhatOfTheRealWindowToKeepClear)
{
    QTemporaryDir bin;
    const QDir built(test::programDirectory());
    ASSERT_TRUE(QFile::copy(built.filePath(test::JournalViewer),
                            bin.filePath(QStringLiteral("zelvora-help"))));
    ASSERT_TRUE(QFile::copy(built.filePath(QStringLiteral("Zelvora.hlp")),
                            bin.filePath(QStringLiteral("Zelvora.hlp"))));
    const QString journal = bin.filePath(QStringLiteral("journal"));
    qputenv(HelpJournal::EnvironmentVariable, QFile::encodeName(journal));
    QList<QRect> told;
    {
        DesktopServices services(QStringLiteral("zelvora"), bin.path());
        GameState game;
        GameWindow form(game, services);
        services.setMainWindow(&form, form.boardArea());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        services.showHelpFile(QStringLiteral("Zelvora.hlp"));
        for (const QStringList& entry : test::readJournal(journal))
            if (entry.value(0) == QLatin1String("place"))
                for (const QString& field : entry.mid(2, entry.size() - 3))
                    told << HelpProtocol::rectFromField(field).value_or(QRect());
        ASSERT_EQ(told.size(), 6) << "frame, client and four parts";
        EXPECT_EQ(told[1], form.geometry());
        const auto at = [&form](const char* name) {
            const auto* widget = form.findChild<QWidget*>(QLatin1String(name));
            return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
        };
        const struct {
            const char* part;
            QRect told;
            std::vector<const char*> holds;
            std::vector<const char*> leaves;
        } parts[] = {
            {"title and menu", told[2], {"MainMenu1"}, {"Panel1", "btnPlay1"}},
            {"board", told[3], {"Panel1"}, {"btnPlay1", "Panel2"}},
            {"status lines",
             told[4],
             {"LPlaying", "Lhit", "LAHits", "LBHits", "LCHits", "Lwon", "Lwon2"},
             {"LWinLoss", "btnReset", "Panel1"}},
            {"Game 1", told[5], {"btnPlay1", "LChosenA", "Bevel2"}, {"Panel1", "Panel2"}},
        };
        for (const auto& part : parts) {
            SCOPED_TRACE(part.part);
            EXPECT_TRUE(told[0].contains(part.told)) << "outside the game's frame";
            for (const char* name : part.holds)
                EXPECT_TRUE(part.told.contains(at(name))) << name;
            for (const char* name : part.leaves)
                EXPECT_FALSE(part.told.intersects(at(name))) << name;
        }
        services.quitHelp();
    }
    qunsetenv(HelpJournal::EnvironmentVariable);
}

TEST(DesktopServices, MessageBoxHasNoIconOneOkAndTheApplicationTitleAndIsModalToTheWindow)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    QMainWindow window;
    window.show();
    services.setMainWindow(&window);

    struct Seen {
        bool found = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::Information;
        int buttonCount = 0;
        QMessageBox::StandardButtons standard;
        QWidget* parent = nullptr;
        bool modal = false;
        std::vector<std::string> brokenLinks;
        bool okInTree = false;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttonCount = static_cast<int>(box->buttons().size());
        seen.standard = box->standardButtons();
        seen.parent = box->parentWidget();
        seen.modal = box->isModal();
        // A screen reader reaches the text and the button through the box's tree.
        const AccessibleTree tree(QAccessible::queryAccessibleInterface(box));
        seen.brokenLinks = tree.faults();
        seen.okInTree =
            tree.contains(QAccessible::queryAccessibleInterface(box->button(QMessageBox::Ok)));
        box->button(QMessageBox::Ok)->click();
    });
    services.showMessage(QStringLiteral("Number Already Selected"));

    ASSERT_TRUE(seen.found) << "no modal message box was shown";
    EXPECT_EQ(seen.title, QStringLiteral("zelvora"));
    EXPECT_EQ(seen.text, QStringLiteral("Number Already Selected"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttonCount, 1);
    EXPECT_EQ(seen.standard, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.parent, &window);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.brokenLinks, std::vector<std::string>{});
    EXPECT_TRUE(seen.okInTree);
}

// A window that counts the player's input as it is handled.
class InputProbe : public QWidget {
public:
    int keys = 0;
    int buttons = 0;
    int closes = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++buttons; }
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->ignore();
    }
};

// The player's input as a platform plugin reports it: queued in Qt's window-system queue,
// not sent straight to the widget as QTest's helpers do.
// Counts its paints.
class PaintProbe : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

struct InputCase {
    const char* name;
    bool duringThePause;  // else just before it
    std::function<void(QWindow*)> send;
    int InputProbe::*counter;
};

class PauseInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(PauseInputTest, WaitsForTheNextProcessMessagesWhileTimersAndPostedEventsAreServed)
{
    const InputCase& c = GetParam();
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    InputProbe window;
    window.resize(100, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWindow* handle = window.windowHandle();

    if (!c.duringThePause)
        c.send(handle);

    bool sentInside = false;
    bool timerRan = false;
    bool postedRan = false;
    QTimer::singleShot(5, [&] {
        timerRan = true;
        if (c.duringThePause) {
            c.send(handle);
            sentInside = true;
        }
        // Posted from inside the pause too: it is served at once, not after it.
        QMetaObject::invokeMethod(
            &window, [&] { postedRan = true; }, Qt::QueuedConnection);
    });
    services.pause(300);
    EXPECT_TRUE(timerRan) << "a timer due in the pause did not run in it";
    EXPECT_TRUE(postedRan) << "an event posted in the pause waited for its end";
    EXPECT_EQ(sentInside, c.duringThePause);
    EXPECT_EQ(window.*c.counter, 0) << "the player's input was handled inside the pause";

    services.processMessages();
    EXPECT_EQ(window.*c.counter, 1) << "the input was not handled by the next processMessages";
}

void sendKey(QWindow* window)
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
}

void sendClick(QWindow* window)
{
    const QPointF at(50, 50);
    const QPointF global = window->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

void sendClose(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PauseInputTest,
    ::testing::Values(InputCase{"KeyBefore", false, sendKey, &InputProbe::keys},
                      InputCase{"KeyDuring", true, sendKey, &InputProbe::keys},
                      InputCase{"ClickBefore", false, sendClick, &InputProbe::buttons},
                      InputCase{"ClickDuring", true, sendClick, &InputProbe::buttons},
                      InputCase{"CloseRequestDuring", true, sendClose, &InputProbe::closes}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// A screen reader's request reaches the window's thread as an event that Qt's D-Bus thread
// posts, and the screen reader waits for the answer; here a thread stands in for both and
// reads a button's accessible name while the window's thread waits in wait(). True when the
// answer came inside it.
void expectAnsweredDuring(DesktopServices& services, const std::function<void()>& wait)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Play"), &window);
    window.show();
    bool waiting = false;
    std::promise<std::pair<QString, bool>> answer;
    std::thread reader([&] {
        QMetaObject::invokeMethod(
            &window,
            [&] {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
                answer.set_value({iface->text(QAccessible::Name), waiting});
            },
            Qt::QueuedConnection);
    });
    waiting = true;
    wait();
    waiting = false;
    reader.join();
    services.processMessages();
    auto got = answer.get_future();
    ASSERT_EQ(got.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const auto [name, answeredWhileWaiting] = got.get();
    EXPECT_EQ(name, QStringLiteral("Play"));
    EXPECT_TRUE(answeredWhileWaiting) << "the query waited for the end of the wait";
}

TEST(DesktopServices, AnAccessibilityQueryIsAnsweredDuringAPause)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    expectAnsweredDuring(services, [&] { services.pause(1000); });
}

// The win sound holds the draw for its length, and a screen reader is answered meanwhile.
TEST(DesktopServices, AnAccessibilityQueryIsAnsweredDuringTheWinSound)
{
    test::PulseServer server;
    ASSERT_TRUE(server.start()) << "could not start pulseaudio";
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    expectAnsweredDuring(services, [&] { services.playWinSound(); });
}

class PauseLengthTest : public ::testing::TestWithParam<int> {};

TEST_P(PauseLengthTest, LastsAtLeastItsLengthAndNothingForNone)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    const int ms = GetParam();
    QElapsedTimer timer;
    timer.start();
    services.pause(ms);
    EXPECT_GE(timer.nsecsElapsed(), std::max(ms, 0) * 1000000LL);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PauseLengthTest, ::testing::Values(1, 2, 30, 0, -5));

// A look set before a pause shows when the window next processes its messages, not at the
// start of the pause: a drawn number turns yellow with its beep, a pause after it was marked.
TEST(DesktopServices, WhatChangedBeforeAPauseIsPaintedAtTheNextProcessMessages)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    PaintProbe window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);
    const int before = window.paints;
    window.update();
    services.pause(50);
    EXPECT_EQ(window.paints, before) << "painted inside the pause";
    services.processMessages();
    EXPECT_GT(window.paints, before) << "the change was not painted at the next processMessages";
}

// What a pause serves can reach the window's handlers: a timer, or a screen reader's press on
// Play. None of it may start a second draw inside the running one.
TEST(DesktopServices, NothingServedInAPauseStartsASecondDraw)
{
    class CountingServices : public DesktopServices {
    public:
        using DesktopServices::DesktopServices;
        std::uint32_t clockSeed() override
        {
            ++draws;
            return DesktopServices::clockSeed();
        }
        int draws = 0;
    } services(QStringLiteral("zelvora"), test::programDirectory());
    GameState game;
    GameWindow form(game, services);
    form.show();
    services.setMainWindow(&form);
    form.findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(1);
    form.onCellClicked(5);
    auto* play = form.findChild<QPushButton*>(QStringLiteral("btnPlay"));
    int tries = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        ++tries;
        form.onPlayClicked();
        play->click();
        QAccessible::queryAccessibleInterface(play)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    });
    again.start(0);
    form.onPlayClicked();
    again.stop();
    EXPECT_GT(tries, 0) << "nothing ran inside the draw's pauses";
    EXPECT_EQ(services.draws, 1);
    // Nor does the refusal outlast the draw: the next Play starts the next one.
    form.onPlayClicked();
    EXPECT_EQ(services.draws, 2);
}

TEST(DesktopServices, ProcessMessagesRunsWhatIsWaiting)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    services.processMessages();
    EXPECT_TRUE(ran);
}

TEST(DesktopServices, ClockSeedIsMillisecondsOfTheUtcDay)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    EXPECT_LT(services.clockSeed(), 86400000u);
}

TEST(DesktopServices, BeepIsHeardWithoutWaitingAndTheWinSoundIsPlayedToItsEnd)
{
    const int length =
        WavFile::fileDurationMs(
            QDir(test::programDirectory()).filePath(QLatin1String(SoundService::WinSoundFile)))
            .value_or(-1);
    ASSERT_GT(length, 0);
    test::PulseServer server;
    ASSERT_TRUE(server.start()) << "could not start pulseaudio";
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());

    ASSERT_TRUE(server.startRecording());
    QElapsedTimer timer;
    timer.start();
    services.systemBeep();
    EXPECT_LT(timer.elapsed(), length / 4) << "the beep held its caller";
    QThread::msleep(1500);
    EXPECT_GT(test::RecordingAnalysis(server.stopRecording()).peak(), 0.05)
        << "the beep was not heard";

    ASSERT_TRUE(server.startRecording());
    timer.restart();
    services.playWinSound();
    EXPECT_GE(timer.elapsed(), length * 8 / 10) << "returned before the win sound had played";
    const test::RecordingAnalysis heard(server.stopRecording());
    EXPECT_GT(heard.peak(), 0.3);
    EXPECT_GE(heard.audibleSpanMs(), length * 6 / 10);
}

}  // namespace
}  // namespace zelvora
