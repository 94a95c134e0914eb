// SPDX-License-Identifier: MIT
#include "ui/t_form1.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>

#include "ui/compact_check_style.h"
#include "ui/exit_icon.h"
#include "ui/help_documents.h"
#include "ui/track_bar_style.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"

namespace zelvora {

namespace {

// The named colours of the design.
const QColor Green(0, 128, 0);
const QColor Olive(128, 128, 0);
const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);
const QColor Aqua(0, 255, 255);
const QColor Maroon(128, 0, 0);
const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

const QString SansSerifFamily = QStringLiteral("MS Sans Serif");
const QString BoardCaptionFamily = QStringLiteral("Arial Black");

const QString ChosenAtStart = QStringLiteral("Chosen Numbers:");
const QString ChosenAfterNewGame = QStringLiteral("Chosen Numbers: ");
const QString BoardCaption = QStringLiteral("Select KENO Numbers");
const QString LockedCaption = QStringLiteral("K E N O");
const QString NotPlaying3 = QStringLiteral("Not Playing 3rd game");

// fontconfig picks the nearest face; the pixel size is what keeps the layout intact.
QFont pixelFont(const QString& family, int pixels, QFont::Weight weight)
{
    QFont font(family);
    if (family == SansSerifFamily) {
        // Without the named face, prefer a face of about its width over the wide default sans,
        // so every caption fits its fixed-size control.
        font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    }
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    return font;
}

QFont sansFont(int pixels, bool bold)
{
    return pixelFont(SansSerifFamily, pixels, bold ? QFont::Bold : QFont::Normal);
}

// The system's colour for text in windows.
QColor windowTextColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

// Children of a panel are placed relative to its client area, inside the border.
void place(QWidget* widget, int left, int top, int width, int height)
{
    QPoint origin(0, 0);
    if (const auto* panel = dynamic_cast<const Panel*>(widget->parentWidget())) {
        origin = panel->clientOrigin();
    }
    widget->setGeometry(origin.x() + left, origin.y() + top, width, height);
}

struct LabelLook {
    QString text;
    QFont font;
    QColor textColor;
    QColor background;
    Qt::Alignment alignment;
    bool wordWrap = false;
};

OpaqueLabel* makeLabel(QWidget* parent, const char* name, QRect rect, const LabelLook& look)
{
    auto* label = new OpaqueLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    place(label, rect.x(), rect.y(), rect.width(), rect.height());
    label->setFont(look.font);
    label->setTextColor(look.textColor);
    label->setBackgroundColor(look.background);
    label->setAlignment(look.alignment);
    label->setWordWrap(look.wordWrap);
    label->setText(look.text);
    return label;
}

Bevel* makeBevel(QWidget* parent, const char* name, QRect rect, Bevel::Shape shape,
                 Bevel::Style style)
{
    auto* bevel = new Bevel(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    place(bevel, rect.x(), rect.y(), rect.width(), rect.height());
    bevel->setShape(shape);
    bevel->setStyle(style);
    return bevel;
}

QPushButton* makeButton(QWidget* parent, const char* name, QRect rect, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    place(button, rect.x(), rect.y(), rect.width(), rect.height());
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, QRect rect, const QString& text,
                        const QColor& background, QStyle* style)
{
    auto* box = new QCheckBox(text, parent);
    box->setStyle(style);
    box->setObjectName(QString::fromLatin1(name));
    place(box, rect.x(), rect.y(), rect.width(), rect.height());
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, background);
    // The style's pale disabled text all but vanishes on silver; grey text stays readable.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Gray);
    palette.setColor(QPalette::Disabled, QPalette::Text, Gray);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Gray);
    box->setPalette(palette);
    // Buttons fill with the button colour by default; the box shows its own background instead.
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
    box->setChecked(true);
    return box;
}

