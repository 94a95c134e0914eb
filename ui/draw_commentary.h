// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zelvora {

// What a screen reader is told during a draw. Screen readers queue what they are told, so a
// number is told only once the pauses since the last telling have given the synthesiser time
// to say it; numbers that show meanwhile are gathered and told together. Speech thus keeps up
// with the board at any pace, and whatever is still gathered when the draw ends opens the
// summary.
class DrawCommentary {
public:
    // A synthesiser at its usual rate, with numbers said as words: about ten characters a
    // second, after a short start.
    static constexpr int SpeechStartMs = 250;
    static constexpr int SpeechMsPerCharacter = 100;
    static constexpr auto Separator = "; ";

    explicit DrawCommentary(std::function<void(const QString&)> say);

    void drawStarted();
    // A number has just shown on the board, pausedMs after the previous one (or the start).
    void numberShown(const QString& text, int pausedMs);
    void drawEnded(const QString& summary);

    static long long speakingMs(const QString& text);

private:
    void tell(const QString& tail);

    std::function<void(const QString&)> say_;
    QStringList gathered_;
    long long pausedSinceTold_ = 0;
    long long speakingMs_ = 0;
};

}  // namespace zelvora
