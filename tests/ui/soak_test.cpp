// SPDX-License-Identifier: MIT
// A long random session through the real window: thousands of paced draws (the fake's pauses
// return at once, its pumps really process events), with the player picking, being refused,
// typing bets, moving the slider and ticking Sound in the middle of draws. A model of what the
// player did, kept here apart from the game, says what every draw must charge, show and pay.
//
//   ZELVORA_SOAK_SEED=N ZELVORA_SOAK_DRAWS=N bin/ui_soak_tests    replays a reported failure
//   ZELVORA_SOAK_TRACE=1                                          prints memory every 500 draws

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/pay_table.h"
#include "tests/ui/form_fixture.h"
#include "tests/widgets/bet_box_arrow.h"

#if defined(__SANITIZE_ADDRESS__)
// Plays one long pseudo-random session in the window and keeps a second account of it in Model.
// Dice chooses the moves; betweenDraws and duringDraw make each one in the window and in the Model
// together, so the two can be compared at any time. playOneDraw runs a draw, works out hits, pay
// and stake, and has checkDrawLog and checkWindow compare the call log and the widgets. The number
// and order of dice rolls are part of a replay: one roll more shifts every later choice. The
// session ends at the first failing draw, and memory growth is judged after the last.
#define ZELVORA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in a nested #if, since a preprocessor that lacks __has_feature could not parse the call
// within the same condition as its defined test.
#define ZELVORA_SOAK_ASAN 1
#endif
#endif
#ifdef ZELVORA_SOAK_ASAN
// From the sanitizer runtime's allocator interface (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// A build may set a smaller count (about 85 s for the full count under the sanitizers).
#ifndef ZELVORA_SOAK_DRAWS
#define ZELVORA_SOAK_DRAWS 10000
#endif

namespace zelvora {
namespace {

// Fixed, so ordinary runs repeat the same session; ZELVORA_SOAK_SEED replaces it.
constexpr std::uint64_t DefaultSessionSeed = 20261220;
// Memory is compared against this point, after caches (fonts, glyphs, style) have filled.
constexpr int BaselineDraws = 100;
// Growth allowed between the baseline and the end: 4 x 2^20 = 4194304 bytes, applied to the heap
// and to resident memory separately.
constexpr long long MemoryBound = 4LL << 20;
// Two pumps for each drawn number, one before its reveal and one after it.
constexpr int RevealPumps = 2 * DrawCount;

const QString NotPlaying3 = QStringLiteral("Not Playing 3rd game");
const QString LimitText = QStringLiteral("You Have the MAXIMUM 15 numbers selected!");
const QString AlreadyText = QStringLiteral("Number Already Selected");
const QColor Yellow(255, 255, 0);
const QColor Gray(128, 128, 128);
const QColor Black(0, 0, 0);

// An unset or empty variable gives the fallback. Text that does not begin with a number reads as
// 0, as strtoull does.
std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 10);
}

struct Memory {
    long long rss = 0;
    // Bytes handed out by the allocator and not yet freed.
    long long heap = 0;
};

Memory memoryNow()
{
    Memory m;
    // Linux only. The first two fields of statm are the total and the resident size, both counted
    // in pages, hence the factor below.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    m.rss = resident * sysconf(_SC_PAGESIZE);
#ifdef ZELVORA_SOAK_ASAN
    // ASan's allocator keeps freed blocks in quarantine, so RSS says little there; its own
    // count of live bytes is the figure that grows with a leak.
    m.heap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    // Blocks that malloc maps directly are not part of uordblks, so hblkhd is added to count large
    // allocations as well.
    const struct mallinfo2 info = mallinfo2();
    m.heap = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
    return m;
}

double mib(long long bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The session's own choices: mt19937_64 is defined to the bit, so a seed replays anywhere.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    // Gives 0 to n - 1, and n must be positive. A plain remainder is used because the results of
    // the standard distributions may differ between libraries, which would break a replay
    // elsewhere.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(1, 80) is 1 + below(80).
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Uses up one roll whatever the percentage, like below.
    bool chance(int percent) { return below(100) < percent; }
    // Keeps the low 32 bits of one roll.
    std::uint32_t word() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937_64 engine_;
};

// A bet as the player types it: the text, the number the box reads from it (saturated into
// int), the bet a draw must use, and what the box shows once the player has left it.
struct TypedBet {
    QString text;
    long long raw;
    int bet;
    QString shown;
};

// Works out what the box makes of a number. With a range of 1 to 100, a typed 250 has raw 250, bet
// 100 and is shown as "100" once left, while " +07" is in range and keeps its text as typed.
TypedBet number(long long value, QString text)
{
    const long long raw = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max());
    const int bet =
        static_cast<int>(std::clamp<long long>(value, BetBox::Minimum, BetBox::Maximum));
    if (value < BetBox::Minimum || value > BetBox::Maximum)
        return {text, raw, bet, QString::number(bet)};
    return {text, raw, bet, text};
}

