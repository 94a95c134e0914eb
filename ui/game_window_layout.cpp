// SPDX-License-Identifier: MIT
// The window's construction: each control's role, kind, parent, design name (its objectName, by
// which tests and tools find it), place, size, text and look, in creation order.
#include <QAction>
#include <QCheckBox>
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
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/frame_extents.h"
#include "ui/alt_chord_guard.h"
#include "ui/board_keys.h"
#include "ui/button_keys.h"
#include "ui/cell_names.h"
#include "ui/compact_check_style.h"
#include "ui/design_colours.h"
#include "ui/design_fonts.h"
#include "ui/exit_icon.h"
#include "ui/fixed_size_guard.h"
#include "ui/game_window.h"
#include "ui/track_bar_style.h"
#include "ui/widgets/announcer.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

namespace {

using namespace Colour;

constexpr char ChosenAtStart[] = "Chosen Numbers:";
constexpr char SpeedCaption[] = "Fast              Slow";
constexpr char SpeedHint[] = "Sound will turn off to speed game";
// For a screen reader, which cannot see where "Fast" and "Slow" stand. Full stops and commas
// only: a screen reader at its usual punctuation level reads a colon out as a word.
constexpr char SpeedName[] = "Speed";
constexpr char SpeedDescription[] =
    "Fast at the left end, slow at the right end. The value sets the pause between two "
    "numbers, in milliseconds. Below %1, towards the fast end, the sound turns off.";

struct LabelLook {
    QFont font;
    QColor text;
    QColor background;
    Qt::Alignment alignment;
    bool wordWrap = false;
};

struct PanelLook {
    QColor background;
    Panel::BevelCut outer;
    Panel::BevelCut inner;
    int bevelWidth;
    // A panel with a caption names its font and colour; one without uses its parent's font.
    std::optional<QFont> captionFont = std::nullopt;
    QColor captionColour = {};
};

struct BevelLook {
    Bevel::Shape shape;
    Bevel::Style style;
};

struct SliderLook {
    int minimum;
    int maximum;
    int position;
    QStyle* style;
};

// Children of a panel are placed relative to its client area, inside the border.
template<class Control>
Control* placed(Control* control, const QString& name, QRect where)
{
    control->setObjectName(name);
    QPoint origin(0, 0);
    if (const auto* panel = dynamic_cast<const Panel*>(control->parentWidget()))
        origin = panel->clientOrigin();
    control->setGeometry(where.translated(origin));
    return control;
}

OpaqueLabel* label(QWidget* parent, const char* name, QRect where, const char* text,
                   const LabelLook& look)
{
    auto* label = placed(new OpaqueLabel(parent), QString::fromLatin1(name), where);
    label->setFont(look.font);
    label->setTextColor(look.text);
    label->setBackgroundColor(look.background);
    label->setAlignment(look.alignment);
    label->setWordWrap(look.wordWrap);
    label->setText(QString::fromLatin1(text));
    return label;
}

Bevel* bevel(QWidget* parent, const char* name, QRect where, const BevelLook& look)
{
    auto* bevel = placed(new Bevel(parent), QString::fromLatin1(name), where);
    bevel->setShape(look.shape);
    bevel->setStyle(look.style);
    return bevel;
}

Panel* panel(QWidget* parent, const char* name, QRect where, const char* caption,
             const PanelLook& look)
{
    auto* panel = placed(new Panel(parent), QString::fromLatin1(name), where);
    panel->setBackgroundColor(look.background);
    panel->setBevelOuter(look.outer);
    panel->setBevelInner(look.inner);
    panel->setBevelWidth(look.bevelWidth);
    panel->setBorderSingle(true);
    if (look.captionFont) {
        panel->setFont(*look.captionFont);
        panel->setCaptionColor(look.captionColour);
        panel->setCaption(QString::fromLatin1(caption));
    }
    return panel;
}

// A picture, if given, stands beside the caption.
QPushButton* button(QWidget* parent, const char* name, QRect where, const char* text,
                    const QPixmap& picture = {})
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    placed(button, QString::fromLatin1(name), where);
    button->setAutoDefault(false);
    button->setDefault(false);
    if (!picture.isNull()) {
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
    }
    return button;
}

// Ticked at start, on the background of its panel rather than in the button colour.
QCheckBox* checkBox(Panel* parent, const char* name, QRect where, const char* text, QStyle* style)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setStyle(style);
    placed(box, QString::fromLatin1(name), where);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, parent->backgroundColor());
    // The style's pale disabled text all but vanishes on silver; grey text stays readable.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Gray);
    palette.setColor(QPalette::Disabled, QPalette::Text, Gray);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Gray);
    box->setPalette(palette);
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
    box->setChecked(true);
    return box;
}

