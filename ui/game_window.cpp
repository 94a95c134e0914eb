// SPDX-License-Identifier: MIT
// The window's behaviour: the looks of the board and the status lines, the cell click, the Play
// sequence and the other commands.
#include "ui/game_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

#include "help/help_documents.h"
#include "ui/design_colours.h"
#include "ui/widgets/announcer.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"

namespace zelvora {

namespace {

using namespace Colour;

// Carries a game from the first pick to the settled draw. A picked number goes to the GameState,
// and its outcome decides the cell's look, the card's list and the status lines. Play runs the
// whole draw inside one call: it charges the bet, locks the board, shuffles, reveals the numbers
// one at a time and settles, letting events in between the pauses. The commands that would upset a
// draw therefore test drawRunning_ first, and a close request is only noted in ending_ and carried
// out when the draw is over.
const QString ChosenAfterNewGame = QStringLiteral("Chosen Numbers: ");
const QString LockedCaption = QStringLiteral("K E N O");
const QString NotPlaying3 = QStringLiteral("Not Playing 3rd game");

bool isBoardNumber(int number)
{
    return number >= 1 && number <= BoardNumbers;
}

// Checks no range: a negative number would become a huge index, so callers test isBoardNumber
// first or pass a number already known to be on the board.
std::size_t index(int number)
{
    return static_cast<std::size_t>(number);
}

}  // namespace

// Destroying the window tells the help viewer to quit.
GameWindow::~GameWindow()
{
    // services_ is a reference, so its owner must keep it alive until this destructor has run.
    services_.quitHelp();
}

void GameWindow::onWindowCreated()
{
    game_ = GameState();
    setUsable(playGame3Box, game_.canChangePlayGame3());
    // The GameState starts with both options on, as the boxes do.
    game_.setSoundOn(soundBox->isChecked());
    game_.setPlayGame3(playGame3Box->isChecked());
    describeAvailability();
    updateStatus();
}

QWidget* GameWindow::boardArea() const
{
    return board;
}

void GameWindow::setCellState(int number, CellState state)
{
    if (!isBoardNumber(number))
        return;
    // State and look change together here, so the stored state tells what the cell shows.
    cellStates_[index(number)] = state;
    applyCellLook(number);
}

void GameWindow::applyCellLook(int number)
{
    struct Look {
        const char* caption;  // nullptr: the number itself
        QColor text;
        QColor background;
    };
    const auto lookOf = [](CellState state) -> Look {
        switch (state) {
        case CellState::Fresh: return {nullptr, Black, White};
        case CellState::PickedA: return {"A", Red, White};
        case CellState::PickedB: return {"B", Red, White};
        case CellState::Dimmed: return {nullptr, Gray, Black};
        case CellState::Drawn: return {nullptr, Yellow, Black};
        }
        return {};
    };
    const CellState state = cellStates_[index(number)];
    const Look look = lookOf(state);
    NumberCell* cell = cells[index(number)];
    cell->setText(look.caption != nullptr ? QString::fromLatin1(look.caption)
                                          : QString::number(number));
    cell->setTextColor(look.text);
    cell->setBackgroundColor(look.background);
    // The board dimmed at Play or freed by New Game is a look of all 80 cells at once.
    const bool wholeBoard = state == CellState::Dimmed || state == CellState::Fresh;
    cell->setStateDescription(spokenState(state),
                              wholeBoard ? NumberCell::Tell::WhenReached : NumberCell::Tell::Now);
}

QString GameWindow::spokenState(CellState state)
{
    switch (state) {
    case CellState::Fresh: return QStringLiteral("not picked");
    case CellState::PickedA: return QStringLiteral("picked on card A");
    case CellState::PickedB: return QStringLiteral("picked on card B");
    case CellState::Dimmed: return QStringLiteral("not drawn");
    case CellState::Drawn: return QStringLiteral("drawn");
    }
    return {};
}

int GameWindow::cardHit(int number) const
{
    for (const int game : {1, 2}) {
        const Card& card = game_.card(game);
        for (int k = 1; k <= card.count; ++k)
            if (card.slot(k) == number)
                return game;
    }
    return DrawCommentary::Miss;
}

QString GameWindow::spokenDrawEnd(const DrawResult& result) const
{
    // The window's results in words for the ear, as short as they can be said: the hits of
    // each game in play, the win and the stake. Commas only: a full stop is a longer pause.
    QStringList hits;
    for (const int game : {1, 2, 3})
        if (game_.gameInPlay(game))
            hits.append(QString::number(result.hitsOf(game)));
    QString text;
    if (!hits.isEmpty()) {
        text = QStringLiteral("Hits ") + hits.join(QLatin1Char(' ')) + QStringLiteral(", won ")
            + QString::number(result.totalWin) + QStringLiteral(", stake ");
    } else {
        text = QStringLiteral("Stake ");
    }
    return text + QString::number(game_.stake()) + QLatin1Char('.');
}

QString GameWindow::spokenStatus() const
{
    QString text = QStringLiteral("Stake ") + QString::number(game_.stake()) + QLatin1String(". ");
    const int c1 = game_.card(1).count;
    const int c2 = game_.card(2).count;
    if (c1 == 0)
        return text + QStringLiteral("No numbers picked.");
    text += QStringLiteral("Playing ") + QString::number(c1) + QStringLiteral(" on card A");
    if (c2 > 0) {
        text += QStringLiteral(", ") + QString::number(c2) + QStringLiteral(" on card B");
        if (game_.playGame3())
            text += QStringLiteral(", ") + QString::number(game_.card(3).count)
                + QStringLiteral(" on game 3");
    }
    return text + QLatin1Char('.');
}

void GameWindow::updateStatus()
{
    announcer->setStatus(spokenStatus());
}

void GameWindow::announce(const QString& text)
{
    announcer->announce(text);
}

void GameWindow::onCellClicked(int number)
{
    const PickOutcome outcome = game_.pickNumber(number);
    switch (outcome.kind) {
    case PickOutcome::Kind::Ignored: return;
    case PickOutcome::Kind::LimitReached:
        services_.showMessage(QStringLiteral("You Have the MAXIMUM 15 numbers selected!"));
        return;
    case PickOutcome::Kind::AlreadySelected:
        services_.systemBeep();
        services_.showMessage(QStringLiteral("Number Already Selected"));
        return;
    case PickOutcome::Kind::Added: break;
    }

    const bool game1 = outcome.game == 1;
    setCellState(number, game1 ? CellState::PickedA : CellState::PickedB);
    announce(QString::number(number) + QStringLiteral(", ")
             + spokenState(cellStates_[index(number)]));
    OpaqueLabel* list = game1 ? game1CardList : game2CardList;
    list->setText(list->text() + QStringLiteral("  ") + QString::number(number));

    const int c1 = game_.card(1).count;
    const int c2 = game_.card(2).count;
    const int c3 = game_.card(3).count;
    QString playing = QStringLiteral("Playing 1/") + QString::number(c1);
    if (c2 > 0) {
        playing += QStringLiteral("  1/") + QString::number(c2);
        if (game_.playGame3())
            playing += QStringLiteral("  1/") + QString::number(c3);
    }
    playingLine->setText(playing);
    if (!game_.playGame3())
        game3HitLine->setText(NotPlaying3);
    setUsable(playGame3Box, game_.canChangePlayGame3());
    setUsable(selectGame2Button, game_.canSelectGame2());
    describeAvailability();
    updateStatus();
}

void GameWindow::showActiveGame(int game)
{
    // The enabled state only marks which card takes the picks; these are labels and take no input.
    game1CardList->setEnabled(game == 1);
    game2CardList->setEnabled(game == 2);
}

void GameWindow::showStake(std::int32_t stake)
{
    stakeLine->setText(QStringLiteral("  STAKE $") + QString::number(stake));
    updateStatus();
}

// Called after chargeDraw, so the stake shown is the one left after the charge. If game 1 is not
// in play, the stake and charge lines keep their text.
void GameWindow::showDrawStart(int bet)
{
    game1CardList->setEnabled(true);
    game2CardList->setEnabled(true);
    wonLabel->setVisible(false);
    wonAmount->setVisible(false);
    wonAmount->setText(QStringLiteral("0"));
    if (game_.gameInPlay(1)) {
        showStake(game_.stake());
        chargeLine->setText(QStringLiteral("Deduct $") + QString::number(bet)
                            + QStringLiteral(" for EACH game"));
    }
    game1HitLine->setText(QString());
    game2HitLine->setText(QString());
    game3HitLine->setText(QString());
    board->setCaption(LockedCaption);
    board->setCaptionColor(Red);
    board->setBackgroundColor(Gray);
    // Covers picked cells too, so their letters disappear. It must come before the reveal, since
    // it would wipe out numbers already marked as drawn.
    for (int n = 1; n <= BoardNumbers; ++n)
        setCellState(n, CellState::Dimmed);
}

void GameWindow::markDrawn(int number)
{
    setCellState(number, CellState::Drawn);
}

void GameWindow::showDrawEnd(const DrawResult& result)
{
    const auto hitLine = [&result](int game) {
        return QStringLiteral("Game ") + QString::number(game) + QStringLiteral(" Hit:  ")
            + QString::number(result.hitsOf(game)) + QStringLiteral(" Out of ")
            + QString::number(result.picksOf(game));
    };
    if (game_.gameInPlay(1))
        game1HitLine->setText(hitLine(1));
    if (game_.gameInPlay(2))
        game2HitLine->setText(hitLine(2));
    // With game 3 on but card 2 empty neither branch applies, and the line stays blank as
    // showDrawStart left it.
    if (!game_.playGame3())
        game3HitLine->setText(NotPlaying3);
    else if (game_.card(2).count > 0)
        game3HitLine->setText(hitLine(3));
    // The amount is set even when nothing was won, so a losing draw with game 1 in play shows 0.
    wonAmount->setText(QString::number(result.totalWin));
    if (game_.gameInPlay(1)) {
        showStake(game_.stake());
        wonLabel->setVisible(true);
        wonAmount->setVisible(true);
    }
}

void GameWindow::showNewGame()
{
    showActiveGame(1);
    playingLine->setText(QString());
    chargeLine->setText(QString());
    game1HitLine->setText(QString());
    game2HitLine->setText(QString());
    game3HitLine->setText(QString());
    wonAmount->setText(QStringLiteral("0"));
    wonLabel->setVisible(false);
    wonAmount->setVisible(false);
    game1CardList->setText(ChosenAfterNewGame);
    game2CardList->setText(ChosenAfterNewGame);
    board->setCaption(QLatin1String(BoardCaption));
    board->setCaptionColor(Maroon);
    board->setBackgroundColor(White);
    for (int n = 1; n <= BoardNumbers; ++n)
        setCellState(n, CellState::Fresh);
    updateStatus();
}

void GameWindow::onPlayClicked()
{
    // Play is disabled for the whole draw; this also keeps a direct call from nesting a draw.
    if (drawRunning_)
        return;
    drawRunning_ = true;

    disable(betBox);
    disable(resetButton);
    disable(playButton);
    disable(newGameButton);
    disable(selectGame1Button);
    disable(selectGame2Button);

    const int bet = betBox->clampedValue();
    game_.chargeDraw(bet);
    game_.lockBoard();
    describeAvailability();
    showDrawStart(bet);
    deck_.shuffle(services_.clockSeed());
    commentary_.drawStarted();
    // A key pressed in the draw makes a screen reader stop talking; the commentary hears of
    // each key to tell again what it cut.
    QCoreApplication::instance()->installEventFilter(this);

    const DrawDeck::Drawn drawn = deck_.drawnNumbers();
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const int number = drawn[k];
        const int firstPause = game_.revealDelayMs();
        services_.pause(firstPause);
        commentary_.timePassed(firstPause);
        services_.processMessages();
        markDrawn(number);
        // Read again: the slider may have moved in the messages just processed.
        const int secondPause = game_.revealDelayMs();
        services_.pause(secondPause);
        commentary_.timePassed(secondPause);
        services_.processMessages();
        // Told once it shows on the board.
        commentary_.numberShown(number, cardHit(number), k + 1 == drawn.size());
        if (game_.soundOn())
            services_.systemBeep();
    }
    QCoreApplication::instance()->removeEventFilter(this);

