// SPDX-License-Identifier: MIT
#include "ui/t_form1.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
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
#include "ui/fixed_size_guard.h"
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

// The two heads differ by a trailing blank. cellClick appends two blanks and the number, so a
// first pick of 7 gives two blanks before the 7 at program start and three after New Game.
const QString ChosenAtStart = QStringLiteral("Chosen Numbers:");
const QString ChosenAfterNewGame = QStringLiteral("Chosen Numbers: ");
const QString BoardCaption = QStringLiteral("Select KENO Numbers");
// Takes the place of BoardCaption in showDrawStart and stays after the draw ends; showNewGame puts
// the other caption back.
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
    // The hint guides the font matcher when none of the named families is installed.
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
    // Asking for the Active group gives the same colour whether or not the window has the focus at
    // that moment.
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

// Children of a panel are placed relative to its client area, inside the border.
void place(QWidget* widget, int left, int top, int width, int height)
{
    // The origin stays at zero when the parent is no Panel, or when there is no parent, because
    // the cast then yields null. It is read once, in this call, so a Panel needs its bevels and
    // border set before its children are placed.
    QPoint origin(0, 0);
    if (const auto* panel = dynamic_cast<const Panel*>(widget->parentWidget())) {
        origin = panel->clientOrigin();
    }
    widget->setGeometry(origin.x() + left, origin.y() + top, width, height);
}

// Filled by brace initialisers, so the order of the fields matters to each makeLabel call. Most
// calls leave out wordWrap and get false.
struct LabelLook {
    QString text;
    QFont font;
    QColor textColor;
    QColor background;
    Qt::Alignment alignment;
    bool wordWrap = false;
};

// The parent owns the label. The rectangle is written as left, top, width and height, and is
// relative to the parent's client area as place works it out.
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
    // With both flags off, no button acts as the window's default button, so none is drawn or
    // triggered as one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, QRect rect, const QString& text,
                        const QColor& background, QStyle* style)
{
    auto* box = new QCheckBox(text, parent);
    // QWidget::setStyle takes no ownership, so the caller must keep the style alive for as long as
    // the box uses it.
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
    // Ticked before createControls connects the toggled signal, so no handler sees this change;
    // FormCreate copies the ticks into the GameState.
    box->setChecked(true);
    return box;
}

// The ten cells whose names were written with a lower-case n.
bool hasLowerCaseName(int number)
{
    // The case matters to anyone looking a cell up by object name: createBoard names cell 1
    // "Lnum1" but cell 2 "LNum2", and Qt compares these names case-sensitively.
    static constexpr std::array<int, 10> Numbers{1, 27, 35, 36, 38, 43, 48, 51, 62, 69};
    return std::find(Numbers.begin(), Numbers.end(), number) != Numbers.end();
}

bool isBoardNumber(int number)
{
    // Both ends are valid numbers. Callers check this before they use index, which does no
    // checking itself.
    return number >= 1 && number <= BoardNumbers;
}

std::size_t index(int number)
{
    // There is no shift to a zero base: number n uses slot n, and slot 0 of LNum and cellStates_
    // is not used by the board loops. A negative number would turn into a huge index, so the range
    // has to be known beforehand.
    return static_cast<std::size_t>(number);
}

}  // namespace

// The form keeps a reference to the services, not a copy, and still calls them from its
// destructor, so they must outlive it. The controls are built first because the tab order and
// FormCreate both use their pointers.
TForm1::TForm1(WindowServices& services, QWidget* parent) : QMainWindow(parent), services_(services)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvora"));
    // Fixed border: system menu, minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Set before the children exist; the buttons and check boxes are given no font of their own
    // and inherit this one.
    setFont(sansFont(11, false));

    createControls();
    setUpTabOrder();

    // The window is exactly as large as the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FixedSizeGuard::install(this);

    // F1 opens help only on a highlighted menu-bar item; everywhere else it does nothing.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, &TForm1::helpKeyPressed);

    FormCreate();
    // The window is not shown yet. Qt remembers the request and gives New Game the keyboard once
    // the window becomes active.
    btnClear->setFocus();
}

