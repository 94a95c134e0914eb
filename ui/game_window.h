// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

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
class GameWindow : public QMainWindow {
    Q_OBJECT

public:
    // The client area below the menu bar.
    static constexpr int ClientWidth = 573;
    static constexpr int ClientHeight = 375;
    // The pause between the end of a winning draw's reveal and its win sound.
    static constexpr int WinSoundPauseMs = 200;
    // Below this slider position the reveal is too fast for a beep per number.
    static constexpr int SoundOffBelow = 300;
    // The longest a game closed during a draw waits, after it, for its result to be told.
    static constexpr int MaxEndingWaitMs = 10000;

    // The window plays the game it is given, which its owner keeps and may read.
    GameWindow(GameState& game, WindowServices& services, QWidget* parent = nullptr);
    ~GameWindow() override;

    // The 80 numbers' panel, which nothing else should hide.
    QWidget* boardArea() const;

public slots:
    void onCellClicked(int number);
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static constexpr char BoardCaption[] = "Select KENO Numbers";

    // The board's and the status lines' looks, set by the Play sequence and the commands.
    void showActiveGame(int game);
    void showStake(std::int32_t stake);
    void showDrawStart(int bet);
    void markDrawn(int number);
    void showDrawEnd(const DrawResult& result);
    void showNewGame();

    // Construction (game_window_layout.cpp).
    void createControls();
    void createBottomPanel();
    void createCells();
    std::vector<QWidget*> tabOrder() const;
    void setUpTabOrder();
    void connectControls();

    void onWindowCreated();
    // A cell's state in the words a screen reader says after the cell's number.
    static QString spokenState(CellState state);
    // The card a drawn number hits (1 or 2), or DrawCommentary::Miss.
    int cardHit(int number) const;
    // What a screen reader is told of a finished draw, and what its status bar says.
    QString spokenDrawEnd(const DrawResult& result) const;
    QString spokenStatus() const;
    void updateStatus();
    void describeAvailability();
    void announce(const QString& text);
    void setCellState(int number, CellState state);
    void applyCellLook(int number);
    // Disables a control without passing its keyboard focus to another one.
    void disable(QWidget* control);
    void setUsable(QWidget* control, bool usable);
    void onHelpKeyPressed();
    void finishEnding();

    GameState& game_;
    WindowServices& services_;

    // The controls, by the part of the window they are in.
    QMenuBar* mainMenu = nullptr;
    QAction* payoutAction = nullptr;
    QAction* helpAction = nullptr;

    Panel* board = nullptr;
    // Indexed by board number; slot 0 is unused.
    std::array<NumberCell*, BoardNumbers + 1> cells{};

    QPushButton* selectGame1Button = nullptr;
    OpaqueLabel* game1CardList = nullptr;
    Bevel* game1CardFrame = nullptr;
    QPushButton* selectGame2Button = nullptr;
    OpaqueLabel* game2CardList = nullptr;
    Bevel* game2CardFrame = nullptr;

    Panel* bottomPanel = nullptr;
    // The status lines.
    OpaqueLabel* playingLine = nullptr;
    OpaqueLabel* chargeLine = nullptr;
    OpaqueLabel* game1HitLine = nullptr;
    OpaqueLabel* game2HitLine = nullptr;
    OpaqueLabel* game3HitLine = nullptr;
    OpaqueLabel* stakeLine = nullptr;
    Bevel* stakeFrame = nullptr;
    OpaqueLabel* wonLabel = nullptr;
    OpaqueLabel* wonAmount = nullptr;
    // The commands.
    QPushButton* playButton = nullptr;
    QPushButton* newGameButton = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* exitButton = nullptr;
    // The options and the bet.
    QCheckBox* soundBox = nullptr;
    QCheckBox* playGame3Box = nullptr;
    QSlider* speedSlider = nullptr;
    OpaqueLabel* speedCaption = nullptr;
    BetBox* betBox = nullptr;
    OpaqueLabel* betCaption = nullptr;

    // Speaks to a screen reader; shows nothing.
    Announcer* announcer = nullptr;

    // Kept for the window's life: every shuffle refills and reseeds it.
    DrawDeck deck_;
    DrawCommentary commentary_;
    std::array<CellState, BoardNumbers + 1> cellStates_{};
    bool drawRunning_ = false;
    // A close request arrived during a draw; the program ends once that draw is over.
    bool ending_ = false;
    // Centring when first shown: the window is centred as it shows, and its frame once more as
    // soon as the window manager has put one around it (the title bar is not known before).
    enum class Centring { NotShown, AwaitingFrame, Done };
    void centreOnScreen();
    void centreOnceFramed();
    Centring centring_ = Centring::NotShown;
};

}  // namespace zelvora
