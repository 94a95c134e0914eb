// SPDX-License-Identifier: MIT
// zelvora-help: the game's help viewer. Started by the game at its first help request with
// the socket to listen at; serves only that game and ends with it.
#include <QApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <limits>

#include "app_icon.h"
#include "help/display_check.h"
#include "help/document_locator.h"
#include "help/help_protocol.h"
#include "help/platform_choice.h"
#include "help_viewer/help_server.h"
#include "help_viewer/help_viewer.h"

#ifdef ZELVORA_HELP_JOURNAL
#include "tests/support/help_journal.h"
#endif

namespace {

// Apart from 1 (no socket, no display) and 2 (started by hand): the socket has a live viewer.
constexpr int SocketInUseExitCode = 3;

}  // namespace

int main(int argc, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora-help"))
        return zelvora::DisplayCheck::ExitCode;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    using zelvora::HelpProtocol;
    const QString socketPath = HelpProtocol::optionValue(arguments, HelpProtocol::SocketOption);
    bool isNumber = false;
    const qlonglong gamePid =
        HelpProtocol::optionValue(arguments, HelpProtocol::GameOption).toLongLong(&isNumber);
    if (socketPath.isEmpty() || !isNumber || gamePid < 1
        || gamePid > std::numeric_limits<pid_t>::max()) {
        std::fputs("zelvora-help: the game's help viewer is started by the game, with --socket "
                   "and --game\n",
                   stderr);
        return 2;
    }
    // Qt's own options are never taken from the command line; the platform is the game's.
    zelvora::PlatformChoice platform(argv[0]);
    QApplication app(platform.argc(), platform.argv());
    zelvora::DisplayCheck::done();
    // Closing the window hides it; the viewer waits for the game's next request.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setWindowIcon(zelvora::appIcon());

    zelvora::HelpViewer viewer(
        zelvora::DocumentLocator(zelvora::DocumentLocator::defaultDirectories()));
    zelvora::HelpServer server(viewer, socketPath, static_cast<pid_t>(gamePid));
#ifdef ZELVORA_HELP_JOURNAL
    // The test build only: a record of what the viewer did, for the tests to read.
    const zelvora::HelpJournal journal = zelvora::HelpJournal::fromEnvironment();
    QObject::connect(&server, &zelvora::HelpServer::noted,
                     [&journal](const QStringList& event) { journal.record(event); });
#endif
    QObject::connect(&server, &zelvora::HelpServer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QString problem;
    if (!server.listen(&problem)) {
        // A viewer already serving the socket keeps it: taking it over would leave that one
        // running where no game can reach it.
        if (server.socketInUse()) {
            std::fprintf(stderr,
                         "zelvora-help: another viewer already listens at %s; it is left "
                         "alone\n",
                         qPrintable(socketPath));
            return SocketInUseExitCode;
        }
        std::fprintf(stderr, "zelvora-help: %s\n", qPrintable(problem));
        return 1;
    }
    return app.exec();
}