TForm1::~TForm1()
{
    // Runs while the child controls and services_ are still valid, since Qt deletes the children
    // later, in the base class destructor.
    FormDestroy();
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
    // The main window takes ownership of the client widget, and with it of the controls placed on
    // it.
    setCentralWidget(client);

    const QFont regular11 = sansFont(11, false);

    // Creation order decides the stacking: a later control lies above an earlier one.
    LChosenA = makeLabel(client, "LChosenA", {24, 56, 89, 101},
                         {ChosenAtStart, regular11, Yellow, Green, Qt::AlignLeft, true});
    Bevel2 =
        makeBevel(client, "Bevel2", {16, 48, 105, 113}, Bevel::Shape::Box, Bevel::Style::Raised);
    LChosenB = makeLabel(client, "LChosenB", {448, 56, 97, 105},
                         {ChosenAtStart, regular11, Yellow, Green, Qt::AlignLeft, true});
    // A greyed list marks the game that is not taking picks. This is the same state that
    // showActiveGame(1) sets.
    LChosenB->setEnabled(false);
    Bevel3 =
        makeBevel(client, "Bevel3", {440, 48, 105, 113}, Bevel::Shape::Box, Bevel::Style::Raised);

    Panel2 = new Panel(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 258, 573, 117);
    Panel2->setBackgroundColor(Silver);
    Panel2->setBevelOuter(Panel::BevelCut::Raised);
    Panel2->setBevelInner(Panel::BevelCut::Raised);
    Panel2->setBevelWidth(1);
    Panel2->setBorderSingle(true);
    // Called after the bevels and border are set, because place reads the panel's client origin
    // for each child.
    createBottomPanel();

    Panel1 = new Panel(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(136, 0, 289, 257);
    Panel1->setBackgroundColor(Olive);
    Panel1->setBevelOuter(Panel::BevelCut::None);
    Panel1->setBevelInner(Panel::BevelCut::Raised);
    Panel1->setBevelWidth(4);
    Panel1->setBorderSingle(true);
    Panel1->setFont(pixelFont(BoardCaptionFamily, 16, QFont::Black));
    Panel1->setCaptionColor(Maroon);
    Panel1->setCaption(BoardCaption);
    // Needs the finished Panel1 for the same reason, and fills LNum, which FormCreate goes through
    // later.
    createBoard();

    btnPlay1 = makeButton(client, "btnPlay1", {16, 16, 105, 25}, QStringLiteral("Game &1"));
    btnPlay2 = makeButton(client, "btnPlay2", {440, 16, 105, 25}, QStringLiteral("Game &2"));
    // Game 2 stays closed until cellClick has added a number; New Game closes it again.
    btnPlay2->setEnabled(false);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Both entries are plain actions on the bar, without a submenu, so choosing one fires
    // triggered straight away.
    Payout1 = MainMenu1->addAction(QStringLiteral("Payou&t"));
    Payout1->setObjectName(QStringLiteral("Payout1"));
    Help1 = MainMenu1->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));

    // The signals are connected last. The slider's range and value and the boxes' ticks are
    // already set by now, so building the window runs none of these handlers.
    connect(btnPlay, &QPushButton::clicked, this, &TForm1::btnPlayClick);
    connect(btnClear, &QPushButton::clicked, this, &TForm1::btnClearClick);
    connect(btnReset, &QPushButton::clicked, this, &TForm1::btnResetClick);
    connect(btnPlay1, &QPushButton::clicked, this, &TForm1::btnPlay1Click);
    connect(btnPlay2, &QPushButton::clicked, this, &TForm1::btnPlay2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(Payout1, &QAction::triggered, this, &TForm1::Payout1Click);
    connect(Help1, &QAction::triggered, this, &TForm1::Help1Click);
    // The two boxes have no handlers; the GameState follows their ticks.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { game_.setSoundOn(on); });
    connect(chkGame3, &QCheckBox::toggled, this, [this](bool on) { game_.setPlayGame3(on); });
}