// The ten cells whose names were written with a lower-case n.
bool hasLowerCaseName(int number)
{
    static constexpr std::array<int, 10> Numbers{1, 27, 35, 36, 38, 43, 48, 51, 62, 69};
    return std::find(Numbers.begin(), Numbers.end(), number) != Numbers.end();
}

bool isBoardNumber(int number)
{
    return number >= 1 && number <= BoardNumbers;
}

std::size_t index(int number)
{
    return static_cast<std::size_t>(number);
}

}  // namespace

TForm1::TForm1(WindowServices& services, QWidget* parent) : QMainWindow(parent), services_(services)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvora"));
    // Fixed border: system menu, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(sansFont(11, false));

    createControls();
    setUpTabOrder();

    // The window is exactly as large as the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // F1 opens help only on a highlighted menu-bar item; everywhere else it does nothing.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, &TForm1::onHelpKeyPressed);

    onWindowCreated();
    newGameButton->setFocus();
}

TForm1::~TForm1()
{
    onWindowDestroyed();
}

void TForm1::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1Client"));
    client->setFixedSize(ClientWidth, ClientHeight);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Green);
    // The window's fixed colours go with the standard scheme's 3D colours, not with those of the
    // desktop's theme: the bevels and the embossed greyed text must stand out on them.
    palette.setColor(QPalette::Light, White);
    palette.setColor(QPalette::Midlight, Silver);
    palette.setColor(QPalette::Dark, Gray);
    palette.setColor(QPalette::Shadow, Black);
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    const QFont regular11 = sansFont(11, false);

    // Creation order decides the stacking: a later control lies above an earlier one.
    game1CardList = makeLabel(client, "LChosenA", {24, 56, 89, 101},
                              {ChosenAtStart, regular11, Yellow, Green, Qt::AlignLeft, true});
    game1CardFrame =
        makeBevel(client, "Bevel2", {16, 48, 105, 113}, Bevel::Shape::Box, Bevel::Style::Raised);
    game2CardList = makeLabel(client, "LChosenB", {448, 56, 97, 105},
                              {ChosenAtStart, regular11, Yellow, Green, Qt::AlignLeft, true});
    game2CardList->setEnabled(false);
    game2CardFrame =
        makeBevel(client, "Bevel3", {440, 48, 105, 113}, Bevel::Shape::Box, Bevel::Style::Raised);

    bottomPanel = new Panel(client);
    bottomPanel->setObjectName(QStringLiteral("Panel2"));
    bottomPanel->setGeometry(0, 258, 573, 117);
    bottomPanel->setBackgroundColor(Silver);
    bottomPanel->setBevelOuter(Panel::BevelCut::Raised);
    bottomPanel->setBevelInner(Panel::BevelCut::Raised);
    bottomPanel->setBevelWidth(1);
    bottomPanel->setBorderSingle(true);
    createBottomPanel();

    board = new Panel(client);
    board->setObjectName(QStringLiteral("Panel1"));
    board->setGeometry(136, 0, 289, 257);
    board->setBackgroundColor(Olive);
    board->setBevelOuter(Panel::BevelCut::None);
    board->setBevelInner(Panel::BevelCut::Raised);
    board->setBevelWidth(4);
    board->setBorderSingle(true);
    board->setFont(pixelFont(BoardCaptionFamily, 16, QFont::Black));
    board->setCaptionColor(Maroon);
    board->setCaption(BoardCaption);
    createBoard();

    selectGame1Button =
        makeButton(client, "btnPlay1", {16, 16, 105, 25}, QStringLiteral("Game &1"));
    selectGame2Button =
        makeButton(client, "btnPlay2", {440, 16, 105, 25}, QStringLiteral("Game &2"));
    selectGame2Button->setEnabled(false);

    mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    payoutAction = mainMenu->addAction(QStringLiteral("Payou&t"));
    payoutAction->setObjectName(QStringLiteral("Payout1"));
    helpAction = mainMenu->addAction(QStringLiteral("&Help"));
    helpAction->setObjectName(QStringLiteral("Help1"));

    connect(playButton, &QPushButton::clicked, this, &TForm1::onPlayClicked);
    connect(newGameButton, &QPushButton::clicked, this, &TForm1::onNewGameClicked);
    connect(resetButton, &QPushButton::clicked, this, &TForm1::onResetClicked);
    connect(selectGame1Button, &QPushButton::clicked, this, &TForm1::onSelectGame1Clicked);
    connect(selectGame2Button, &QPushButton::clicked, this, &TForm1::onSelectGame2Clicked);
    connect(exitButton, &QPushButton::clicked, this, &TForm1::onExitClicked);
    connect(speedSlider, &QSlider::valueChanged, this, &TForm1::onSpeedChanged);
    connect(payoutAction, &QAction::triggered, this, &TForm1::onPayoutClicked);
    connect(helpAction, &QAction::triggered, this, &TForm1::onHelpClicked);
    // The two boxes have no handlers; the GameState follows their ticks.
    connect(soundBox, &QCheckBox::toggled, this, [this](bool on) { game_.setSoundOn(on); });
    connect(playGame3Box, &QCheckBox::toggled, this, [this](bool on) { game_.setPlayGame3(on); });
}

