// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/help_client.h"
#include "sound/sound_service.h"
#include "ui/window_services.h"

namespace zelvora {

// The platform as the main window sees it on a Linux desktop: canberra for the sounds, our
// help viewer for help, a pause that serves assistive technology but holds the player's input
// and Qt's event processing for the pace of a draw, and Qt's message box.
class DesktopServices : public WindowServices {
public:
    DesktopServices(QString applicationTitle, QString programDirectory);

    // The window the message boxes are modal to, and its board, which help opens beside.
    void setMainWindow(QWidget* window, QWidget* board = nullptr)
    {
        mainWindow_ = window;
        board_ = board;
    }
    HelpClient& help() { return help_; }

    void systemBeep() override;
    void playWinSound() override;
    void showHelpFile(const QString& fileName) override;
    void showHelpContext(int contextId) override;
    void quitHelp() override;
    void pause(int ms) override;
    void processMessages() override;
    void showMessage(const QString& text) override;
    std::uint32_t clockSeed() override;

private:
    QString title_;
    HelpClient help_;
    SoundService sound_;
    // Where the main window is now, for the help viewer.
    std::optional<GameWindowPlace> gamePlace() const;
    // Moves a shown message box's frame to the middle of the game's; false while either has
    // no frame the window manager told.
    bool centreOverGame(QWidget& box) const;

    // How often, and how many times, a message box looks whether it has been framed yet.
    static constexpr int FrameCheckMs = 20;
    static constexpr int FrameChecks = 250;

    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> board_;
};

}  // namespace zelvora
