// SPDX-License-Identifier: MIT
// The programs with no display to show a window on: one clear line and a non-zero exit, not
// Qt's abort.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/display_check.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

struct NoDisplay {
    const char* what;
    const char* display;  // nullptr: unset
};

void expectCleanRefusal(const char* program, const NoDisplay& setting,
                        const QStringList& arguments = {})
{
    const QString path = QDir(test::programDirectory()).filePath(QLatin1String(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QLatin1String(name));
    if (setting.display)
        env.insert(QStringLiteral("DISPLAY"), QLatin1String(setting.display));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(path, arguments);
    ASSERT_TRUE(process.waitForFinished(20000)) << setting.what;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << setting.what << ": it crashed";
    EXPECT_EQ(process.exitCode(), DisplayCheck::ExitCode) << setting.what;
    EXPECT_EQ(process.readAllStandardError(),
              DisplayCheck::message(program, {}, setting.display, {}) + "\n")
        << setting.what;
}

// A display number no server has taken: from the top of the range, where servers that choose
// their own number (Xvfb -displayfd counts up from 0) do not go, so tests beside this one
// cannot take it meanwhile.
const QByteArray& unservedDisplay()
{
    static const QByteArray display = [] {
        for (int number = 59999; number > 50000; --number) {
            const QByteArray n = QByteArray::number(number);
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(n))
                && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(QString::fromLatin1(n))))
                return ":" + n;
        }
        return QByteArray();
    }();
    return display;
}

std::vector<NoDisplay> settings()
{
    return {{"no display variable at all", nullptr},
            {"a display nobody serves", unservedDisplay().constData()}};
}

TEST(NoDisplay, GameExitsWithOneClearLine)
{
    ASSERT_FALSE(unservedDisplay().isEmpty()) << "every display number is taken";
    for (const NoDisplay& setting : settings())
        expectCleanRefusal("zelvora", setting);
}

TEST(NoDisplay, HelpViewerExitsWithOneClearLine)
{
    ASSERT_FALSE(unservedDisplay().isEmpty()) << "every display number is taken";
    // Started as the game starts it: its standard input a pipe from the game.
    for (const NoDisplay& setting : settings())
        expectCleanRefusal("zelvora-help", setting);
}

// Qt would obey "-platform" and fail to start on a platform that does not exist; neither
// program takes a command line at all, so both start on the platform their environment names.
TEST(CommandLine, IsIgnoredEvenWhereQtWouldTakeIt)
{
    const QStringList qtOptions{QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                                QStringLiteral("--help"), QStringLiteral("Payout.hlp")};
    for (const char* program : {"zelvora", "zelvora-help"}) {
        const QString path = QDir(test::programDirectory()).filePath(QLatin1String(program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(path, qtOptions);
        ASSERT_TRUE(process.waitForStarted(5000));
        // The game runs until closed; the viewer until its game (this test) goes or says quit.
        EXPECT_FALSE(process.waitForFinished(1500))
            << program << " exited: " << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(5000);
    }
}

// Only the game starts the viewer: started from a terminal, it says so and ends.
TEST(CommandLine, TheViewerStartedByHandSaysItIsTheGamesAndEnds)
{
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QString::fromLocal8Bit(ptsname(terminal)));
    process.start(QDir(test::programDirectory()).filePath(QStringLiteral("zelvora-help")), {});
    ASSERT_TRUE(process.waitForFinished(20000));
    ::close(terminal);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError(),
              "zelvora-help: the game's help viewer is started by the game\n");
}

}  // namespace
}  // namespace zelvora
