// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include <QColor>
#include <QMainWindow>
#include <QString>

#include "game/draw_deck.h"
#include "game/game_state.h"
#include "game/pay_table.h"
#include "ui/cell_state.h"
#include "ui/window_services.h"

class QAction;
class QCheckBox;
class QMenuBar;
class QPushButton;
class QSlider;

namespace zelvora {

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
    void btnPlayClick();
    void btnClearClick();
    void btnResetClick();
    void btnPlay1Click();
    void btnPlay2Click();
    void BitBtn1Click();
    void TrackBar1Change(int position);
    void Help1Click();
    void Payout1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createBoard();
    void createBottomPanel();
    void setUpTabOrder();
    void FormCreate();
    void FormDestroy();
    void setCellState(int number, CellState state);
    void applyCellLook(int number, const QColor& freshTextColor);
    // Disables a control without passing its keyboard focus to another one.
    void disable(QWidget* control);
    void setUsable(QWidget* control, bool usable);
    void helpKeyPressed();
    void finishEnding();

    WindowServices& services_;

    // One member per control, in the order of the original design's declaration.
    Panel* Panel2 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnPlay = nullptr;
    Panel* Panel1 = nullptr;
    // Indexed by board number; slot 0 is unused.
    std::array<NumberCell*, BoardNumbers + 1> LNum{};
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    OpaqueLabel* LAHits = nullptr;
    OpaqueLabel* LPlaying = nullptr;
    BetBox* SpinEdit1 = nullptr;
    OpaqueLabel* LBet = nullptr;
    OpaqueLabel* Lwon = nullptr;
    OpaqueLabel* Lhit = nullptr;
    OpaqueLabel* LChosenA = nullptr;
    OpaqueLabel* LWinLoss = nullptr;
    Bevel* Bevel1 = nullptr;
    OpaqueLabel* Lwon2 = nullptr;
    Bevel* Bevel2 = nullptr;
    QPushButton* btnReset = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QPushButton* btnPlay1 = nullptr;
    QPushButton* btnPlay2 = nullptr;
    OpaqueLabel* LChosenB = nullptr;
    Bevel* Bevel3 = nullptr;
    QAction* Payout1 = nullptr;
    QAction* Help1 = nullptr;
    OpaqueLabel* LBHits = nullptr;
    OpaqueLabel* LCHits = nullptr;
    QSlider* TrackBar1 = nullptr;
    OpaqueLabel* Label1 = nullptr;
    QCheckBox* chkGame3 = nullptr;

    GameState game_;
    // Kept for the window's life: every shuffle refills and reseeds it.
    DrawDeck deck_;
    std::array<CellState, BoardNumbers + 1> cellStates_{};
    bool drawRunning_ = false;
    bool ending_ = false;
    bool centred_ = false;
};

}  // namespace zelvora