void TForm1::createBottomPanel()
{
    QWidget* p = bottomPanel;
    const QFont regular11 = sansFont(11, false);
    const QFont bold11 = sansFont(11, true);
    const QFont bold16 = sansFont(16, true);
    const QColor text = windowTextColor();

    game1HitLine = makeLabel(p, "LAHits", {8, 40, 153, 13},
                             {QString(), regular11, Black, Silver, Qt::AlignHCenter});
    playingLine = makeLabel(p, "LPlaying", {8, 8, 161, 13},
                            {QString(), bold11, Maroon, Silver, Qt::AlignLeft});
    betCaption =
        makeLabel(p, "LBet", {488, 8, 33, 17},
                  {QStringLiteral("Bet $"), sansFont(13, false), Black, Silver, Qt::AlignRight});
    wonAmount = makeLabel(p, "Lwon", {64, 88, 113, 17},
                          {QString(), bold16, Maroon, Silver, Qt::AlignHCenter | Qt::AlignVCenter});
    wonAmount->setVisible(false);
    chargeLine =
        makeLabel(p, "Lhit", {8, 24, 161, 13}, {QString(), bold11, Maroon, Silver, Qt::AlignLeft});
    stakeLine = makeLabel(p, "LWinLoss", {177, 72, 136, 33},
                          {QStringLiteral("  STAKE: $ 1000"), bold11, Red, Aqua,
                           Qt::AlignHCenter | Qt::AlignVCenter});
    stakeFrame =
        makeBevel(p, "Bevel1", {176, 72, 137, 33}, Bevel::Shape::Frame, Bevel::Style::Lowered);
    wonLabel = makeLabel(
        p, "Lwon2", {8, 88, 57, 17},
        {QStringLiteral("WON $"), bold16, Maroon, Silver, Qt::AlignRight | Qt::AlignVCenter});
    wonLabel->setVisible(false);
    game2HitLine = makeLabel(p, "LBHits", {8, 56, 153, 13},
                             {QString(), regular11, text, Silver, Qt::AlignHCenter});
    game3HitLine = makeLabel(p, "LCHits", {8, 72, 153, 13},
                             {QString(), regular11, text, Silver, Qt::AlignHCenter});
    // "Fast" over the slider's left end, "Slow" over its right end.
    speedCaption = makeLabel(
        p, "Label1", {368, 64, 89, 13},
        {QStringLiteral("Fast              Slow"), regular11, text, Silver, Qt::AlignHCenter});

    newGameButton = makeButton(p, "btnClear", {176, 40, 177, 33}, QStringLiteral("&New Game"));
    playButton = makeButton(p, "btnPlay", {176, 8, 177, 33}, QStringLiteral("&Play"));
    exitButton = makeButton(p, "BitBtn1", {488, 72, 65, 33}, QStringLiteral("E&xit"));
    exitButton->setIcon(QIcon(exitPixmap()));
    exitButton->setIconSize(QSize(ExitIconSize, ExitIconSize));
    // Owned by the window, so it outlives both check boxes.
    auto* checkStyle = new CompactCheckStyle;
    checkStyle->setParent(this);
    soundBox = makeCheckBox(p, "CheckBox1", {376, 40, 57, 17}, QStringLiteral("Sound "), Silver,
                            checkStyle);

    betBox = new BetBox(p);
    betBox->setObjectName(QStringLiteral("SpinEdit1"));
    place(betBox, 488, 24, 65, 34);
    betBox->setFont(sansFont(19, true));
    betBox->setTextColor(Navy);
    betBox->setBackgroundColor(Aqua);
    betBox->setValue(1);

    resetButton = makeButton(p, "btnReset", {312, 72, 41, 33}, QStringLiteral("&Reset"));

    speedSlider = new QSlider(Qt::Horizontal, p);
    auto* trackStyle = new TrackBarStyle;
    trackStyle->setParent(this);
    speedSlider->setStyle(trackStyle);
    speedSlider->setObjectName(QStringLiteral("TrackBar1"));
    place(speedSlider, 360, 80, 105, 28);
    speedSlider->setRange(1, 1000);
    speedSlider->setValue(500);
    speedSlider->setTickPosition(QSlider::NoTicks);
    speedSlider->setCursor(Qt::PointingHandCursor);
    speedSlider->setToolTip(QStringLiteral("Sound will turn off to speed game"));

    playGame3Box = makeCheckBox(p, "chkGame3", {376, 16, 81, 17}, QStringLiteral("Play Game 3"),
                                Silver, soundBox->style());
}