// Texts that the box must not read as a number. They are built once and returned by reference, and
// the test also paints them before the memory baseline.
const std::array<QString, 11>& notNumbers()
{
    static const std::array<QString, 11> texts = {
        QString(), QStringLiteral(" "), QStringLiteral("abc"), QStringLiteral("12a"),
        QStringLiteral("1.5"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("1 2"),
        QStringLiteral("--3"),
        // Digits of other scripts and full-width digits are not ASCII digits.
        QString::fromUtf8("\u0663"), QString::fromUtf8("\uff15")};
    return texts;
}

// Of six equal chances two give a plain bet in range, and one each gives a number out of range, an
// oddly written number, a huge number and a text that is no number.
TypedBet randomBet(Dice& dice)
{
    const auto& texts = notNumbers();
    switch (dice.below(6)) {
    case 0:
    case 1: {
        const int v = dice.between(BetBox::Minimum, BetBox::Maximum);
        return number(v, QString::number(v));
    }
    // Half of these lie at zero or below and half above 100, so both ends of the range are
    // enforced.
    case 2: {
        const int v = dice.chance(50) ? dice.between(-1000, 0) : dice.between(101, 100000);
        return number(v, QString::number(v));
    }
    case 3: {
        // Blanks around, an explicit sign, leading zeros.
        const int v = dice.between(-150, 150);
        // rightJustified pads but does not cut: 7 at width 3 becomes "007", and 150 at width 1
        // stays "150". The sign is put in front of the zeros afterwards, as in "-007".
        const QString digits =
            QString::number(std::abs(v)).rightJustified(dice.between(1, 5), u'0');
        const QString sign =
            v < 0 ? QStringLiteral("-") : (dice.chance(50) ? QStringLiteral("+") : QString());
        return number(v,
                      QStringLiteral(" ").repeated(dice.below(3)) + sign + digits
                          + QStringLiteral(" ").repeated(dice.below(3)));
    }
    case 4: {
        // Far past the int range either way.
        const bool negative = dice.chance(50);
        QString text = negative ? QStringLiteral("-") : QString();
        // Even the shortest, eleven nines, is 99999999999 and beyond the largest int, 2147483647.
        // The exact value no longer matters then, so the ends of long long stand in for it and
        // number() clamps them.
        text += QStringLiteral("9").repeated(dice.between(11, 40));
        return number(negative ? std::numeric_limits<long long>::min()
                               : std::numeric_limits<long long>::max(),
                      text);
    }
    default: {
        const QString& text =
            texts[static_cast<std::size_t>(dice.below(static_cast<int>(texts.size())))];
        // A text that is no number counts as the minimum bet, and leaving the box does not replace
        // it.
        return {text, BetBox::Minimum, BetBox::Minimum, text};
    }
    }
}

// What the window must hold, updated from what the player did and the rules written out again.
struct Model {
    // Game 1 at index 0 and Game 2 at index 1, in the order of the picks, because the lists on
    // screen keep that order.
    std::array<std::vector<int>, 2> cards;
    int active = 1;
    bool locked = false;
    bool game3 = true;
    bool sound = true;
    int slider = 500;
    // Kept apart from the slider position, since the delay takes that position only when the
    // slider moves.
    int delay = DefaultRevealDelayMs;
    std::int64_t stake = StartingStake;
    // Stays true after the first New Game, because from then on the list heading ends in a blank.
    bool newGameSeen = false;
    // What the box reads now, the text it holds now, and the text once the player has left it.
    long long betRaw = 1;
    int bet = 1;
    QString betShown = QStringLiteral("1");
    QString betLeft = QStringLiteral("1");
    bool listA = true;
    bool listB = false;
    QString playing;
    QString charge;
    QString stakeLine = QStringLiteral("  STAKE: $ 1000");
    std::array<QString, 3> hits;
    QString won;
    bool wonShown = false;

    int picks() const { return static_cast<int>(cards[0].size() + cards[1].size()); }
    bool picked(int n) const
    {
        for (const auto& card : cards)
            if (std::find(card.begin(), card.end(), n) != card.end())
                return true;
        return false;
    }
    // Game 3 needs its tick and a pick in Game 2. Game 1 is not asked about, since Game 2 can be
    // chosen only once Game 1 has a pick.
    bool inPlay(int game) const
    {
        switch (game) {
        case 1: return !cards[0].empty();
        case 2: return !cards[1].empty();
        default: return !cards[1].empty() && game3;
        }
    }
    // Adds three truth values: 0 without picks, and up to 3 when both cards have picks and Game 3
    // is ticked.
    int gamesInPlay() const { return inPlay(1) + inPlay(2) + inPlay(3); }
    std::vector<int> card(int game) const
    {
        if (game < 3)
            return cards[static_cast<std::size_t>(game - 1)];
        // Game 3 holds every pick; only the count and the members matter for the pay.
        std::vector<int> all = cards[0];
        all.insert(all.end(), cards[1].begin(), cards[1].end());
        return all;
    }
    QString list(int game) const
    {
        QString text =
            newGameSeen ? QStringLiteral("Chosen Numbers: ") : QStringLiteral("Chosen Numbers:");
        // Two blanks go before each number. After a New Game the first number follows three, one
        // of them from the heading.
        for (int n : cards[static_cast<std::size_t>(game - 1)])
            text += QStringLiteral("  ") + QString::number(n);
        return text;
    }
    void moveSlider(int position)
    {
        // Setting the position that the slider already has is no change and must not touch Sound.
        // With Sound unticked at 500, another 500 leaves it off, but 501 ticks it again.
        if (position == slider)
            return;
        slider = position;
        delay = position;
        // A move sets Sound both ways and overrides the player's own tick: on from 300 upwards,
        // off below.
        sound = position >= 300;
    }
};

class SoakTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        CheckBox = checkBox(QStringLiteral("CheckBox1"));
        Game3 = checkBox(QStringLiteral("chkGame3"));
        Play = button(QStringLiteral("btnPlay"));
        NewGame = button(QStringLiteral("btnClear"));
        Reset = button(QStringLiteral("btnReset"));
        Game1 = button(QStringLiteral("btnPlay1"));
        Game2 = button(QStringLiteral("btnPlay2"));
        Bet = betBox();
        Slider = slider();
        // Index 0 stays null, so a cell's index is its number.
        for (int n = 1; n <= BoardNumbers; ++n)
            cells[static_cast<std::size_t>(n)] = cell(n);
        Payout = form->findChild<QAction*>(QStringLiteral("Payout1"));
        // A fatal failure here keeps the test body from running with a null action.
        ASSERT_NE(Payout, nullptr);
    }

    // Where a failure happened, for the report and the replay.
    std::string where() const
    {
        std::ostringstream out;
        out << "session seed " << sessionSeed << ", draw " << drawIndex << ", step " << step;
        return out.str();
    }

    void clickCell(int n)
    {
        // One click in five takes the way of a real mouse event, the others call the handler; both
        // must have the same outcome.
        if (dice->chance(20))
            QTest::mouseClick(cells[static_cast<std::size_t>(n)], Qt::LeftButton);
        else
            form->onCellClicked(n);
    }

    // One click on a number outside a draw, with the refusals the rules give.
    void pickOne(int n)
    {
        services.clearCalls();
        clickCell(n);
        std::vector<std::string> expected;
        if (model.locked) {
            // Nothing: no message, no beep.
        } else if (model.picks() >= MaxPicks) {
            expected.push_back("message " + LimitText.toStdString());
            ++refusals;
        } else if (model.picked(n)) {
            ++refusals;
            expected.push_back("beep");
            expected.push_back("message " + AlreadyText.toStdString());
        } else {
            auto& card = model.cards[static_cast<std::size_t>(model.active - 1)];
            card.push_back(n);
            const auto c1 = model.cards[0].size();
            const auto c2 = model.cards[1].size();
            model.playing = QStringLiteral("Playing 1/") + QString::number(c1);
            // Game 3 gets its part of the line only when Game 2 has picks: 2 and 1 give "Playing
            // 1/2  1/1  1/3", while 2 alone gives "Playing 1/2".
            if (c2 > 0) {
                model.playing += QStringLiteral("  1/") + QString::number(c2);
                if (model.game3)
                    model.playing += QStringLiteral("  1/") + QString::number(c1 + c2);
            }
            // The notice for an unticked Game 3 comes up with an accepted pick, so only this
            // branch sets it.
            if (!model.game3)
                model.hits[2] = NotPlaying3;
        }
        EXPECT_EQ(services.calls(), expected) << where() << ", click on " << n;
    }

    void typeBet(const TypedBet& typed)
    {
        // Keys go to the box, which holds the focus for its edit.
        Bet->setFocus();
        Bet->lineEdit()->selectAll();
        QTest::keyClick(Bet, Qt::Key_Backspace);
        for (const QChar c : typed.text) {
            // Each character travels as the text of the event, so digits that no key code stands
            // for can be typed as well. sendEvent returns after delivery, which lets the events
            // live on the stack.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Bet, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Bet, &release);
        }
        // While the player is typing, the box must show the text unchanged, even when it is out of
        // range or no number.
        EXPECT_EQ(Bet->text(), typed.text) << where();
        model.betRaw = typed.raw;
        model.bet = typed.bet;
        model.betShown = typed.text;
        // Kept for later: this text replaces the typed one when the draw disables the box.
        model.betLeft = typed.shown;
        ++betsTyped;
    }

    // The player between draws: picks, refusals, games, options, bets, New Game and Reset.
    void betweenDraws()
    {
        step = "between draws";
        // Likely on a locked board, which takes no picks before a New Game, and rare on an open
        // one, where it throws away the picks just made. No second roll is made, so the order of
        // rolls stays the same.
        if (model.locked ? dice->chance(45) : dice->chance(8)) {
            services.clearCalls();
            NewGame->click();
            EXPECT_EQ(services.calls(), std::vector<std::string>{}) << where() << ", New Game";
            // New Game empties both cards and goes back to Game 1. The stake and its line, the
            // bet, the Game 3 tick, Sound and the delay are left as they are, so the model does
            // not touch them.
            model.cards = {};
            model.active = 1;
            model.locked = false;
            model.newGameSeen = true;
            model.listA = true;
            model.listB = false;
            model.playing.clear();
            model.charge.clear();
            model.hits = {};
            model.won = QStringLiteral("0");
            model.wonShown = false;
        }
        // Reset beeps and restores the stake and its line, but leaves the cards and the lock
        // alone.
        if (dice->chance(3)) {
            services.clearCalls();
            Reset->click();
            EXPECT_EQ(services.calls(), std::vector<std::string>{"beep"}) << where() << ", Reset";
            model.stake = StartingStake;
            model.stakeLine = QStringLiteral("  STAKE $1000");
        }
        if (dice->chance(30)) {
            // Tried also while disabled: then it must change nothing.
            if (Game3->isEnabled())
                model.game3 = !model.game3;
            if (dice->chance(50))
                QTest::mouseClick(Game3, Qt::LeftButton);
            else
                Game3->click();
        }
        // On an open board up to 18 clicks, more than the 15 picks allowed, so one round can run
        // into the limit. On a locked board a few clicks are enough to show that they are ignored.
        const int clicks = model.locked ? dice->below(3) : dice->below(19);
        for (int i = 0; i < clicks; ++i) {
            step = "pick " + std::to_string(i);
            if (dice->chance(10)) {
                services.clearCalls();
                std::vector<std::string> expected;
                // The roll stands before the test of the button, so it is made whether or not Game
                // 2 is enabled. On a locked board both buttons are disabled and the expected log
                // stays empty.
                if (dice->chance(50) && Game2->isEnabled()) {
                    Game2->click();
                    model.active = 2;
                    model.listA = false;
                    model.listB = true;
                    expected.push_back("beep");
                } else if (Game1->isEnabled()) {
                    Game1->click();
                    model.active = 1;
                    model.listA = true;
                    model.listB = false;
                    expected.push_back("beep");
                }
                EXPECT_EQ(services.calls(), expected) << where() << ", Game 1 or Game 2";
            }
            const std::vector<int> all = model.card(3);
            // A random cell would seldom hit a number already held, so some clicks aim at one to
            // bring up that refusal.
            const bool again = !all.empty() && dice->chance(15);
            pickOne(again ? all[static_cast<std::size_t>(dice->below(static_cast<int>(all.size())))]
                          : dice->between(1, BoardNumbers));
        }
        step = "options";
        // Typing comes after the picks, and the programmatic clicks that follow do not take the
        // focus from the box. checkWindow must therefore still find the text as typed.
        if (dice->chance(25))
            typeBet(randomBet(*dice));
        if (dice->chance(5)) {
            const bool up = dice->chance(50);
            QTest::mouseClick(betBoxArrow(*Bet, up ? QStringLiteral("Up") : QStringLiteral("Down")),
                              Qt::LeftButton);
            // The arrows step from what the box reads, also a number not yet brought into range.
            model.betRaw = std::clamp<long long>(model.betRaw + (up ? 1 : -1), BetBox::Minimum,
                                                 BetBox::Maximum);
            model.bet = static_cast<int>(model.betRaw);
            model.betShown = QString::number(model.bet);
            model.betLeft = model.betShown;
        }
        if (dice->chance(5)) {
            const int p = dice->between(1, 1000);
            Slider->setValue(p);
            // Passes the same position to the model, which also works out what becomes of Sound.
            model.moveSlider(p);
        }
        if (dice->chance(5)) {
            CheckBox->click();
            model.sound = !model.sound;
        }
        checkWindow();
    }

    // One of the player's moves while the numbers are revealed, run at a pump point.
    void duringDraw(int kind)
    {
        // Guards the checks below, which hold only inside a draw.
        EXPECT_TRUE(drawRuns()) << where();
        for (QWidget* w : {static_cast<QWidget*>(Play), static_cast<QWidget*>(NewGame),
                           static_cast<QWidget*>(Reset), static_cast<QWidget*>(Game1),
                           static_cast<QWidget*>(Game2), static_cast<QWidget*>(Bet)}) {
            EXPECT_FALSE(w->isEnabled())
                << where() << ", " << w->objectName().toStdString() << " live in a draw";
        }
        // The kind is the index here, so a new kind needs a wider array as well as a case and a
        // place in the roll of playOneDraw.
        ++movesInDraws[static_cast<std::size_t>(kind)];
        switch (kind) {
        case 0: {
            // Both ends and both sides of the sound threshold come up often.
            static constexpr std::array<int, 6> marks = {1, 299, 300, 1000, 2, 999};
            const int p = dice->chance(40) ? marks[static_cast<std::size_t>(dice->below(6))]
                                           : dice->between(1, 1000);
            Slider->setValue(p);
            model.moveSlider(p);
            break;
        }
        case 1: {
            const bool home = dice->chance(50);
            QTest::keyClick(Slider, home ? Qt::Key_Home : Qt::Key_End);
            // Home and End send a QSlider to its minimum and maximum. If it is there already,
            // moveSlider leaves Sound alone, as the window must.
            model.moveSlider(home ? Slider->minimum() : Slider->maximum());
            break;
        }
        case 2:
            QTest::mouseClick(CheckBox, Qt::LeftButton);
            model.sound = !model.sound;
            break;
        case 3:
            // The board is locked: ignored, with neither message nor beep (checked in the log).
            clickCell(dice->between(1, BoardNumbers));
            break;
        case 4: {
            // Disabled commands, by mouse and by their handlers: neither may start or change
            // anything.
            QPushButton* target = std::array<QPushButton*, 5>{
                Play, NewGame, Reset, Game1, Game2}[static_cast<std::size_t>(dice->below(5))];
            // The button clicked and the handler called are rolled separately, so any pair can
            // occur. None of the five handlers may act during a draw, even when it is called past
            // its disabled button.
            QTest::mouseClick(target, Qt::LeftButton);
            switch (dice->below(5)) {
            case 0: form->onPlayClicked(); break;
            case 1: form->onNewGameClicked(); break;
            case 2: form->onResetClicked(); break;
            case 3: form->onSelectGame1Clicked(); break;
            default: form->onSelectGame2Clicked(); break;
            }
            break;
        }
        default:
            Payout->trigger();
            // Counted here and compared later with the help calls in the draw's log, which shows
            // that Payout still works while the numbers are revealed.
            ++helpRequests;
            break;
        }
        EXPECT_EQ(CheckBox->isChecked(), model.sound)
            << where() << ", Sound box after a move in the draw";
    }

    // The board, the lists, the lines and the enabled states against the model.
    void checkWindow()
    {
        const GameState& g = game;
        for (int game = 1; game <= 2; ++game) {
            const Card& card = g.card(game);
            const auto& want = model.cards[static_cast<std::size_t>(game - 1)];
            // Only the first count entries of the array belong to the card. The comparison
            // includes their order.
            EXPECT_EQ(std::vector<int>(card.numbers.begin(), card.numbers.begin() + card.count),
                      want)
                << where() << ", card of game " << game;
            EXPECT_EQ(
                labelText(game == 1 ? QStringLiteral("LChosenA") : QStringLiteral("LChosenB")),
                model.list(game))
                << where() << ", list of game " << game;
        }
        EXPECT_EQ(g.card(3).count, model.picks()) << where();
        EXPECT_EQ(g.activeGame(), model.active) << where();
        EXPECT_EQ(g.boardLocked(), model.locked) << where();
        EXPECT_EQ(g.playGame3(), model.game3) << where();
        EXPECT_EQ(Game3->isChecked(), model.game3) << where();
        EXPECT_EQ(g.soundOn(), model.sound) << where();
        EXPECT_EQ(CheckBox->isChecked(), model.sound) << where();
        EXPECT_EQ(g.revealDelayMs(), model.delay) << where();
        EXPECT_EQ(g.stake(), model.stake) << where();
        // The text is compared, not the value, so a typed " +07" has to stay exactly so until the
        // box is left.
        EXPECT_EQ(Bet->text(), model.betShown) << where();

        EXPECT_EQ(label(QStringLiteral("LChosenA"))->isEnabled(), model.listA) << where();
        EXPECT_EQ(label(QStringLiteral("LChosenB"))->isEnabled(), model.listB) << where();
        EXPECT_EQ(labelText(QStringLiteral("LPlaying")), model.playing) << where();
        EXPECT_EQ(labelText(QStringLiteral("Lhit")), model.charge) << where();
        EXPECT_EQ(labelText(QStringLiteral("LWinLoss")), model.stakeLine) << where();
        EXPECT_EQ(labelText(QStringLiteral("LAHits")), model.hits[0]) << where();
        EXPECT_EQ(labelText(QStringLiteral("LBHits")), model.hits[1]) << where();
        EXPECT_EQ(labelText(QStringLiteral("LCHits")), model.hits[2]) << where();
        EXPECT_EQ(labelText(QStringLiteral("Lwon")), model.won) << where();
        EXPECT_EQ(label(QStringLiteral("Lwon"))->isVisible(), model.wonShown) << where();
        EXPECT_EQ(label(QStringLiteral("Lwon2"))->isVisible(), model.wonShown) << where();
        EXPECT_EQ(board()->caption(),
                  model.locked ? QStringLiteral("K E N O") : QStringLiteral("Select KENO Numbers"))
            << where();

        EXPECT_TRUE(Play->isEnabled() && NewGame->isEnabled() && Reset->isEnabled()
                    && Bet->isEnabled())
            << where();
        EXPECT_EQ(Game1->isEnabled(), !model.locked) << where();
        // Game 2 opens only after Game 1 has a pick. inPlay and gamesInPlay in the model build on
        // this rule.
        EXPECT_EQ(Game2->isEnabled(), !model.locked && !model.cards[0].empty()) << where();
        EXPECT_EQ(Game3->isEnabled(), model.picks() == 0) << where();

        // On a locked board the cells show the last draw instead of the picks; drawnOnScreen reads
        // them then.
        if (!model.locked) {
            for (int n = 1; n <= BoardNumbers; ++n) {
                CellState want = CellState::Fresh;
                for (int game = 1; game <= 2; ++game) {
                    const auto& card = model.cards[static_cast<std::size_t>(game - 1)];
                    if (std::find(card.begin(), card.end(), n) != card.end())
                        want = game == 1 ? CellState::PickedA : CellState::PickedB;
                }
                EXPECT_EQ(cellState(n), want) << where() << ", cell " << n;
            }
        }
    }

    // The yellow-on-black cells, read from the board itself.
    std::set<int> drawnOnScreen()
    {
        std::set<int> drawn;
        int dimmed = 0;
        for (int n = 1; n <= BoardNumbers; ++n) {
            const NumberCell* c = cells[static_cast<std::size_t>(n)];
            const bool yellow = c->textColor() == Yellow && c->backgroundColor() == Black;
            const bool grey = c->textColor() == Gray && c->backgroundColor() == Black;
            EXPECT_TRUE(yellow || grey) << where() << ", cell " << n << " neither drawn nor dimmed";
            EXPECT_EQ(c->text(), QString::number(n)) << where();
            EXPECT_EQ(cellState(n), yellow ? CellState::Drawn : CellState::Dimmed)
                << where() << ", cell " << n;
            if (yellow)
                drawn.insert(n);
            else
                dimmed += grey;
        }
        EXPECT_EQ(drawn.size(), std::size_t{DrawCount}) << where() << ", cells drawn";
        EXPECT_EQ(dimmed, BoardNumbers - DrawCount) << where() << ", cells dimmed";
        return drawn;
    }

    // The call log of one draw: a pause of the current delay before each pump, a beep after every
    // second pump exactly when Sound is ticked then, and the win pause and sound only on a win.
    void checkDrawLog(std::int64_t totalWin, int helpBefore)
    {
        const auto& calls = services.calls();
        // Stops this helper when there is nothing to read, since front() and back() below need at
        // least one call.
        ASSERT_FALSE(calls.empty()) << where();
        EXPECT_EQ(calls.front().rfind("clockSeed", 0), 0U) << where();
        int pumps = 0;
        int pauses = 0;
        int helps = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string& line = calls[i];
            const auto at = line.find(" @");
            const std::string call = line.substr(0, at);
            const std::string state = at == std::string::npos ? std::string() : line.substr(at + 2);
            if (call == "pump") {
                ++pumps;
                // An even pump ends the reveal of one number, and that is where the beep belongs.
                // Pump 6, for example, ends the third.
                if (pumps % 2 == 0) {
                    // What follows the pump shows whether the handler beeped; the state recorded
                    // with the next call is the state the beep test saw.
                    // (A help request made inside the pump is logged before it.)
                    std::size_t n = i + 1;
                    while (n < calls.size() && calls[n].rfind("help ", 0) == 0)
                        ++n;
                    const bool beeped = n < calls.size() && calls[n].rfind("beep", 0) == 0;
                    // Used when the log ends with this pump, which leaves no later line to read
                    // the state from. Nothing can have changed Sound since, so the game's present
                    // setting is the right one.
                    bool soundThen = game.soundOn();
                    if (n < calls.size())
                        soundThen = calls[n].substr(calls[n].find(" @") + 2).back() == '1';
                    EXPECT_EQ(beeped, soundThen) << where() << ", reveal step " << pumps / 2;
                }
            } else if (call.rfind("pause ", 0) == 0 && pumps < RevealPumps) {
                ++pauses;
                // The part before the slash is the delay at that moment. If the slider moves to
                // 300 during a pump, the next pause must be "pause 300".
                const std::string want = state.substr(0, state.find('/'));
                EXPECT_EQ(call, "pause " + want) << where() << ", pause " << pauses;
            } else if (call == "help Payout.hlp") {
                ++helps;
            } else if (call != "beep" && call != "clockSeed" && call != "pause 200"
                       && call != "winSound") {
                // This also catches a message caused by a click on the locked board, since no
                // message is among the calls allowed here.
                ADD_FAILURE() << where() << ", unexpected call in a draw: " << line;
            }
        }
        EXPECT_EQ(pumps, RevealPumps) << where();
        EXPECT_EQ(pauses, RevealPumps) << where();
        // Prints the whole marked log, because a single failed step says little without the calls
        // around it.
        if (HasFailure()) {
            std::string log;
            for (const auto& line : calls)
                log += "  " + line + "\n";
            ADD_FAILURE() << where()
                          << ", the draw's calls (@delay/sound as the player left them):\n"
                          << log;
        }
        // Compares with the requests made during this draw only; helpRequests runs on through the
        // session.
        EXPECT_EQ(helps, helpRequests - helpBefore) << where();
        const bool winSound = calls.back().rfind("winSound", 0) == 0;
        EXPECT_EQ(winSound, totalWin > 0) << where() << ", win sound";
        // The win sound must be the last call, with its pause directly before it.
        if (winSound)
            EXPECT_EQ(calls[calls.size() - 2].rfind("pause 200", 0), 0U) << where();
    }

    void playOneDraw()
    {
        step = "draw";
        // The form gets this seed through services, and the same value shuffles the deck below for
        // the expected numbers.
        const std::uint32_t seed = dice->word() % 86400000U;
        services.seed = seed;
        const std::int64_t stakeBefore = game.stake();
        const QString stakeLineBefore = labelText(QStringLiteral("LWinLoss"));
        // Taken before the draw, as the games in play decide the charge. Picks cannot change while
        // the board is locked.
        const int inPlay = model.gamesInPlay();
        for (int game = 1; game <= 3; ++game)
            drawsInPlay[static_cast<std::size_t>(game - 1)] += model.inPlay(game);
        const int helpBefore = helpRequests;

        // A few moves of the player at random pump points of this draw.
        const int base = services.pumps();
        const int moves = dice->below(5);
        for (int i = 0; i < moves; ++i) {
            const int pump = base + dice->between(1, RevealPumps);
            // The rolls 0 to 10 give each of the kinds 0 to 4 twice and kind 5, Payout, once.
            const int kind = dice->below(11) % 6;
            // The kind is captured by value, because the callback runs during Play->click(), when
            // the loop variable is gone.
            services.atPump(pump, [this, kind] { duringDraw(kind); });
        }
        services.clearCalls();
        // Marks each logged call with the model's delay and Sound at that moment, for example
        // "@500/1". duringDraw changes both during the draw, so a look at the end would not tell
        // what applied earlier.
        services.setProbe(
            [this] { return "@" + std::to_string(model.delay) + "/" + (model.sound ? "1" : "0"); });
        Play->click();
        // The probe must go before the next round, where pickOne and betweenDraws compare the log
        // with plain strings such as "beep".
        services.setProbe({});
        EXPECT_EQ(form->focusWidget(), Play) << where();

        step = "after the draw";
        // Holds for a draw without picks too: the board locks and both lists are shown enabled.
        model.locked = true;
        model.listA = true;
        model.listB = true;
        // Disabling the box for the draw has brought a typed number into range.
        const int bet = model.bet;
        model.betRaw = bet;
        // A typed 250 has become "100" by now, while " +07" has stayed as it was.
        model.betShown = model.betLeft;

        const std::set<int> drawn = drawnOnScreen();
        {
            // A fresh deck with the same seed must give the numbers on screen, so a draw may not
            // depend on the draws before it.
            DrawDeck deck;
            deck.shuffle(seed);
            const auto want = deck.drawnNumbers();
            EXPECT_EQ(drawn, std::set<int>(want.begin(), want.end()))
                << where() << ", drawn numbers";
        }
        std::int64_t totalWin = 0;
        for (int game = 1; game <= 3; ++game) {
            const std::vector<int> card = model.card(game);
            const int hits = static_cast<int>(std::count_if(
                card.begin(), card.end(), [&drawn](int n) { return drawn.count(n) > 0; }));
            const int picks = static_cast<int>(card.size());
            if (model.inPlay(game)) {
                // Each game is paid on its own, so a hit in Game 1 or Game 2 counts again in Game
                // 3. The product is formed in 64 bits.
                totalWin += std::int64_t{bet} * PayTable::payMultiple(picks, hits);
                model.hits[static_cast<std::size_t>(game - 1)] = QStringLiteral("Game ")
                    + QString::number(game) + QStringLiteral(" Hit:  ") + QString::number(hits)
                    + QStringLiteral(" Out of ") + QString::number(picks);
            } else {
                model.hits[static_cast<std::size_t>(game - 1)].clear();
            }
        }
        // Comes after the loop, which has just cleared the line because an unticked Game 3 is not
        // in play.
        if (!model.game3)
            model.hits[2] = NotPlaying3;
        const std::int64_t stakeAfter = game.stake();
        EXPECT_EQ(stakeAfter, stakeBefore - std::int64_t{bet} * inPlay + totalWin)
            << where() << ": stake before " << stakeBefore << ", bet " << bet << " x " << inPlay
            << " games, total win " << totalWin;
        // Set from the model's own sum, not from the game, so a wrong stake cannot carry over into
        // the expectations. A stake of 1000 with a bet of 7 in three games and no win gives 979.
        model.stake = stakeBefore - std::int64_t{bet} * inPlay + totalWin;
        model.won = QString::number(totalWin);
        // Picks in Game 1 stand for picks at all, since Game 2 cannot begin without them. In a
        // draw without picks the charge and stake lines keep their old text and the win stays
        // hidden.
        if (model.inPlay(1)) {
            model.wonShown = true;
            model.stakeLine = QStringLiteral("  STAKE $") + QString::number(model.stake);
            model.charge = QStringLiteral("Deduct $") + QString::number(bet)
                + QStringLiteral(" for EACH game");
        } else {
            model.wonShown = false;
            EXPECT_EQ(labelText(QStringLiteral("LWinLoss")), stakeLineBefore) << where();
        }
        checkDrawLog(totalWin, helpBefore);
        checkWindow();
        ++draws;
        wins += totalWin > 0;
    }

    QCheckBox* CheckBox = nullptr;
    QCheckBox* Game3 = nullptr;
    QPushButton* Play = nullptr;
    QPushButton* NewGame = nullptr;
    QPushButton* Reset = nullptr;
    QPushButton* Game1 = nullptr;
    QPushButton* Game2 = nullptr;
    BetBox* Bet = nullptr;
    QSlider* Slider = nullptr;
    QAction* Payout = nullptr;
    std::array<NumberCell*, BoardNumbers + 1> cells{};

    std::uint64_t sessionSeed = 0;
    // Empty until the test body has read the seed. The helpers use it without a check, so emplace
    // has to come first.
    std::optional<Dice> dice;
    Model model;
    // A member and not a local of the loop, so that where() can name the draw in each failure.
    int drawIndex = 0;
    std::string step;
    int helpRequests = 0;
    int draws = 0;
    int wins = 0;
    // How much of each kind the session did, printed so a change of the mix shows.
    std::array<int, 3> drawsInPlay{};
    int refusals = 0;
    int betsTyped = 0;
    std::array<int, 6> movesInDraws{};
};