    const DrawResult result = game_.settleDraw(drawn, bet);
    showDrawEnd(result);
    // Told as the results are set, so the win sound plays while they are being said.
    commentary_.drawEnded(spokenDrawEnd(result));
    if (result.totalWin > 0) {
        services_.pause(WinSoundPauseMs);
        commentary_.timePassed(WinSoundPauseMs);
        services_.playWinSound();
    }

    playButton->setEnabled(true);
    newGameButton->setEnabled(true);
    playButton->setFocus();
    resetButton->setEnabled(true);
    betBox->setEnabled(true);

    if (ending_) {
        // A game closed in the middle of a draw ends once its result has been told, but waits
        // for that only so long: a screen reader's estimate must never hold the program open.
        const std::int64_t left = commentary_.speechLeftMs();
        if (left > 0)
            services_.pause(static_cast<int>(std::min<std::int64_t>(left, MaxEndingWaitMs)));
    }
    drawRunning_ = false;
    if (ending_)
        finishEnding();
}

void GameWindow::onNewGameClicked()
{
    if (drawRunning_)
        return;
    betBox->setEnabled(true);
    // The cards are about to be emptied, which frees the box; it is given back first.
    playGame3Box->setEnabled(true);
    resetButton->setEnabled(true);
    game_.newGame();
    playButton->setEnabled(true);
    selectGame1Button->setEnabled(true);
    setUsable(selectGame2Button, game_.canSelectGame2());
    showNewGame();
    describeAvailability();
    announce(QStringLiteral("New Game. Both cards empty, picks go on card A."));
}

