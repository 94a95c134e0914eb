// SPDX-License-Identifier: MIT
// zelvora-help: the game's help viewer. Started by the game at its first help request; serves
// only that game over a private local socket and ends with it.
#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

#include "display_check.h"
#include "document_locator.h"
#include "help_journal.h"
#include "help_protocol.h"
#include "help_server.h"
#include "help_viewer.h"

#ifdef ZELVORA_HAVE_ICONS
#include "app_icon.h"
#endif

int main(int, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora-help"))
        return zelvora::DisplayCheck::ExitCode;
    // Started by the game with no arguments; none are taken from anyone else either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    zelvora::DisplayCheck::done();
    // Closing the window hides it; the viewer waits for the game's next request.
    QGuiApplication::setQuitOnLastWindowClosed(false);
#ifdef ZELVORA_HAVE_ICONS
    QGuiApplication::setWindowIcon(zelvora::appIcon());
#endif

    const pid_t game = getppid();
    zelvora::HelpViewer viewer(
        zelvora::DocumentLocator(zelvora::DocumentLocator::defaultDirectories()));
    zelvora::HelpServer server(viewer, zelvora::HelpJournal::fromEnvironment(),
                               zelvora::HelpProtocol::socketPath(game), game);
    QObject::connect(&server, &zelvora::HelpServer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!server.listen()) {
        std::fputs("zelvora-help: cannot open the help socket in the user's runtime directory\n",
                   stderr);
        return 1;
    }
    return app.exec();
}