void TForm1::createBottomPanel()
{
    QWidget* p = Panel2;
    const QFont regular11 = sansFont(11, false);
    const QFont bold11 = sansFont(11, true);
    const QFont bold16 = sansFont(16, true);
    const QColor text = windowTextColor();

    // LAHits, LBHits and LCHits hold the result lines of games 1, 2 and 3, stacked 16 pixels apart
    // at 40, 56 and 72. showDrawEnd fills them.
    LAHits = makeLabel(p, "LAHits", {8, 40, 153, 13},
                       {QString(), regular11, Black, Silver, Qt::AlignHCenter});
    LPlaying = makeLabel(p, "LPlaying", {8, 8, 161, 13},
                         {QString(), bold11, Maroon, Silver, Qt::AlignLeft});
    LBet = makeLabel(p, "LBet", {488, 8, 33, 17},
                     {QStringLiteral("Bet $"), sansFont(13, false), Black, Silver, Qt::AlignRight});
    Lwon = makeLabel(p, "Lwon", {64, 88, 113, 17},
                     {QString(), bold16, Maroon, Silver, Qt::AlignHCenter | Qt::AlignVCenter});
    // Lwon holds the amount and Lwon2 the words before it. Both are shown and hidden together, so
    // neither appears alone.
    Lwon->setVisible(false);
    Lhit =
        makeLabel(p, "Lhit", {8, 24, 161, 13}, {QString(), bold11, Maroon, Silver, Qt::AlignLeft});
    // The opening text is a literal and is not read from the GameState. showStake replaces it at
    // the first draw with game 1 in play, or at a reset.
    LWinLoss = makeLabel(p, "LWinLoss", {177, 72, 136, 33},
                         {QStringLiteral("  STAKE: $ 1000"), bold11, Red, Aqua,
                          Qt::AlignHCenter | Qt::AlignVCenter});
    Bevel1 = makeBevel(p, "Bevel1", {176, 72, 137, 33}, Bevel::Shape::Frame, Bevel::Style::Lowered);
    Lwon2 = makeLabel(
        p, "Lwon2", {8, 88, 57, 17},
        {QStringLiteral("WON $"), bold16, Maroon, Silver, Qt::AlignRight | Qt::AlignVCenter});
    Lwon2->setVisible(false);
    LBHits = makeLabel(p, "LBHits", {8, 56, 153, 13},
                       {QString(), regular11, text, Silver, Qt::AlignHCenter});
    LCHits = makeLabel(p, "LCHits", {8, 72, 153, 13},
                       {QString(), regular11, text, Silver, Qt::AlignHCenter});
    // "Fast" over the slider's left end, "Slow" over its right end.
    Label1 = makeLabel(
        p, "Label1", {368, 64, 89, 13},
        {QStringLiteral("Fast              Slow"), regular11, text, Silver, Qt::AlignHCenter});

    btnClear = makeButton(p, "btnClear", {176, 40, 177, 33}, QStringLiteral("&New Game"));
    btnPlay = makeButton(p, "btnPlay", {176, 8, 177, 33}, QStringLiteral("&Play"));
    BitBtn1 = makeButton(p, "BitBtn1", {488, 72, 65, 33}, QStringLiteral("E&xit"));
    BitBtn1->setIcon(exitIcon());
    BitBtn1->setIconSize(QSize(ExitIconSize, ExitIconSize));
    // Owned by the window, so it outlives both check boxes.
    auto* checkStyle = new CompactCheckStyle;
    checkStyle->setParent(this);
    CheckBox1 = makeCheckBox(p, "CheckBox1", {376, 40, 57, 17}, QStringLiteral("Sound "), Silver,
                             checkStyle);

    SpinEdit1 = new BetBox(p);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    place(SpinEdit1, 488, 24, 65, 34);
    SpinEdit1->setFont(sansFont(19, true));
    SpinEdit1->setTextColor(Navy);
    SpinEdit1->setBackgroundColor(Aqua);
    SpinEdit1->setValue(1);

    btnReset = makeButton(p, "btnReset", {312, 72, 41, 33}, QStringLiteral("&Reset"));

    TrackBar1 = new QSlider(Qt::Horizontal, p);
    auto* trackStyle = new TrackBarStyle;
    // setStyle leaves ownership with the caller, so the window is made the parent that deletes the
    // style.
    trackStyle->setParent(this);
    TrackBar1->setStyle(trackStyle);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    place(TrackBar1, 360, 80, 105, 28);
    // The position goes to the GameState unchanged as the delay in milliseconds, so a smaller
    // value means a faster draw. The range must come before the value: with the slider's default
    // range of 0 to 99, setting 500 would be cut to 99.
    TrackBar1->setRange(1, 1000);
    TrackBar1->setValue(500);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setCursor(Qt::PointingHandCursor);
    TrackBar1->setToolTip(QStringLiteral("Sound will turn off to speed game"));

    // Takes the style already set on CheckBox1, so the two boxes share one style object.
    chkGame3 = makeCheckBox(p, "chkGame3", {376, 16, 81, 17}, QStringLiteral("Play Game 3"), Silver,
                            CheckBox1->style());
}

