// SPDX-License-Identifier: MIT
// zelvora: the game. Start-up creates the application object, sets the current help file,
// makes the main window and runs its messages; destroying the window tells help to quit.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

#include "app/application_title.h"
#include "app/desktop_services.h"
#include "app/help_client.h"
#include "app_icon.h"
#include "platform/display_check.h"
#include "platform/platform_choice.h"
#include "ui/application_style.h"
#include "ui/game_window.h"

int main(int, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora"))
        return zelvora::DisplayCheck::ExitCode;
    // The game takes no command line: not even Qt's own options reach the application object,
    // only the platform chosen for it.
    zelvora::PlatformChoice platform(argv[0]);
    QApplication app(platform.argc(), platform.argv());
    zelvora::DisplayCheck::done();
    // Before any window: the menu bar takes its overflow icon from the application style.
    QApplication::setStyle(new zelvora::ApplicationStyle);
    // Lets Wayland task bars match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvora"));
    QApplication::setWindowIcon(zelvora::appIcon());

    const QString programDir = QCoreApplication::applicationDirPath();
    zelvora::DesktopServices services(
        zelvora::applicationTitle(QCoreApplication::applicationFilePath()), programDir);
    services.help().setHelpFile(zelvora::HelpClient::gameHelpPath(programDir));
    int result = 0;
    {
        zelvora::GameState game;
        zelvora::GameWindow form(game, services);
        services.setMainWindow(&form, form.boardArea());
        form.show();
        result = app.exec();
    }
    // Qt 6.4's Wayland plugin can hang for good while it stops its event thread, the window
    // already gone; the help viewer has quit by now and nothing is left to tidy, so leave.
    if (zelvora::DisplayCheck::onWayland())
        std::_Exit(result);
    return result;
}
