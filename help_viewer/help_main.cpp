// SPDX-License-Identifier: MIT
// zelvora-help: the game's help viewer. Started by the game at its first help request as its
// child, it reads the game's requests on its standard input and ends at end-of-file.
#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

#include "app_icon.h"
#include "help_viewer/help_server.h"
#include "help_viewer/help_viewer.h"
#include "platform/display_check.h"
#include "platform/document_locator.h"
#include "platform/platform_choice.h"

int main(int, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora-help"))
        return zelvora::DisplayCheck::ExitCode;
    // A terminal is not the game: nobody there speaks the game's requests.
    const auto streams =
        isatty(STDIN_FILENO) ? std::nullopt : zelvora::HelpServer::takeStandardStreams();
    if (!streams) {
        std::fputs("zelvora-help: the game's help viewer is started by the game\n", stderr);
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
    zelvora::HelpServer server(viewer, streams->first, streams->second);
    QObject::connect(&server, &zelvora::HelpServer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
