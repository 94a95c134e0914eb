// SPDX-License-Identifier: MIT
#include "ui/draw_commentary.h"

#include <utility>

namespace zelvora {

// Collects the texts of shown numbers and passes them to say_ as one string when the pauses add up
// to the estimated speaking time of the previous string. drawStarted() resets the state, and
// drawEnded() sends the remainder without waiting.
DrawCommentary::DrawCommentary(std::function<void(const QString&)> say) : say_(std::move(say)) {}

long long DrawCommentary::speakingMs(const QString& text)
{
    // Ten characters give 250 + 100 * 10 = 1250 ms.
    return SpeechStartMs + static_cast<long long>(SpeechMsPerCharacter) * text.size();
}

void DrawCommentary::drawStarted()
{
    gathered_.clear();
    pausedSinceTold_ = 0;
    speakingMs_ = 0;
}

void DrawCommentary::numberShown(const QString& text, int pausedMs)
{
    gathered_.append(text);
    pausedSinceTold_ += pausedMs > 0 ? pausedMs : 0;
    // The estimate is 0 after drawStarted(), so the first number is told at once.
    if (pausedSinceTold_ >= speakingMs_)
        tell(QString());
}

void DrawCommentary::drawEnded(const QString& summary)
{
    tell(summary);
}

void DrawCommentary::tell(const QString& tail)
{
    QStringList parts = gathered_;
    if (!tail.isEmpty())
        parts.append(tail);
    gathered_.clear();
    pausedSinceTold_ = 0;
    if (parts.isEmpty()) {
        speakingMs_ = 0;
        return;
    }
    const QString text = parts.join(QLatin1String(Separator));
    speakingMs_ = speakingMs(text);
    say_(text);
}

}  // namespace zelvora
