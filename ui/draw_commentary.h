// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zelvora {

// What a screen reader is told during a draw, paced to what a listener can follow. A screen
// reader queues what it is told and its synthesiser takes far longer to say a number than the
// board takes to show one at a brisk pace, so a number is handed over only when the speech
// already handed over is about to end; numbers that show meanwhile are gathered and told
// together, hits with their card, none dropped. A key cuts a screen reader's speech (it stops
// talking to answer the key): whatever was still to be heard then is told again after the
// summary, so the telling of the numbers still to come keeps pace with the board.
//
// Time is the draw's own: the pauses the window has made since the draw started. The texts
// are written for the ear: words, figures and blanks, commas and full stops only, since a
// screen reader at its usual punctuation level reads ";", ":", "/" and "-" out as words.
class DrawCommentary {
public:
    // How long espeak-ng takes to say a text at Orca's default rate, through speech-dispatcher
    // as Debian sets it up, from the start of the sound to the end of the silence that closes
    // it: a start and end, each word (a figure counts as the words it is read as: "997" is
    // nine hundred and ninety seven), a short gap after each figure, and the pause of each
    // comma or full stop inside the text. Fitted to what bench/speech_timing.py measures;
    // within a tenth or so of it for numbers and summaries.
    static constexpr int UtteranceMs = 410;
    static constexpr int WordMs = 245;
    static constexpr int FigureMs = 150;
    static constexpr int CommaMs = 160;
    static constexpr int FullStopMs = 260;
    // The next text is handed over this long before the speech before it is expected to end,
    // so the speech runs on without a gap; the wait it adds to that text stays short.
    static constexpr int HandOverAheadMs = 500;
    // Numbers that show faster than this apart (the slider's fast end) are all gathered: no
    // one of them is told on its own to hold up the summary.
    static constexpr int GatherBelowStepMs = 100;
    // A screen reader's answer to a key, at the least: the key's echo or a control's name.
    static constexpr int KeyAnswerMs = 1500;
    // A key also counts as cutting what was expected to have ended this much before it: the
    // real speech runs later than the model whenever the screen reader said more than it knew
    // of (an earlier answer), and a number told twice at the end costs less than one never
    // heard.
    static constexpr int KeyCutSlackMs = 3000;
    // When numbers that take longer than this to say are still to be told as a draw ends
    // (the fast end gathers them all), the summary goes first, on its own, and they follow it
    // ("Drawn ..."): the player hears the result without a long wait.
    static constexpr int RestBeforeSummaryMs = 2500;

    // A drawn number that hits no card.
    static constexpr int Miss = 0;

    explicit DrawCommentary(std::function<void(const QString&)> say);

    void drawStarted();
    // The window has paused ms milliseconds since the last call.
    void timePassed(int ms);
    // A number has just shown on the board; card is 1 or 2 for a hit on card A or B, else
    // Miss. The draw's last number is kept for the summary, which follows it at once: one
    // text spares the listener a pause and the wait between two.
    void numberShown(int number, int card, bool last = false);
    // The player pressed a key during the draw.
    void keyPressed();
    // The draw's result has been set; the summary is told with whatever is still to tell, and
    // then what a key cut ("Drawn ...", in the order drawn).
    void drawEnded(const QString& summary);
    // How long what has been told is still expected to take to say, from now.
    std::int64_t speechLeftMs() const;

    // What a number sounds like as told: "23", "23 hit A".
    static QString spoken(int number, int card);
    static std::int64_t speakingMs(const QString& text);
    // How many words a whole number is read as.
    static int wordsOf(std::int64_t value);

private:
    struct Item {
        int number;
        int card;
        int order;  // shown k-th in the draw
    };
    struct Told {
        std::vector<Item> items;
        std::int64_t endsAt;
    };
    static QString join(const std::vector<Item>& items);
    void tell(const QString& text, std::vector<Item> items);

    std::function<void(const QString&)> say_;
    std::vector<Item> gathered_;
    std::vector<Told> told_;
    std::vector<Item> cut_;
    int shown_ = 0;
    std::int64_t now_ = 0;
    std::int64_t busyUntil_ = 0;
    std::int64_t lastShownAt_ = 0;
};

}  // namespace zelvora