void TForm1::createBoard()
{
    const QFont cellFont = sansFont(16, true);
    for (int n = 1; n <= BoardNumbers; ++n) {
        // Ten numbers to a row, counted from zero. Number 40 gives row 3, column 9, left 240 and
        // top 80; number 41 gives row 4, column 0, left 24 and top 144.
        const int row = (n - 1) / 10;
        const int column = (n - 1) % 10;
        const int left = 24 + 24 * column;
        // The 40 extra pixels between the two blocks leave the band for the board's caption.
        const int top = row < 4 ? 8 + 24 * row : 48 + 24 * row;
        auto* cell = new NumberCell(n, Panel1);
        cell->setObjectName((hasLowerCaseName(n) ? QStringLiteral("Lnum") : QStringLiteral("LNum"))
                            + QString::number(n));
        // Cells are 25 pixels wide at a spacing of 24, so neighbours overlap by one pixel and
        // share an edge.
        place(cell, left, top, 25, 25);
        cell->setFont(cellFont);
        // A click on the board leaves the keyboard focus where it was, and Tab passes the cells
        // by.
        cell->setFocusPolicy(Qt::NoFocus);
        connect(cell, &NumberCell::clicked, this, &TForm1::cellClick);
        // The panel owns the cell; LNum only keeps the pointer so that applyCellLook can find it
        // by number.
        LNum[index(n)] = cell;
    }
}

void TForm1::setUpTabOrder()
{
    const std::array<QWidget*, 10> order{btnClear, btnPlay,   BitBtn1,  CheckBox1, SpinEdit1,
                                         btnReset, TrackBar1, chkGame3, btnPlay1,  btnPlay2};
    // Links each control to the next, nine links for ten controls. Writing the test as i + 1 <
    // size avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
}

void TForm1::FormCreate()
{
    // Replaces the whole GameState, so the two options have to be handed over after it and not
    // before.
    game_ = GameState();
    chkGame3->setEnabled(true);
    // The GameState starts with both options on, as the boxes do.
    game_.setSoundOn(CheckBox1->isChecked());
    game_.setPlayGame3(chkGame3->isChecked());
    const QColor startText = windowTextColor();
    for (int n = 1; n <= BoardNumbers; ++n) {
        // Written directly, not through setCellState, because that would colour the digits black;
        // at start they take the system's text colour.
        cellStates_[index(n)] = CellState::Fresh;
        applyCellLook(n, startText);
    }
}

void TForm1::FormDestroy()
{
    services_.quitHelp();
}