void TForm1::createBoard()
{
    const QFont cellFont = sansFont(16, true);
    for (int n = 1; n <= BoardNumbers; ++n) {
        const int row = (n - 1) / 10;
        const int column = (n - 1) % 10;
        const int left = 24 + 24 * column;
        // The 40 extra pixels between the two blocks leave the band for the board's caption.
        const int top = row < 4 ? 8 + 24 * row : 48 + 24 * row;
        auto* cell = new NumberCell(n, board);
        cell->setObjectName((hasLowerCaseName(n) ? QStringLiteral("Lnum") : QStringLiteral("LNum"))
                            + QString::number(n));
        place(cell, left, top, 25, 25);
        cell->setFont(cellFont);
        cell->setFocusPolicy(Qt::NoFocus);
        connect(cell, &NumberCell::clicked, this, &TForm1::cellClick);
        cells[index(n)] = cell;
    }
}

void TForm1::setUpTabOrder()
{
    const std::array<QWidget*, 10> order{
        newGameButton, playButton,  exitButton,   soundBox,          betBox,
        resetButton,   speedSlider, playGame3Box, selectGame1Button, selectGame2Button};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void TForm1::onWindowCreated()
{
    game_ = GameState();
    setUsable(playGame3Box, game_.canChangePlayGame3());
    // The GameState starts with both options on, as the boxes do.
    game_.setSoundOn(soundBox->isChecked());
    game_.setPlayGame3(playGame3Box->isChecked());
    const QColor startText = windowTextColor();
    for (int n = 1; n <= BoardNumbers; ++n) {
        cellStates_[index(n)] = CellState::Fresh;
        applyCellLook(n, startText);
    }
}

void TForm1::onWindowDestroyed()
{
    services_.quitHelp();
}

CellState TForm1::cellState(int number) const
{
    return isBoardNumber(number) ? cellStates_[index(number)] : CellState::Fresh;
}

void TForm1::setCellState(int number, CellState state)
{
    if (!isBoardNumber(number)) {
        return;
    }
    cellStates_[index(number)] = state;
    applyCellLook(number, Black);
}

void TForm1::applyCellLook(int number, const QColor& freshTextColor)
{
    NumberCell* cell = cells[index(number)];
    const QString digits = QString::number(number);
    switch (cellStates_[index(number)]) {
    case CellState::Fresh:
        cell->setText(digits);
        cell->setTextColor(freshTextColor);
        cell->setBackgroundColor(White);
        break;
    case CellState::PickedA:
        cell->setText(QStringLiteral("A"));
        cell->setTextColor(Red);
        cell->setBackgroundColor(White);
        break;
    case CellState::PickedB:
        cell->setText(QStringLiteral("B"));
        cell->setTextColor(Red);
        cell->setBackgroundColor(White);
        break;
    case CellState::Dimmed:
        cell->setText(digits);
        cell->setTextColor(Gray);
        cell->setBackgroundColor(Black);
        break;
    case CellState::Drawn:
        cell->setText(digits);
        cell->setTextColor(Yellow);
        cell->setBackgroundColor(Black);
        break;
    }
}

void TForm1::cellClick(int number)
{
    if (!isBoardNumber(number)) {
        return;
    }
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
    OpaqueLabel* list = game1 ? game1CardList : game2CardList;
    list->setText(list->text() + QStringLiteral("  ") + QString::number(number));

    const int c1 = game_.card(1).count;
    const int c2 = game_.card(2).count;
    const int c3 = game_.card(3).count;
    QString playing = QStringLiteral("Playing 1/") + QString::number(c1);
    if (c2 > 0) {
        playing += QStringLiteral("  1/") + QString::number(c2);
        if (game_.playGame3()) {
            playing += QStringLiteral("  1/") + QString::number(c3);
        }
    }
    playingLine->setText(playing);
    if (!game_.playGame3()) {
        game3HitLine->setText(NotPlaying3);
    }
    setUsable(playGame3Box, game_.canChangePlayGame3());
    setUsable(selectGame2Button, game_.canSelectGame2());
}

void TForm1::showActiveGame(int game)
{
    game1CardList->setEnabled(game == 1);
    game2CardList->setEnabled(game == 2);
}

void TForm1::showStake(std::int32_t stake)
{
    stakeLine->setText(QStringLiteral("  STAKE $") + QString::number(stake));
}

void TForm1::showDrawStart(int bet)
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
    for (int n = 1; n <= BoardNumbers; ++n) {
        setCellState(n, CellState::Dimmed);
    }
}

