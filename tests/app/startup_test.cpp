// SPDX-License-Identifier: MIT
// The programs with no display to show a window on: one clear line and a non-zero exit, not
// Qt's abort.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "help/display_check.h"
#include "help/help_protocol.h"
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
    // Started as the game starts it.
    QTemporaryDir runtime;
    for (const NoDisplay& setting : settings())
        expectCleanRefusal(
            "zelvora-help", setting,
            HelpProtocol::viewerArguments(runtime.filePath(QStringLiteral("s")), getpid()));
}

// Qt would obey "-platform" and fail to start on a platform that does not exist; the game
// takes no command line at all, and the viewer only the socket the game gives it, so both
// start on the platform their environment names.
TEST(CommandLine, IsIgnoredEvenWhereQtWouldTakeIt)
{
    QTemporaryDir runtime;
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QStringList qtOptions{QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                                QStringLiteral("--help"), QStringLiteral("Payout.hlp")};
    const QStringList viewerOptions =
        HelpProtocol::viewerArguments(runtime.filePath(QStringLiteral("socket")), getpid());
    for (const char* program : {"zelvora", "zelvora-help"}) {
        const QString path = QDir(test::programDirectory()).filePath(QLatin1String(program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(path,
                      QLatin1String(program) == QLatin1String("zelvora")
                          ? qtOptions
                          : viewerOptions + qtOptions);
        ASSERT_TRUE(process.waitForStarted(5000));
        // The game runs until closed; the viewer until its game (this test) goes or says quit.
        EXPECT_FALSE(process.waitForFinished(1500))
            << program << " exited: " << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(5000);
    }
}

// Any process id the game can have is taken, the lowest and the highest too. Started here,
// not by that process, the viewer finds its game gone and ends by itself, cleanly.
TEST(CommandLine, TheViewerTakesEveryProcessIdAGameCanHave)
{
    QTemporaryDir runtime;
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* game : {"1", "2147483647"}) {
        SCOPED_TRACE(game);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QDir(test::programDirectory()).filePath(QStringLiteral("zelvora-help")),
                      {QStringLiteral("--socket"), runtime.filePath(QStringLiteral("s")),
                       QStringLiteral("--game"), QLatin1String(game)});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
    }
}

// Only the game starts the viewer, and it always says where to listen and who it is.
TEST(CommandLine, TheViewerStartedByHandSaysItIsTheGamesAndEnds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString socket = QStringLiteral("/tmp/no-such-dir/s");
    const QString me = QString::number(getpid());
    const QStringList cases[] = {
        {},
        {"--socket", socket},
        {"--game", me},
        {"--socket", socket, "--game", "0"},
        {"--socket", socket, "--game", "-5"},
        {"--socket", socket, "--game", "many"},
        {"--socket", socket, "--game", "99999999999999999"},
        {"--socket", socket, "--game"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QDir(test::programDirectory()).filePath(QStringLiteral("zelvora-help")),
                      arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_EQ(process.readAllStandardError(),
                  "zelvora-help: the game's help viewer is started by the game, with --socket and "
                  "--game\n");
    }
}

}  // namespace
}  // namespace zelvora
