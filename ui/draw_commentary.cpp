// SPDX-License-Identifier: MIT
#include "ui/draw_commentary.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace zelvora {

// Collects the texts of shown numbers and passes them to say_ as one string when the pauses add up
// to the estimated speaking time of the previous string. drawStarted() resets the state, and
// drawEnded() sends the remainder without waiting.
DrawCommentary::DrawCommentary(std::function<void(const QString&)> say) : say_(std::move(say)) {}

int DrawCommentary::wordsOf(std::int64_t value)
{
    // As English reads a figure: "minus", then the groups of thousands with their names, the
    // hundreds and "and", the tens and units.
    int words = 0;
    std::uint64_t n = static_cast<std::uint64_t>(value);
    if (value < 0) {
        ++words;
        n = 0 - n;
    }
    if (n == 0)
        return words + 1;
    const auto belowThousand = [](std::uint64_t part) {
        int w = 0;
        if (part >= 100) {
            w += 2;  // "nine hundred"
            part %= 100;
            if (part != 0)
                ++w;  // "and"
        }
        if (part != 0)
            w += (part <= 20 || part % 10 == 0) ? 1 : 2;
        return w;
    };
    bool groupNamed = false;
    for (std::uint64_t scale = 1000000000000000000ULL; scale >= 1000; scale /= 1000) {
        if (n >= scale) {
            words += belowThousand(n / scale) + 1;  // "... thousand"
            n %= scale;
            groupNamed = true;
        }
    }
    if (n != 0) {
        if (groupNamed && n < 100)
            ++words;  // "one thousand and two"
        words += belowThousand(n);
    }
    return words;
}

std::int64_t DrawCommentary::speakingMs(const QString& text)
{
    std::int64_t ms = UtteranceMs;
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        QString token = tokens[k];
        // The text's own end closes it with the same silence whatever mark it has.
        const bool inside = k + 1 < tokens.size();
        while (token.endsWith(QLatin1Char(',')) || token.endsWith(QLatin1Char('.'))) {
            if (inside)
                ms += token.endsWith(QLatin1Char(',')) ? CommaMs : FullStopMs;
            token.chop(1);
        }
        bool figure = false;
        const qlonglong value = token.toLongLong(&figure);
        ms += figure ? static_cast<std::int64_t>(WordMs) * wordsOf(value) + FigureMs : WordMs;
    }
    return ms;
}

QString DrawCommentary::spoken(int number, int card)
{
    QString text = QString::number(number);
    if (card == 1)
        text += QStringLiteral(" hit A");
    else if (card == 2)
        text += QStringLiteral(" hit B");
    return text;
}

QString DrawCommentary::join(const std::vector<Item>& items)
{
    QStringList parts;
    for (const Item& item : items)
        parts.append(spoken(item.number, item.card));
    return parts.join(QLatin1Char(' '));
}

void DrawCommentary::drawStarted()
{
    gathered_.clear();
    told_.clear();
    cut_.clear();
    shown_ = 0;
    now_ = 0;
    busyUntil_ = 0;
    lastShownAt_ = 0;
}

void DrawCommentary::timePassed(int ms)
{
    now_ += std::max(ms, 0);
}

void DrawCommentary::numberShown(int number, int card, bool last)
{
    gathered_.push_back({number, card, shown_++});
    const bool fast = now_ - lastShownAt_ < GatherBelowStepMs;
    lastShownAt_ = now_;
    if (!last && !fast && busyUntil_ - now_ <= HandOverAheadMs) {
        const QString text = join(gathered_);
        std::vector<Item> items = std::move(gathered_);
        gathered_.clear();
        tell(text, std::move(items));
    }
}

void DrawCommentary::keyPressed()
{
    // The screen reader stops what it is saying and drops what it has queued: everything that
    // may not yet have been said to its end is kept for after the summary. Telling it again
    // at once would hold up every number still to come behind it.
    const auto unheard = [this](const Told& told) { return told.endsAt + KeyCutSlackMs > now_; };
    for (const Told& told : told_)
        if (unheard(told))
            cut_.insert(cut_.end(), told.items.begin(), told.items.end());
    told_.erase(std::remove_if(told_.begin(), told_.end(), unheard), told_.end());
    busyUntil_ = now_ + KeyAnswerMs;
}

void DrawCommentary::drawEnded(const QString& summary)
{
    std::vector<Item> rest = std::move(gathered_);
    gathered_.clear();
    std::vector<Item> after = std::move(cut_);
    cut_.clear();
    const QString numbers = join(rest);
    if (!rest.empty() && speakingMs(numbers) - UtteranceMs <= RestBeforeSummaryMs) {
        tell(numbers + QStringLiteral(", ") + summary, std::move(rest));
    } else {
        tell(summary, {});
        after.insert(after.end(), rest.begin(), rest.end());
    }
    if (after.empty())
        return;
    std::sort(after.begin(), after.end(),
              [](const Item& a, const Item& b) { return a.order < b.order; });
    const QString cut = join(after);
    tell(QStringLiteral("Drawn ") + cut, std::move(after));
}

std::int64_t DrawCommentary::speechLeftMs() const
{
    return std::max<std::int64_t>(busyUntil_ - now_, 0);
}

void DrawCommentary::tell(const QString& text, std::vector<Item> items)
{
    if (text.isEmpty())
        return;
    const std::int64_t start = std::max(now_, busyUntil_);
    busyUntil_ = start + speakingMs(text);
    told_.push_back({std::move(items), busyUntil_});
    say_(text);
}

}  // namespace zelvora