CellState TForm1::cellState(int number) const
{
    // A number off the board reads as Fresh instead of reaching outside the array.
    return isBoardNumber(number) ? cellStates_[index(number)] : CellState::Fresh;
}

void TForm1::setCellState(int number, CellState state)
{
    if (!isBoardNumber(number)) {
        return;
    }
    // State and look change together here, so the stored state matches what the cell shows.
    // Numbers off the board have been dropped above.
    cellStates_[index(number)] = state;
    applyCellLook(number, Black);
}

void TForm1::applyCellLook(int number, const QColor& freshTextColor)
{
    // Expects a number on the board and a filled LNum. The states that show digits write them
    // again because PickedA and PickedB replace the cell's text with a letter.
    NumberCell* cell = LNum[index(number)];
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
    // The GameState decides and records the pick before anything is drawn. Every outcome but Added
    // returns early, so a refused click changes neither the cell nor the list.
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
    OpaqueLabel* list = game1 ? LChosenA : LChosenB;
    // The list grows by appending to the label's own text: picks of 7 and then 23 from the start
    // give "Chosen Numbers:  7  23". showNewGame cuts it back to the heading.
    list->setText(list->text() + QStringLiteral("  ") + QString::number(number));

    // Read after the pick, so the counts include it. With counts of 3, 2 and 5 and game 3 on, the
    // line reads "Playing 1/3  1/2  1/5"; while game 2 is empty, only the first part appears.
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
    LPlaying->setText(playing);
    if (!game_.playGame3()) {
        LCHits->setText(NotPlaying3);
    }
    // From the first added number on, the choice of game 3 is fixed until New Game enables the box
    // again.
    disable(chkGame3);
    btnPlay2->setEnabled(true);
}

void TForm1::showActiveGame(int game)
{
    // Display only: the choice itself is made by selectGame in the GameState, which the button
    // handlers call first.
    LChosenA->setEnabled(game == 1);
    LChosenB->setEnabled(game == 2);
}

void TForm1::showStake(std::int32_t stake)
{
    LWinLoss->setText(QStringLiteral("  STAKE $") + QString::number(stake));
}

void TForm1::showDrawStart(int bet)
{
    // During a draw neither list is greyed.
    LChosenA->setEnabled(true);
    LChosenB->setEnabled(true);
    Lwon2->setVisible(false);
    Lwon->setVisible(false);
    Lwon->setText(QStringLiteral("0"));
    // btnPlayClick has already charged the bet, so the stake shown here is the one after the
    // deduction.
    if (game_.gameInPlay(1)) {
        showStake(game_.stake());
        Lhit->setText(QStringLiteral("Deduct $") + QString::number(bet)
                      + QStringLiteral(" for EACH game"));
    }
    LAHits->setText(QString());
    LBHits->setText(QString());
    LCHits->setText(QString());
    Panel1->setCaption(LockedCaption);
    Panel1->setCaptionColor(Red);
    Panel1->setBackgroundColor(Gray);
    for (int n = 1; n <= BoardNumbers; ++n) {
        // This overwrites the A and B marks in cellStates_ too. The picks remain visible in the
        // two lists, while the settling works from the GameState.
        setCellState(n, CellState::Dimmed);
    }
}

void TForm1::markDrawn(int number)
{
    setCellState(number, CellState::Drawn);
}

void TForm1::showDrawEnd(const DrawResult& result)
{
    // Builds one result line, for example "Game 1 Hit:  3 Out of 5" for three hits among five
    // picks. The result is captured by reference, which is fine because the lambda does not
    // outlive this call.
    const auto hitLine = [&result](int game) {
        return QStringLiteral("Game ") + QString::number(game) + QStringLiteral(" Hit:  ")
            + QString::number(result.hitsOf(game)) + QStringLiteral(" Out of ")
            + QString::number(result.picksOf(game));
    };
    // A game that is not in play keeps the empty line that showDrawStart left.
    if (game_.gameInPlay(1)) {
        LAHits->setText(hitLine(1));
    }
    if (game_.gameInPlay(2)) {
        LBHits->setText(hitLine(2));
    }
    if (!game_.playGame3()) {
        LCHits->setText(NotPlaying3);
    } else if (game_.card(2).count > 0) {
        // Game 3 gets its line when game 2 has numbers, the same condition under which cellClick
        // lists its count.
        LCHits->setText(hitLine(3));
    }
    Lwon->setText(QString::number(result.totalWin));
    // The amount is shown even when it is 0, provided game 1 was in play.
    if (game_.gameInPlay(1)) {
        showStake(game_.stake());
        Lwon2->setVisible(true);
        Lwon->setVisible(true);
    }
}