struct BoxLook {
    QFont font;
    QColor text;
    QColor background;
};

BetBox* betEntry(QWidget* parent, const char* name, QRect where, const char* text,
                 const BoxLook& look)
{
    auto* box = placed(new BetBox(parent), QString::fromLatin1(name), where);
    box->setFont(look.font);
    box->setTextColor(look.text);
    box->setBackgroundColor(look.background);
    box->setText(QString::fromLatin1(text));
    return box;
}

QSlider* slider(QWidget* parent, const char* name, QRect where, const char* toolTip,
                const SliderLook& look)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setStyle(look.style);
    placed(slider, QString::fromLatin1(name), where);
    slider->setRange(look.minimum, look.maximum);
    slider->setValue(look.position);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setCursor(Qt::PointingHandCursor);
    slider->setToolTip(QString::fromLatin1(toolTip));
    return slider;
}

QAction* action(QMenuBar* bar, const char* name, const char* text)
{
    QAction* action = bar->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Rows of ten at a pitch of 24, so neighbouring borders overlap; the 40 extra pixels between
// the upper and lower block leave the band for the board's caption.
QRect cellPlace(int number)
{
    const BoardPlace at = boardPlace(number);
    return {24 + 24 * at.column, (at.lowerBlock ? 48 : 8) + 24 * at.row, 25, 25};
}

}  // namespace

GameWindow::GameWindow(GameState& game, WindowServices& services, QWidget* parent)
    : QMainWindow(parent), game_(game), services_(services),
      commentary_([this](const QString& text) { announce(text); })
{
    // Before the window's first accessibility event (its title), which fixes its interface.
    WidgetAccessibility::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvora"));
    // Fixed border: system menu, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(sansFont(11));

    createControls();
    // Beside the client area, not in it: it is no designed control.
    announcer = new Announcer(this);
    setUpTabOrder();
    connectControls();
    // The window is exactly as large as the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Fixed now, not at the first show: Qt makes the platform window before it lays a shown
    // window out, and one made at its default 640x480 reached the window manager at that size
    // first, which could leave the window centred for the wrong size.
    layout()->activate();
    FixedSizeGuard::install(this);

    onWindowCreated();
    newGameButton->setFocus();
}

void GameWindow::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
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

    using Cut = Panel::BevelCut;
    // clang-format off
    //                          font           text colour  background  alignment      word wrap
    const LabelLook cardList   {sansFont(11),  Yellow,      Green,      Qt::AlignLeft, true};
    //                          background  outer bevel  inner bevel  width  caption font, colour
    const PanelLook bottomLook {Silver,     Cut::Raised, Cut::Raised, 1};
    const PanelLook boardLook  {Olive,      Cut::None,   Cut::Raised, 4,  boardCaptionFont(), Maroon};
    const BevelLook raisedBox  {Bevel::Shape::Box, Bevel::Style::Raised};

    // Creation order decides the stacking: a later control lies above an earlier one.
    //                             parent  design name  left top  width height  text at start  look
    game1CardList     = label     (client, "LChosenA", {24,   56,  89, 101}, ChosenAtStart, cardList);
    game1CardFrame    = bevel     (client, "Bevel2",   {16,   48, 105, 113},                raisedBox);
    game2CardList     = label     (client, "LChosenB", {448,  56,  97, 105}, ChosenAtStart, cardList);
    game2CardFrame    = bevel     (client, "Bevel3",   {440,  48, 105, 113},                raisedBox);
    bottomPanel       = panel     (client, "Panel2",   {0,   258, 573, 117}, "",            bottomLook);
    createBottomPanel();
    board             = panel     (client, "Panel1",   {136,   0, 289, 257}, BoardCaption,  boardLook);
    createCells();
    selectGame1Button = button    (client, "btnPlay1", {16,   16, 105,  25}, "Game &1");
    selectGame2Button = button    (client, "btnPlay2", {440,  16, 105,  25}, "Game &2");
    mainMenu          = menuBar();
    payoutAction      = action(mainMenu,   "Payout1",                        "Payou&t");
    helpAction        = action(mainMenu,   "Help1",                          "&Help");
    // clang-format on
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));

    // The states at start other than shown and enabled.
    game2CardList->setEnabled(false);
    selectGame2Button->setEnabled(false);
}

