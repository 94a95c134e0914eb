// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QMainWindow>
#include <QString>

#include "game/draw_deck.h"
#include "game/game_state.h"
#include "game/pay_table.h"
#include "ui/cell_state.h"
#include "ui/draw_commentary.h"
#include "ui/window_services.h"

class QAction;
class QCheckBox;
class QMenuBar;
class QPushButton;
class QSlider;

namespace zelvora {

class Announcer;
class Bevel;
class BetBox;
class NumberCell;
class OpaqueLabel;
class Panel;

// The game's one window. Handlers turn input into calls on the GameState and then set the
// looks of the controls; everything the platform does (sound, help, pacing, message boxes,
// the clock) goes through WindowServices so tests can drive a whole draw deterministically.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The client area below the menu bar.
    static constexpr int ClientWidth = 573;
    static constexpr int ClientHeight = 375;
    // The pause between the end of a winning draw's reveal and its win sound.
    static constexpr int WinSoundPauseMs = 200;
    // Below this slider position the reveal is too fast for a beep per number.
    static constexpr int SoundOffBelow = 300;

    explicit TForm1(WindowServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    const GameState& game() const { return game_; }
    // Fresh for any number outside 1..80.
    CellState cellState(int number) const;
    bool drawRunning() const { return drawRunning_; }
    // The 80 numbers' panel, which nothing else should hide.
    QWidget* boardArea() const;
    // A close request arrived during a draw; the program ends once that draw is over.
    bool ending() const { return ending_; }

    // The board presentation, also used by the commands.
    void showActiveGame(int game);
    void showStake(std::int32_t stake);
    void showDrawStart(int bet);
    void markDrawn(int number);
    void showDrawEnd(const DrawResult& result);
    void showNewGame();

public slots:
    void cellClick(int number);
    void onPlayClicked();
    void onNewGameClicked();
    void onResetClicked();
    void onSelectGame1Clicked();
    void onSelectGame2Clicked();
    void onExitClicked();
    void onSpeedChanged(int position);
    void onHelpClicked();
    void onPayoutClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr char BoardCaption[] = "Select KENO Numbers";

    // Construction (t_form1_layout.cpp).
    void createControls();
    void createBottomPanel();
    void createCells();
    std::vector<QWidget*> tabOrder() const;
    void setUpTabOrder();
    void connectControls();

    void onWindowCreated();
    // A cell's state in the words a screen reader says after the cell's number.
    static QString spokenState(CellState state);
    // What a screen reader is told of a drawn number as it shows, and of a finished draw.
    QString spokenDrawn(int number) const;
    QString spokenDrawEnd() const;
    void announce(const QString& text);
    void setCellState(int number, CellState state);
    void applyCellLook(int number);
    // Disables a control without passing its keyboard focus to another one.
    void disable(QWidget* control);
    void setUsable(QWidget* control, bool usable);
    void onHelpKeyPressed();
    void finishEnding();

    WindowServices& services_;

    // One member per control, in the order of the original design's declaration.
    Panel* bottomPanel = nullptr;
    QPushButton* newGameButton = nullptr;
    QPushButton* playButton = nullptr;
    Panel* board = nullptr;
    // Indexed by board number; slot 0 is unused.
    std::array<NumberCell*, BoardNumbers + 1> cells{};
    QPushButton* exitButton = nullptr;
    QCheckBox* soundBox = nullptr;
    OpaqueLabel* game1HitLine = nullptr;
    OpaqueLabel* playingLine = nullptr;
    BetBox* betBox = nullptr;
    OpaqueLabel* betCaption = nullptr;
    OpaqueLabel* wonAmount = nullptr;
    OpaqueLabel* chargeLine = nullptr;
    OpaqueLabel* game1CardList = nullptr;
    OpaqueLabel* stakeLine = nullptr;
    Bevel* stakeFrame = nullptr;
    OpaqueLabel* wonLabel = nullptr;
    Bevel* game1CardFrame = nullptr;
    QPushButton* resetButton = nullptr;
    QMenuBar* mainMenu = nullptr;
    QPushButton* selectGame1Button = nullptr;
    QPushButton* selectGame2Button = nullptr;
    OpaqueLabel* game2CardList = nullptr;
    Bevel* game2CardFrame = nullptr;
    QAction* payoutAction = nullptr;
    QAction* helpAction = nullptr;
    OpaqueLabel* game2HitLine = nullptr;
    OpaqueLabel* game3HitLine = nullptr;
    QSlider* speedSlider = nullptr;
    OpaqueLabel* speedCaption = nullptr;
    QCheckBox* playGame3Box = nullptr;
    // Speaks to a screen reader; shows nothing.
    Announcer* announcer = nullptr;

    GameState game_;
    // Kept for the window's life: every shuffle refills and reseeds it.
    DrawDeck deck_;
    DrawCommentary commentary_;
    std::array<CellState, BoardNumbers + 1> cellStates_{};
    bool drawRunning_ = false;
    bool ending_ = false;
    bool centred_ = false;
};

}  // namespace zelvora