void TForm1::showNewGame()
{
    // Returns the display to game 1. The stake label is not touched here, so its last text stays
    // on show.
    showActiveGame(1);
    LPlaying->setText(QString());
    Lhit->setText(QString());
    LAHits->setText(QString());
    LBHits->setText(QString());
    LCHits->setText(QString());
    Lwon->setText(QStringLiteral("0"));
    Lwon2->setVisible(false);
    Lwon->setVisible(false);
    LChosenA->setText(ChosenAfterNewGame);
    LChosenB->setText(ChosenAfterNewGame);
    Panel1->setCaption(BoardCaption);
    Panel1->setCaptionColor(Maroon);
    Panel1->setBackgroundColor(White);
    for (int n = 1; n <= BoardNumbers; ++n) {
        setCellState(n, CellState::Fresh);
    }
}

void TForm1::btnPlayClick()
{
    // Play is disabled for the whole draw; this also keeps a direct call from nesting a draw.
    if (drawRunning_) {
        return;
    }
    // Set before the loop below lets events through: the other handlers and closeEvent test it
    // when they are entered in the middle of the draw.
    drawRunning_ = true;

    // Must come before the bet is read, which relies on the box having been disabled.
    disable(SpinEdit1);
    disable(btnReset);
    disable(btnPlay);
    disable(btnClear);
    disable(btnPlay1);
    disable(btnPlay2);

    // Disabling the box has applied its clamp; the bound keeps any text within the bet's range.
    const int bet = std::clamp(SpinEdit1->value(), BetBox::Minimum, BetBox::Maximum);
    // The charge comes before showDrawStart so that the new stake is displayed, and the lock comes
    // before processMessages can deliver a click on a cell.
    game_.chargeDraw(bet);
    game_.lockBoard();
    showDrawStart(bet);
    deck_.shuffle(services_.clockSeed());

    // All numbers are fixed before the first one is revealed. The loop only shows them, so what
    // the player does meanwhile can alter the pace and the sound but not the draw.
    const DrawDeck::Drawn drawn = deck_.drawnNumbers();
    for (const int number : drawn) {
        // The delay is asked for again at each pause, and the slider stays enabled, so moving it
        // takes effect in the middle of a draw. Each number waits twice, once before it is marked
        // and once after.
        services_.pause(game_.revealDelayMs());
        // The loop occupies the event thread, so repaints, slider moves and close requests get
        // through only in these calls.
        services_.processMessages();
        markDrawn(number);
        services_.pause(game_.revealDelayMs());
        services_.processMessages();
        if (game_.soundOn()) {
            services_.systemBeep();
        }
    }

    // Settles with the same numbers and the same clamped bet that was charged, and must precede
    // showDrawEnd, which displays the stake afterwards.
    const DrawResult result = game_.settleDraw(drawn, bet);
    showDrawEnd(result);
    if (result.totalWin > 0) {
        services_.pause(WinSoundPauseMs);
        services_.playWinSound();
    }

    btnPlay->setEnabled(true);
    btnClear->setEnabled(true);
    // Play has to be enabled first, as Qt ignores setFocus on a disabled widget. The Game 1 and
    // Game 2 buttons stay disabled, so another Play uses the same cards until New Game.
    btnPlay->setFocus();
    btnReset->setEnabled(true);
    SpinEdit1->setEnabled(true);

    // Cleared before finishEnding; otherwise closeEvent would refuse that close as well.
    drawRunning_ = false;
    if (ending_) {
        finishEnding();
    }
}