void TForm1::markDrawn(int number)
{
    setCellState(number, CellState::Drawn);
}

void TForm1::showDrawEnd(const DrawResult& result)
{
    const auto hitLine = [&result](int game) {
        return QStringLiteral("Game ") + QString::number(game) + QStringLiteral(" Hit:  ")
            + QString::number(result.hitsOf(game)) + QStringLiteral(" Out of ")
            + QString::number(result.picksOf(game));
    };
    if (game_.gameInPlay(1)) {
        game1HitLine->setText(hitLine(1));
    }
    if (game_.gameInPlay(2)) {
        game2HitLine->setText(hitLine(2));
    }
    if (!game_.playGame3()) {
        game3HitLine->setText(NotPlaying3);
    } else if (game_.card(2).count > 0) {
        game3HitLine->setText(hitLine(3));
    }
    wonAmount->setText(QString::number(result.totalWin));
    if (game_.gameInPlay(1)) {
        showStake(game_.stake());
        wonLabel->setVisible(true);
        wonAmount->setVisible(true);
    }
}

void TForm1::showNewGame()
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
    board->setCaption(BoardCaption);
    board->setCaptionColor(Maroon);
    board->setBackgroundColor(White);
    for (int n = 1; n <= BoardNumbers; ++n) {
        setCellState(n, CellState::Fresh);
    }
}