void GameWindow::createBottomPanel()
{
    Panel* const bottom = bottomPanel;
    // Owned by the window, so they outlive the controls that use them.
    auto* checkStyle = new CompactCheckStyle;
    checkStyle->setParent(this);
    auto* trackStyle = new TrackBarStyle;
    trackStyle->setParent(this);
    const QFont regular11 = sansFont(11);
    const QFont bold11 = sansFont(11, QFont::Bold);
    const QFont bold16 = sansFont(16, QFont::Bold);
    const QColor windowText = systemWindowText();

    // clang-format off
    //                            font          text colour  background  alignment
    const LabelLook blackHits    {regular11,    Black,       Silver,     Qt::AlignHCenter};
    const LabelLook plainLine    {regular11,    windowText,  Silver,     Qt::AlignHCenter};
    const LabelLook statusLine   {bold11,       Maroon,      Silver,     Qt::AlignLeft};
    const LabelLook betLabel     {sansFont(13), Black,       Silver,     Qt::AlignRight};
    const LabelLook winAmount    {bold16,       Maroon,      Silver,     Qt::AlignCenter};
    const LabelLook winLabel     {bold16,       Maroon,      Silver,     Qt::AlignRight | Qt::AlignVCenter};
    const LabelLook stakeLook    {bold11,       Red,         Aqua,       Qt::AlignCenter};
    const BoxLook   betDigits    {sansFont(19, QFont::Bold), Navy,       Aqua};
    //                            range    position
    const SliderLook speedRange  {1, 1000, 500,     trackStyle};
    const BevelLook sunkenFrame  {Bevel::Shape::Frame, Bevel::Style::Lowered};

    //                         parent  design name   left top width height  text at start      look
    game1HitLine  = label     (bottom, "LAHits",    {8,   40, 153, 13},  "",                blackHits);
    playingLine   = label     (bottom, "LPlaying",  {8,    8, 161, 13},  "",                statusLine);
    betCaption    = label     (bottom, "LBet",      {488,  8,  33, 17},  "Bet $",           betLabel);
    wonAmount     = label     (bottom, "Lwon",      {64,  88, 113, 17},  "",                winAmount);
    chargeLine    = label     (bottom, "Lhit",      {8,   24, 161, 13},  "",                statusLine);
    stakeLine     = label     (bottom, "LWinLoss",  {177, 72, 136, 33},  "  STAKE: $ 1000", stakeLook);
    stakeFrame    = bevel     (bottom, "Bevel1",    {176, 72, 137, 33},                     sunkenFrame);
    wonLabel      = label     (bottom, "Lwon2",     {8,   88,  57, 17},  "WON $",           winLabel);
    game2HitLine  = label     (bottom, "LBHits",    {8,   56, 153, 13},  "",                plainLine);
    game3HitLine  = label     (bottom, "LCHits",    {8,   72, 153, 13},  "",                plainLine);
    // "Fast" over the slider's left end, "Slow" over its right end.
    speedCaption  = label     (bottom, "Label1",    {368, 64,  89, 13},  SpeedCaption,      plainLine);
    newGameButton = button    (bottom, "btnClear",  {176, 40, 177, 33},  "&New Game");
    playButton    = button    (bottom, "btnPlay",   {176,  8, 177, 33},  "&Play");
    exitButton    = button    (bottom, "BitBtn1",   {488, 72,  65, 33},  "E&xit",           exitPixmap());
    soundBox      = checkBox  (bottom, "CheckBox1", {376, 40,  57, 17},  "Sound ",          checkStyle);
    betBox        = betEntry  (bottom, "SpinEdit1", {488, 24,  65, 34},  "1",               betDigits);
    resetButton   = button    (bottom, "btnReset",  {312, 72,  41, 33},  "&Reset");
    speedSlider   = slider    (bottom, "TrackBar1", {360, 80, 105, 28},  SpeedHint,         speedRange);
    playGame3Box  = checkBox  (bottom, "chkGame3",  {376, 16,  81, 17},  "Play Game 3",     checkStyle);
    // clang-format on

    // The bet box answers to the caption above it.
    betBox->setAccessibleName(betCaption->text());
    speedSlider->setAccessibleName(QString::fromLatin1(SpeedName));
    speedSlider->setAccessibleDescription(QString::fromLatin1(SpeedDescription).arg(SoundOffBelow));
    // Steps a player feels, 50 ms an arrow and 250 a page, where Qt's 1 and 10 of 1000 left
    // the pace as it was.
    speedSlider->setSingleStep(50);
    speedSlider->setPageStep(250);

    // The states at start other than shown and enabled; both check boxes start ticked.
    wonAmount->setVisible(false);
    wonLabel->setVisible(false);
}