void GameWindow::onResetClicked()
{
    if (drawRunning_)
        return;
    services_.systemBeep();
    game_.resetStake();
    showStake(game_.stake());
    announce(QStringLiteral("Stake ") + QString::number(game_.stake()) + QLatin1Char('.'));
}

void GameWindow::onSelectGame1Clicked()
{
    if (drawRunning_)
        return;
    services_.systemBeep();
    game_.selectGame(1);
    showActiveGame(1);
    announce(QStringLiteral("Game 1. Picks go on card A."));
}

void GameWindow::onSelectGame2Clicked()
{
    if (drawRunning_)
        return;
    services_.systemBeep();
    if (!game_.selectGame(2)) {
        services_.showMessage(
            QStringLiteral("You must have at least one number selected in game 1"));
        return;
    }
    showActiveGame(2);
    announce(QStringLiteral("Game 2. Picks go on card B."));
}

void GameWindow::onExitClicked()
{
    // Exit stays enabled during a draw; going through close() gives it the same postponement as
    // the title bar's close button.
    close();
}

void GameWindow::onSpeedChanged(int position)
{
    game_.setRevealDelayMs(position);
    const bool sound = position >= SoundOffBelow;
    const bool changed = soundBox->isChecked() != sound;
    soundBox->setChecked(sound);
    game_.setSoundOn(sound);
    // The box changes out of the player's sight and focus: a screen reader is told.
    if (changed)
        announce(sound ? QStringLiteral("Sound on.") : QStringLiteral("Sound off."));
}