void TForm1::onPlayClicked()
{
    // Play is disabled for the whole draw; this also keeps a direct call from nesting a draw.
    if (drawRunning_) {
        return;
    }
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
    showDrawStart(bet);
    deck_.shuffle(services_.clockSeed());

    const DrawDeck::Drawn drawn = deck_.drawnNumbers();
    for (const int number : drawn) {
        services_.pause(game_.revealDelayMs());
        services_.processMessages();
        markDrawn(number);
        services_.pause(game_.revealDelayMs());
        services_.processMessages();
        if (game_.soundOn()) {
            services_.systemBeep();
        }
    }

    const DrawResult result = game_.settleDraw(drawn, bet);
    showDrawEnd(result);
    if (result.totalWin > 0) {
        services_.pause(WinSoundPauseMs);
        services_.playWinSound();
    }

    playButton->setEnabled(true);
    newGameButton->setEnabled(true);
    playButton->setFocus();
    resetButton->setEnabled(true);
    betBox->setEnabled(true);

    drawRunning_ = false;
    if (ending_) {
        finishEnding();
    }
}

void TForm1::setUsable(QWidget* control, bool usable)
{
    if (usable) {
        control->setEnabled(true);
    } else {
        disable(control);
    }
}

void TForm1::disable(QWidget* control)
{
    // Qt would hand the focus of a disabled control on to the next in the tab chain, which
    // after Play is Exit: a Space meant for Play would then end the program. The focus stays
    // with the window instead, on no control, until a handler gives it out again.
    QWidget* focus = focusWidget();
    if (focus != nullptr && (focus == control || control->isAncestorOf(focus))) {
        focus->clearFocus();
    }
    control->setEnabled(false);
}

void TForm1::finishEnding()
{
    // The window goes away at once, so nothing more reaches it, and the loop is told to end.
    close();
    QCoreApplication::exit(0);
}

void TForm1::onNewGameClicked()
{
    if (drawRunning_) {
        return;
    }
    betBox->setEnabled(true);
    // The cards are about to be emptied, which frees the box; it is given back first.
    playGame3Box->setEnabled(true);
    resetButton->setEnabled(true);
    game_.newGame();
    playButton->setEnabled(true);
    selectGame1Button->setEnabled(true);
    setUsable(selectGame2Button, game_.canSelectGame2());
    showNewGame();
}

void TForm1::onResetClicked()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    game_.resetStake();
    showStake(game_.stake());
}

void TForm1::onSelectGame1Clicked()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    game_.selectGame(1);
    showActiveGame(1);
}

void TForm1::onSelectGame2Clicked()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    if (!game_.selectGame(2)) {
        services_.showMessage(
            QStringLiteral("You must have at least one number selected in game 1"));
        return;
    }
    showActiveGame(2);
}

void TForm1::onExitClicked()
{
    close();
}

void TForm1::onSpeedChanged(int position)
{
    game_.setRevealDelayMs(position);
    const bool sound = position >= SoundOffBelow;
    soundBox->setChecked(sound);
    game_.setSoundOn(sound);
}

void TForm1::onHelpClicked()
{
    services_.showHelpFile(QLatin1String(GameHelpDocument));
}

void TForm1::onPayoutClicked()
{
    services_.showHelpFile(QLatin1String(PayScheduleDocument));
}

void TForm1::onHelpKeyPressed()
{
    // A menu is in use when it was entered from the keyboard (the bar then holds the focus) or
    // its item is held down with the mouse; an item merely lit by the passing pointer is not.
    const bool menuInUse =
        mainMenu->hasFocus() || QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (mainMenu->activeAction() != nullptr && menuInUse) {
        services_.showHelpContext(0);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (drawRunning_) {
        // Accepted without a question, but the draw finishes first; repeats change nothing.
        ending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (const QScreen* where = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(where->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

}  // namespace zelvora