// Each cell at start shows its number in the window's text colour on white.
void GameWindow::createCells()
{
    const QFont font = sansFont(16, QFont::Bold);
    const QColor windowText = systemWindowText();
    for (int n = 1; n <= BoardNumbers; ++n) {
        auto* cell = placed(new NumberCell(n, board), cellObjectName(n), cellPlace(n));
        cell->setFont(font);
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setText(QString::number(n));
        cell->setTextColor(windowText);
        cell->setBackgroundColor(White);
        cell->setStateDescription(spokenState(CellState::Fresh));
        connect(cell, &NumberCell::clicked, this, &GameWindow::onCellClicked);
        cells[static_cast<std::size_t>(n)] = cell;
    }
}

// The bottom panel first, then the two game buttons; the cells are no tab stops.
std::vector<QWidget*> GameWindow::tabOrder() const
{
    return {newGameButton, playButton,  exitButton,   soundBox,          betBox,
            resetButton,   speedSlider, playGame3Box, selectGame1Button, selectGame2Button};
}

void GameWindow::setUpTabOrder()
{
    const std::vector<QWidget*> order = tabOrder();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void GameWindow::connectControls()
{
    connect(playButton, &QPushButton::clicked, this, &GameWindow::onPlayClicked);
    connect(newGameButton, &QPushButton::clicked, this, &GameWindow::onNewGameClicked);
    connect(resetButton, &QPushButton::clicked, this, &GameWindow::onResetClicked);
    connect(selectGame1Button, &QPushButton::clicked, this, &GameWindow::onSelectGame1Clicked);
    connect(selectGame2Button, &QPushButton::clicked, this, &GameWindow::onSelectGame2Clicked);
    connect(exitButton, &QPushButton::clicked, this, &GameWindow::onExitClicked);
    connect(speedSlider, &QSlider::valueChanged, this, &GameWindow::onSpeedChanged);
    connect(payoutAction, &QAction::triggered, this, &GameWindow::onPayoutClicked);
    connect(helpAction, &QAction::triggered, this, &GameWindow::onHelpClicked);
    // A mnemonic typed with Alt leaves the menu bar dark.
    new AltChordGuard(mainMenu);
    // F6 onto the board and back; the arrows, Space and Enter there.
    new BoardKeys(this, cells, tabOrder());
    auto* keys = new ButtonKeys(this);
    for (QPushButton* command :
         {newGameButton, playButton, exitButton, resetButton, selectGame1Button, selectGame2Button})
        keys->watch(command);
    // The two boxes have no handlers; the GameState follows their ticks.
    connect(
        soundBox, &QCheckBox::toggled, this, [this](bool on) { game_.setSoundOn(on); });
    connect(playGame3Box, &QCheckBox::toggled, this, [this](bool on) { game_.setPlayGame3(on); });

    // F1 opens help only on a highlighted menu-bar item; everywhere else it does nothing.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, &GameWindow::onHelpKeyPressed);
}

namespace {

// The frame's centre on the area's; a frame wider or taller than the area (a large scale
// factor on a small screen) starts at its left or top edge instead, so that the title bar and
// the menu stay where the player can reach them and only the far side is cut off.
QRect centredWithin(QRect frame, const QRect& area)
{
    frame.moveCenter(area.center());
    if (frame.width() > area.width())
        frame.moveLeft(area.left());
    if (frame.height() > area.height())
        frame.moveTop(area.top());
    return frame;
}

}  // namespace

// Placed in the centre of the screen when first shown: the frame's centre on the screen's.
void GameWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (centring_ == Centring::NotShown) {
        centring_ = Centring::AwaitingFrame;
        centreOnScreen();
    }
}

// The window manager frames the window after it is shown; Qt learns the frame's size from the
// window's properties and tree and tells no one. So each native event of the window that may
// bring the frame (the frame extents' property change among them) until then has the frame
// looked at again, once Qt has handled that event.
bool GameWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (centring_ == Centring::AwaitingFrame && FrameExtents::mayHaveChanged(eventType, message))
        QMetaObject::invokeMethod(this, &GameWindow::centreOnceFramed, Qt::QueuedConnection);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void GameWindow::centreOnceFramed()
{
    if (centring_ != Centring::AwaitingFrame)
        return;
    // Where no frame is ever drawn the window stays centred as it was shown.
    const auto margins = FrameExtents::of(*this);
    const QScreen* where = screen();
    if (!margins || !where)
        return;
    centring_ = Centring::Done;
    const QRect frame =
        centredWithin(geometry().marginsAdded(*margins), where->availableGeometry());
    // The window's own place, not the frame's: Qt may not know the frame yet.
    setGeometry(QRect(frame.topLeft() + QPoint(margins->left(), margins->top()), size()));
}

void GameWindow::centreOnScreen()
{
    if (const QScreen* where = screen())
        move(centredWithin(frameGeometry(), where->availableGeometry()).topLeft());
}

}  // namespace zelvora
