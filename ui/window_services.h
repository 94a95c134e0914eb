// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

namespace zelvora {

// What the main window needs of the platform. The program supplies the real services (sound,
// help viewer, pacing, message boxes); tests supply a recording fake.
class WindowServices {
public:
    virtual ~WindowServices() = default;

    // The default system beep; queued, returns at once.
    virtual void systemBeep() = 0;
    // Plays "K-Ching.wav" and returns when it has ended (the default sound if it is missing).
    virtual void playWinSound() = 0;
    // Makes fileName the current help file, asks the viewer for its contents and, only on
    // success, sends the empty jump command.
    virtual void showHelpFile(const QString& fileName) = 0;
    // Asks the viewer for a context of the current help file (F1 on a highlighted menu item).
    virtual void showHelpContext(int contextId) = 0;
    // Tells the viewer to quit, naming the current help file.
    virtual void quitHelp() = 0;
    // Returns after ms milliseconds. Meanwhile the window handles none of the player's input
    // and paints nothing new: both wait for the next processMessages. Assistive technology is
    // still answered, so a screen reader never waits for the end of a pause.
    virtual void pause(int ms) = 0;
    // Handles every pending event to completion and returns.
    virtual void processMessages() = 0;
    // A modal message box with one OK button, captioned with the application's title.
    virtual void showMessage(const QString& text) = 0;
    // The seed of the next draw: milliseconds since midnight UTC.
    virtual std::uint32_t clockSeed() = 0;
};

}  // namespace zelvora