void GameWindow::onHelpClicked()
{
    services_.showHelpFile(QLatin1String(GameHelpDocument));
}

void GameWindow::onPayoutClicked()
{
    services_.showHelpFile(QLatin1String(PayScheduleDocument));
}

void GameWindow::onHelpKeyPressed()
{
    // A menu is in use when it was entered from the keyboard (the bar then holds the focus) or
    // its item is held down with the mouse; an item merely lit by the passing pointer is not.
    const bool menuInUse =
        mainMenu->hasFocus() || QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (mainMenu->activeAction() != nullptr && menuInUse)
        services_.showHelpContext(0);
}

bool GameWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Installed only while a draw runs.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        commentary_.keyPressed();
    return QMainWindow::eventFilter(watched, event);
}

void GameWindow::closeEvent(QCloseEvent* event)
{
    // Such a request arrives from processMessages, with onPlayClicked still running beneath it;
    // that call sees ending_ when it finishes.
    if (drawRunning_) {
        // Accepted without a question, but the draw finishes first; repeats change nothing.
        ending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void GameWindow::describeAvailability()
{
    // Said when a screen reader reaches a control that cannot be used, with what frees it; set
    // only when it changes, since each setting is an event for the screen reader.
    const auto describe = [](QWidget* control, const QString& description) {
        if (control->accessibleDescription() != description)
            control->setAccessibleDescription(description);
    };
    describe(selectGame2Button,
             selectGame2Button->isEnabled() ? QString()
                 : game_.boardLocked()      ? QStringLiteral("Not available until New Game.")
                                            : QStringLiteral("Not available until a number is "
                                                                  "picked on card A."));
    describe(playGame3Box,
             playGame3Box->isEnabled()
                 ? QString()
                 : QStringLiteral("Not available once numbers are picked, until "
                                  "New Game."));
}

void GameWindow::setUsable(QWidget* control, bool usable)
{
    if (usable)
        control->setEnabled(true);
    else
        disable(control);
}

void GameWindow::disable(QWidget* control)
{
    // Qt would hand the focus of a disabled control on to the next in the tab chain, which
    // after Play is Exit: a Space meant for Play would then end the program. The focus stays
    // with the window instead, on no control, until a handler gives it out again.
    QWidget* focus = focusWidget();
    // The focus may sit on a child inside the control, so ancestors count as well. It has to be
    // cleared before the control is disabled, or Qt would already have moved it on.
    if (focus != nullptr && (focus == control || control->isAncestorOf(focus)))
        focus->clearFocus();
    control->setEnabled(false);
}

void GameWindow::finishEnding()
{
    // The window goes away at once, so nothing more reaches it, and the loop is told to end.
    close();
    // Ends the event loop even where closing the last window is not set to quit the application.
    QCoreApplication::exit(0);
}

}  // namespace zelvora
