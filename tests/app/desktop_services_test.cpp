// SPDX-License-Identifier: MIT
// The platform services the main window gets: the message box's looks and modality, the pause,
// the event pump, the clock seed, and the two sounds into a real sound server.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canberra_sound.h"
#include "desktop_services.h"
#include "pulse_server.h"
#include "test_support.h"
#include "tests/accessible_tree.h"
#include "wav_file.h"

namespace zelvora {
namespace {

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

TEST(DesktopServices, PauseBlocksForItsLengthAndProcessMessagesRunsWhatIsWaiting)
{
    DesktopServices services(QStringLiteral("zelvora"), test::programDirectory());
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    QElapsedTimer timer;
    timer.start();
    services.pause(30);
    EXPECT_GE(timer.elapsed(), 30);
    EXPECT_FALSE(ran) << "the pause handled events";
    services.processMessages();
    EXPECT_TRUE(ran);
    timer.restart();
    services.pause(0);
    services.pause(-5);
    EXPECT_LT(timer.elapsed(), 20);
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
            QDir(test::programDirectory()).filePath(QLatin1String(CanberraSound::WinSoundFile)))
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