void TForm1::disable(QWidget* control)
{
    // Qt would hand the focus of a disabled control on to the next in the tab chain, which
    // after Play is Exit: a Space meant for Play would then end the program. The focus stays
    // with the window instead, on no control, until a handler gives it out again.
    QWidget* focus = focusWidget();
    // The focus may sit on a widget inside the control, such as an inner editor, so descendants
    // count too. It has to be cleared before the control is disabled, or Qt would already have
    // moved it on.
    if (focus != nullptr && (focus == control || control->isAncestorOf(focus))) {
        focus->clearFocus();
    }
    control->setEnabled(false);
}

void TForm1::finishEnding()
{
    // The window goes away at once, so nothing more reaches it, and the loop is told to end.
    close();
    // Ends the event loop even if another window is still open.
    QCoreApplication::exit(0);
}

void TForm1::btnClearClick()
{
    if (drawRunning_) {
        return;
    }
    SpinEdit1->setEnabled(true);
    chkGame3->setEnabled(true);
    btnReset->setEnabled(true);
    game_.newGame();
    btnPlay->setEnabled(true);
    btnPlay1->setEnabled(true);
    // Goes through disable so that a focus on Game 2 is dropped and not passed along the tab
    // chain. The button opens again with the next added number.
    disable(btnPlay2);
    showNewGame();
}

void TForm1::btnResetClick()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    // The label is refreshed after the reset, from the GameState's own value.
    game_.resetStake();
    showStake(game_.stake());
}

void TForm1::btnPlay1Click()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    game_.selectGame(1);
    showActiveGame(1);
}

void TForm1::btnPlay2Click()
{
    if (drawRunning_) {
        return;
    }
    services_.systemBeep();
    // When the GameState refuses game 2, the lists keep their current greying and the message
    // gives the reason.
    if (!game_.selectGame(2)) {
        services_.showMessage(
            QStringLiteral("You must have at least one number selected in game 1"));
        return;
    }
    showActiveGame(2);
}

void TForm1::BitBtn1Click()
{
    // Exit stays enabled during a draw. Going through close lets closeEvent put the ending off
    // until the draw is done.
    close();
}

void TForm1::TrackBar1Change(int position)
{
    game_.setRevealDelayMs(position);
    // The limit itself still counts as sound on. A move to it or above ticks the box again, even
    // if the user had cleared it.
    const bool sound = position >= SoundOffBelow;
    CheckBox1->setChecked(sound);
    // setChecked signals only when the tick changes; this direct call sets the GameState in the
    // other case too.
    game_.setSoundOn(sound);
}

void TForm1::Help1Click()
{
    services_.showHelpFile(QLatin1String(GameHelpDocument));
}

void TForm1::Payout1Click()
{
    services_.showHelpFile(QLatin1String(PayScheduleDocument));
}

void TForm1::helpKeyPressed()
{
    // A menu is in use when it was entered from the keyboard (the bar then holds the focus) or
    // its item is held down with the mouse; an item merely lit by the passing pointer is not.
    const bool menuInUse =
        MainMenu1->hasFocus() || QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (MainMenu1->activeAction() != nullptr && menuInUse) {
        services_.showHelpContext(0);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (drawRunning_) {
        // Accepted without a question, but the draw finishes first; repeats change nothing.
        ending_ = true;
        // Refusing the event keeps the window alive while btnPlayClick is still running on it;
        // that method sees ending_ at its end and closes for real.
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centres on the first showing only, so a window the user has moved stays put when it is
    // hidden and shown again.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* where = screen()) {
            QRect frame = frameGeometry();
            // Uses the area left free by task bars and docks. A frame of 600 by 440 in a free area
            // of 1920 by 1040 that starts at 0, 0 gets its corner at 660, 300.
            frame.moveCenter(where->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

}  // namespace zelvora