TEST_F(SoakTest, ThousandsOfDrawsKeepTheStakeTheBoardAndMemoryInOrder)
{
    sessionSeed = envNumber("ZELVORA_SOAK_SEED", DefaultSessionSeed);
    const int total = static_cast<int>(envNumber("ZELVORA_SOAK_DRAWS", ZELVORA_SOAK_DRAWS));
    std::printf("soak: session seed %llu, %d draws (replay: ZELVORA_SOAK_SEED=%llu "
                "ZELVORA_SOAK_DRAWS=%d)\n",
                static_cast<unsigned long long>(sessionSeed), total,
                static_cast<unsigned long long>(sessionSeed), total);
    // Gets the seed into the output before the session starts, where it remains for a replay even
    // if the process dies later.
    std::fflush(stdout);
    dice.emplace(sessionSeed);
    model.won.clear();

    // Text in scripts the window's font lacks loads a fallback font once, a few MiB mapped for
    // good; that happens here, before the baseline, not at whichever draw first shows it.
    for (const QString& text : notNumbers()) {
        Bet->setText(text);
        // Paints at once, so the fonts are loaded here and not when a later event happens to
        // repaint the box.
        Bet->repaint();
    }
    // Back to the text that the model starts with.
    Bet->setText(QStringLiteral("1"));

    Memory baseline;
    for (drawIndex = 1; drawIndex <= total; ++drawIndex) {
        betweenDraws();
        playOneDraw();
        // Stops at the first draw that fails. From there the model and the window may have parted,
        // and later failures would only follow from this one.
        if (HasFailure()) {
            std::printf("soak: first failure at draw %d (%s)\n", drawIndex, where().c_str());
            return;
        }
        if (std::getenv("ZELVORA_SOAK_TRACE") != nullptr && drawIndex % 500 == 0) {
            const Memory now = memoryNow();
            std::printf("soak: draw %d RSS %.2f MiB heap %.3f MiB\n", drawIndex, mib(now.rss),
                        mib(now.heap));
        }
        // A run shorter than the baseline count takes its baseline after its last draw, so a short
        // replay is not measured against zeros.
        if (drawIndex == std::min(BaselineDraws, total)) {
            QCoreApplication::processEvents();
            baseline = memoryNow();
        }
    }
    // Handles what is still queued, as was done before the baseline, so both readings are taken at
    // a comparable point.
    QCoreApplication::processEvents();
    const Memory end = memoryNow();
    std::printf("soak: %d draws, %d won; after %d draws RSS %.2f MiB heap %.2f MiB; at the end RSS "
                "%.2f MiB "
                "(%+.2f) heap %.2f MiB (%+.2f)\n",
                draws, wins, std::min(BaselineDraws, total), mib(baseline.rss), mib(baseline.heap),
                mib(end.rss), mib(end.rss - baseline.rss), mib(end.heap),
                mib(end.heap - baseline.heap));
    // The same seed and count give the same figures, so a difference between two runs shows that
    // the choices or the rules have changed.
    std::printf("soak: games in play in %d / %d / %d draws; %d refused picks; %d bets typed; moves "
                "in draws: "
                "%d slider, %d slider keys, %d Sound, %d cells, %d disabled commands, %d Payout\n",
                drawsInPlay[0], drawsInPlay[1], drawsInPlay[2], refusals, betsTyped,
                movesInDraws[0], movesInDraws[1], movesInDraws[2], movesInDraws[3], movesInDraws[4],
                movesInDraws[5]);
    EXPECT_LE(end.heap - baseline.heap, MemoryBound) << "live heap grew over the session";
#ifndef ZELVORA_SOAK_ASAN
    EXPECT_LE(end.rss - baseline.rss, MemoryBound) << "resident memory grew over the session";
#endif
    // At least one draw must have paid; otherwise the win sound, its pause and the payment would
    // have gone unchecked.
    EXPECT_GT(wins, 0);
}

}  // namespace
}  // namespace zelvora
