// SPDX-License-Identifier: MIT
// The window as the player first sees it: every control's kind, place, size, text, font,
// colours and state, the 80 cells, the stacking, the tab order and the menu bar.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "tests/ui/form_fixture.h"
#include "tests/widgets/bet_box_arrow.h"
#include "ui/exit_icon.h"

namespace zelvora {
namespace {

// Checks a live game window against geometry, texts and colours written out by hand, so that a
// change in the window's own constants shows up as a failure. One table of expected controls
// drives the broad check of the start state; the other tests look at stacking, the cell grid,
// painted pixels, tab order, the bet box and caption widths. Tests on the shared fixture get a
// freshly built and shown window each, while two tests build their own, because they need it
// unshown or under another palette. Pixel tests grab a widget into an image and count or sample
// colours. Focus tests must first wait for the window to become active.
const QColor Green(0, 128, 0), Olive(128, 128, 0), Silver(192, 192, 192), Aqua(0, 255, 255),
    Maroon(128, 0, 0), Navy(0, 0, 128), Red(255, 0, 0), Yellow(255, 255, 0), Black(0, 0, 0),
    White(255, 255, 255);

// A function rather than a constant: the palette needs a running application, which does not exist
// yet while namespace-scope constants are initialised, and one test replaces the palette at run
// time.
QColor windowText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

// Selects which kind-specific checks a table row gets in the switch of the first test.
enum class Kind { Label, Bevel, Panel, Button, CheckBox, BetBox, Slider };

// One expected control. The trailing fields have defaults for the common case, a visible, enabled,
// unchecked control, so a row lists them only as far as its last unusual value, and those before
// it must be filled in by position.
struct ControlRow {
    const char* name;
    Kind kind;
    const char* parent;  // the client area of the window, or a panel
    QRect place;  // relative to the parent's client area
    QString text;  // caption, label text or box text
    int fontPx;
    int weight;  // QFont::Weight
    // Left empty where no colour is checked. Label and bet box rows must set both colours, since
    // the test dereferences them without asking; a panel row needs only the background, and so
    // does a check box row.
    std::optional<QColor> textColor;
    std::optional<QColor> background;
    Qt::Alignment alignment = {};
    bool wordWrap = false;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
};

// Plain int copies of the Qt weights keep the table short. The heaviest weight is spelled
// QFont::Black in the table because Black alone names the colour here.
constexpr int Normal = QFont::Normal;
constexpr int Bold = QFont::Bold;
const char* const Client = "ClientArea";

// Built anew on each call, so the rows that use windowText() pick up the palette in force at that
// moment. The rows of one parent stand in the same order as the stacking test expects. The bottom
// panel starts at y 258 and is 117 high, which ends exactly at the client height of 375.
std::vector<ControlRow> controlTable()
{
    const auto left = Qt::AlignLeft;
    const auto right = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    // Centred both ways. A label's alignment is compared whole, so a row with centre alone also
    // states that no vertical flag is set.
    const auto middle = Qt::AlignHCenter | Qt::AlignVCenter;
    // clang-format off
    return {
        {"LChosenA", Kind::Label, Client, {24, 56, 89, 101}, "Chosen Numbers:", 11, Normal, Yellow, Green, left, true},
        {"Bevel2", Kind::Bevel, Client, {16, 48, 105, 113}, {}, 11, Normal, {}, {}},
        {"LChosenB", Kind::Label, Client, {448, 56, 97, 105}, "Chosen Numbers:", 11, Normal, Yellow, Green, left, true, true, false},
        {"Bevel3", Kind::Bevel, Client, {440, 48, 105, 113}, {}, 11, Normal, {}, {}},
        {"Panel2", Kind::Panel, Client, {0, 258, 573, 117}, {}, 11, Normal, {}, Silver},
        {"Panel1", Kind::Panel, Client, {136, 0, 289, 257}, "Select KENO Numbers", 16, QFont::Black, Maroon, Olive},
        {"btnPlay1", Kind::Button, Client, {16, 16, 105, 25}, "Game &1", 11, Normal, {}, {}},
        {"btnPlay2", Kind::Button, Client, {440, 16, 105, 25}, "Game &2", 11, Normal, {}, {}, {}, false, true, false},

        {"LAHits", Kind::Label, "Panel2", {8, 40, 153, 13}, "", 11, Normal, Black, Silver, centre},
        {"LPlaying", Kind::Label, "Panel2", {8, 8, 161, 13}, "", 11, Bold, Maroon, Silver, left},
        {"LBet", Kind::Label, "Panel2", {488, 8, 33, 17}, "Bet $", 13, Normal, Black, Silver, right},
        {"Lwon", Kind::Label, "Panel2", {64, 88, 113, 17}, "", 16, Bold, Maroon, Silver, middle, false, false},
        {"Lhit", Kind::Label, "Panel2", {8, 24, 161, 13}, "", 11, Bold, Maroon, Silver, left},
        {"LWinLoss", Kind::Label, "Panel2", {177, 72, 136, 33}, "  STAKE: $ 1000", 11, Bold, Red, Aqua, middle},
        {"Bevel1", Kind::Bevel, "Panel2", {176, 72, 137, 33}, {}, 11, Normal, {}, {}},
        {"Lwon2", Kind::Label, "Panel2", {8, 88, 57, 17}, "WON $", 16, Bold, Maroon, Silver, right | Qt::AlignVCenter, false, false},
        {"LBHits", Kind::Label, "Panel2", {8, 56, 153, 13}, "", 11, Normal, windowText(), Silver, centre},
        {"LCHits", Kind::Label, "Panel2", {8, 72, 153, 13}, "", 11, Normal, windowText(), Silver, centre},
        {"Label1", Kind::Label, "Panel2", {368, 64, 89, 13}, "Fast              Slow", 11, Normal, windowText(), Silver, centre},
        {"btnClear", Kind::Button, "Panel2", {176, 40, 177, 33}, "&New Game", 11, Normal, {}, {}},
        {"btnPlay", Kind::Button, "Panel2", {176, 8, 177, 33}, "&Play", 11, Normal, {}, {}},
        {"BitBtn1", Kind::Button, "Panel2", {488, 72, 65, 33}, "E&xit", 11, Normal, {}, {}},
        {"CheckBox1", Kind::CheckBox, "Panel2", {376, 40, 57, 17}, "Sound ", 11, Normal, {}, Silver, {}, false, true, true, true},
        {"SpinEdit1", Kind::BetBox, "Panel2", {488, 24, 65, 34}, "1", 19, Bold, Navy, Aqua},
        {"btnReset", Kind::Button, "Panel2", {312, 72, 41, 33}, "&Reset", 11, Normal, {}, {}},
        {"TrackBar1", Kind::Slider, "Panel2", {360, 80, 105, 28}, {}, 11, Normal, {}, {}},
        {"chkGame3", Kind::CheckBox, "Panel2", {376, 16, 81, 17}, "Play Game 3", 11, Normal, {}, Silver, {}, false, true, true, true},
    };
    // clang-format on
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class LayoutTest : public FormTest {};

TEST_F(LayoutTest, EveryControlHasItsKindParentPlaceTextFontColoursAndStartState)
{
    // The trace puts the row's name into every failure message. A failed ASSERT leaves the whole
    // test, so the rows after it are then not checked; a failed EXPECT goes on.
    for (const ControlRow& row : controlTable()) {
        SCOPED_TRACE(row.name);
        QWidget* w = widget(QString::fromLatin1(row.name));
        // widget() has already recorded a failure for a missing name, but returns null all the
        // same, so the test must stop before using it.
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), row.parent);
        // Rows give places inside a panel's border, while geometry() counts from the panel's outer
        // corner. LAHits at (8, 40) with an origin of (2, 2) is therefore expected at (10, 42).
        // For a parent that is not a Panel the offset stays zero.
        QPoint origin(0, 0);
        if (auto* panel = dynamic_cast<Panel*>(w->parentWidget()))
            origin = panel->clientOrigin();
        EXPECT_EQ(w->geometry(), row.place.translated(origin));
        EXPECT_EQ(w->font().pixelSize(), row.fontPx);
        EXPECT_EQ(w->font().weight(), row.weight);
        // Asks whether the control itself is hidden, not whether it is on screen at the moment, so
        // the answer does not hang on the window being shown.
        EXPECT_EQ(w->isVisibleTo(form.get()), row.visible);
        EXPECT_EQ(w->isEnabled(), row.enabled);

        // There is no default case, so a compiler that checks switches over enums can point out a
        // Kind added without its checks.
        switch (row.kind) {
        case Kind::Label: {
            auto* l = dynamic_cast<OpaqueLabel*>(w);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->text(), row.text);
            EXPECT_EQ(l->textColor(), *row.textColor);
            EXPECT_EQ(l->backgroundColor(), *row.background);
            EXPECT_EQ(l->alignment(), row.alignment);
            EXPECT_EQ(l->wordWrap(), row.wordWrap);
            EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(l->font().family(), "MS Sans Serif");
            break;
        }
        case Kind::Bevel: ASSERT_NE(dynamic_cast<Bevel*>(w), nullptr); break;
        case Kind::Panel: {
            auto* p = dynamic_cast<Panel*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->caption(), row.text);
            EXPECT_EQ(p->backgroundColor(), *row.background);
            // Panel2 has no caption and its row no text colour, so only the board's caption colour
            // is compared.
            if (row.textColor)
                EXPECT_EQ(p->captionColor(), *row.textColor);
            EXPECT_TRUE(p->borderSingle());
            // The place check above takes its offset from the panel itself and would shift along
            // with a wrong origin. This fixed value pins it down.
            EXPECT_EQ(p->clientOrigin(), QPoint(2, 2));
            break;
        }
        case Kind::Button: {
            auto* b = qobject_cast<QPushButton*>(w);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), row.text);
            EXPECT_FALSE(b->isDefault());
            EXPECT_FALSE(b->autoDefault());
            break;
        }
        case Kind::CheckBox: {
            auto* c = qobject_cast<QCheckBox*>(w);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->text(), row.text);
            EXPECT_EQ(c->isChecked(), row.checked);
            // The palette entry shows only what the box would fill with; the pixel check after it
            // shows that the fill really happens.
            EXPECT_EQ(c->palette().color(QPalette::Window), *row.background);
            // Painted: the free space right of the caption shows the box's background.
            EXPECT_EQ(QColor(c->grab().toImage().pixel(c->width() - 1, 0)), *row.background);
            break;
        }
        case Kind::BetBox: {
            auto* b = dynamic_cast<BetBox*>(w);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), row.text);
            // The number is checked apart from the text, as the two can differ: the typed-bet
            // cases further down leave text such as "abc" in the box.
            EXPECT_EQ(b->value(), 1);
            EXPECT_EQ(b->textColor(), *row.textColor);
            EXPECT_EQ(b->backgroundColor(), *row.background);
            break;
        }
        case Kind::Slider: {
            auto* s = qobject_cast<QSlider*>(w);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->orientation(), Qt::Horizontal);
            EXPECT_EQ(s->minimum(), 1);
            EXPECT_EQ(s->maximum(), 1000);
            EXPECT_EQ(s->value(), 500);
            EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
            EXPECT_EQ(s->cursor().shape(), Qt::PointingHandCursor);
            break;
        }
        }
    }
}

// The two panels have different bevels, 1 and 4 wide, yet the table test expects the same client
// origin of (2, 2) for both: the bevels do not push the children inwards.
TEST_F(LayoutTest, PanelsAndBevelsHaveTheirBevelsAndShapes)
{
    Panel* bottom = as<Panel>("Panel2");
    EXPECT_EQ(bottom->bevelOuter(), Panel::BevelCut::Raised);
    EXPECT_EQ(bottom->bevelInner(), Panel::BevelCut::Raised);
    EXPECT_EQ(bottom->bevelWidth(), 1);
    EXPECT_EQ(board()->bevelOuter(), Panel::BevelCut::None);
    EXPECT_EQ(board()->bevelInner(), Panel::BevelCut::Raised);
    EXPECT_EQ(board()->bevelWidth(), 4);
    EXPECT_EQ(board()->font().family(), "Arial Black");

    struct BevelRow {
        const char* name;
        Bevel::Shape shape;
        Bevel::Style style;
    };
    // The row type is named in each element because a range-for over a braced list has to deduce
    // one common type from them.
    for (const BevelRow& row : {BevelRow{"Bevel1", Bevel::Shape::Frame, Bevel::Style::Lowered},
                                BevelRow{"Bevel2", Bevel::Shape::Box, Bevel::Style::Raised},
                                BevelRow{"Bevel3", Bevel::Shape::Box, Bevel::Style::Raised}}) {
        SCOPED_TRACE(row.name);
        Bevel* b = as<Bevel>(row.name);
        EXPECT_EQ(b->shape(), row.shape);
        EXPECT_EQ(b->style(), row.style);
    }
}

// A later control lies above an earlier one, so the creation order is the stacking order.
TEST_F(LayoutTest, ControlsAreStackedInCreationOrder)
{
    // Qt keeps a parent's child widgets in stacking order, the lowest first, and raise() or
    // lower() moves a widget within that list, so the order of children() shows both. Only direct
    // children are listed; helper widgets that Qt names with "qt_" are left out, while an unnamed
    // widget would appear as an empty name and fail the comparison.
    const auto widgetNames = [](QWidget* parent) {
        std::vector<std::string> names;
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->objectName().startsWith("qt_"))
                names.push_back(w->objectName().toStdString());
        return names;
    };
    EXPECT_EQ(widgetNames(widget(Client)),
              (std::vector<std::string>{"LChosenA", "Bevel2", "LChosenB", "Bevel3", "Panel2",
                                        "Panel1", "btnPlay1", "btnPlay2"}));
    // The order matters where controls overlap. btnClear covers rows 40 to 72 and btnPlay rows 8
    // to 40, so in the shared row 40 the later btnPlay is on top; btnClear in turn covers the top
    // row of Bevel1, which starts at 72.
    EXPECT_EQ(widgetNames(widget("Panel2")),
              (std::vector<std::string>{"LAHits", "LPlaying", "LBet", "Lwon", "Lhit", "LWinLoss",
                                        "Bevel1", "Lwon2", "LBHits", "LCHits", "Label1", "btnClear",
                                        "btnPlay", "BitBtn1", "CheckBox1", "SpinEdit1", "btnReset",
                                        "TrackBar1", "chkGame3"}));
    // Cells are 25 wide and high at a pitch of 24, so neighbours overlap by one line, and the
    // ascending order decides that the higher number draws it.
    std::vector<std::string> cells;
    for (int n = 1; n <= BoardNumbers; ++n)
        cells.push_back(cellName(n).toStdString());
    EXPECT_EQ(widgetNames(board()), cells);
}

TEST_F(LayoutTest, EightyCellsFollowTheRowAndColumnRule)
{
    for (int n = 1; n <= BoardNumbers; ++n) {
        SCOPED_TRACE(n);
        NumberCell* c = cell(n);
        ASSERT_NE(c, nullptr);
        const int row = (n - 1) / 10;
        const int column = (n - 1) % 10;
        // The lower four rows sit 40 pixels further down to leave room for the board's caption.
        // Number 40 is in row 3 with top 80; number 45 is in row 4, column 4, with top 48 + 96 =
        // 144 and left 24 + 96 = 120, both before the client origin is added.
        const int top = row < 4 ? 8 + 24 * row : 48 + 24 * row;
        EXPECT_EQ(c->parentWidget(), board());
        EXPECT_EQ(c->geometry(),
                  QRect(24 + 24 * column, top, 25, 25).translated(board()->clientOrigin()));
        EXPECT_EQ(c->number(), n);
        EXPECT_EQ(c->text(), QString::number(n));
        EXPECT_EQ(c->textColor(), windowText());
        EXPECT_EQ(c->backgroundColor(), White);
        EXPECT_EQ(c->font().pixelSize(), 16);
        EXPECT_EQ(c->font().weight(), QFont::Bold);
        EXPECT_EQ(c->font().family(), "MS Sans Serif");
        EXPECT_EQ(c->focusPolicy(), Qt::NoFocus);
        // cellState() also returns Fresh for a description it does not know, but records a failure
        // first, so an unknown wording cannot pass here.
        EXPECT_EQ(cellState(n), CellState::Fresh);
    }
    // Written out here, not taken from the window: the ten design names with a lower-case n.
    int lower = 0;
    // Object names are compared with their case, so a name spelled the other way is a different
    // name and must not be found.
    for (int n : {1, 27, 35, 36, 38, 43, 48, 51, 62, 69}) {
        EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("Lnum%1").arg(n)), nullptr) << n;
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("LNum%1").arg(n)), nullptr) << n;
        ++lower;
    }
    int upper = 0;
    for (int n = 1; n <= BoardNumbers; ++n)
        upper += form->findChild<QWidget*>(QStringLiteral("LNum%1").arg(n)) != nullptr ? 1 : 0;
    // The ten listed numbers leave exactly 70 that must be found with the capital N. A missing or
    // misspelled cell lowers that count.
    EXPECT_EQ(upper + lower, BoardNumbers);
}

TEST_F(LayoutTest, WindowHasAFixedClientAreaBelowTheMenuBarAndNoMaximise)
{
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Zelvora");
    QWidget* client = form->centralWidget();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->objectName(), Client);
    // Compared twice on purpose: once with the window's constants and once with literal numbers,
    // so that changing the constants alone fails the test.
    EXPECT_EQ(client->size(), QSize(GameWindow::ClientWidth, GameWindow::ClientHeight));
    EXPECT_EQ(client->size(), QSize(573, 375));
    // bottom() of a QRect is its last row, y + height - 1, so the client area has to start one
    // further down.
    EXPECT_EQ(client->y(), form->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->size().height(), 375 + form->menuBar()->height());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // With equal minimum and maximum size Qt clamps this request. The events are processed first
    // so that a late layout change would be seen by the check after it.
    form->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(client->size(), QSize(573, 375));

    const QPoint screenCentre = form->screen()->availableGeometry().center();
    // One pixel of slack, because the centre of an even width or height falls between two pixels
    // and is rounded.
    EXPECT_LE(std::abs(form->frameGeometry().center().x() - screenCentre.x()), 1);
    EXPECT_LE(std::abs(form->frameGeometry().center().y() - screenCentre.y()), 1);
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->font().family(), "MS Sans Serif");
}

TEST_F(LayoutTest, PaintedWindowShowsGreenBackgroundAndTheCaptionInTheBoardBand)
{
    const QImage shot = form->centralWidget()->grab().toImage();
    // Both points lie on bare ground: x 5 is left of every control at that height, and x 130 is in
    // the strip between Bevel2, which ends at 120, and the board, which starts at 136.
    EXPECT_EQ(QColor(shot.pixel(5, 200)), Green);
    EXPECT_EQ(QColor(shot.pixel(130, 200)), Green);

    // The caption lies wholly in the band between cell rows 4 and 5, and no cell hides it.
    const QImage boardShot = board()->grab().toImage();
    const QPoint o = board()->clientOrigin();
    // Cell row 4 of the board has its top at 80 and is 25 high, and row 5 starts at 144. With the
    // origin of 2 the band runs from row 107 up to, but not including, row 146.
    const int bandTop = o.y() + 80 + 25;
    const int bandBottom = o.y() + 144;
    int inBand = 0;
    int elsewhere = 0;
    // Only pure maroon is counted. Blended edge pixels of the letters fall into neither counter,
    // which is why the band is held to a lower bound and not to an exact number.
    for (int y = 0; y < boardShot.height(); ++y) {
        for (int x = 0; x < boardShot.width(); ++x)
            if (QColor(boardShot.pixel(x, y)) == Maroon)
                (y >= bandTop && y < bandBottom ? inBand : elsewhere)++;
    }
    EXPECT_GT(inBand, 100);
    EXPECT_EQ(elsewhere, 0);
    // The olive board shows around the cells; neighbouring cells share one black border line.
    EXPECT_EQ(QColor(boardShot.pixel(o.x() + 10, o.y() + 120)), Olive);
    // The first cell covers x 24 to 48 and the second starts at 48, so both have an edge in that
    // column. The pixels on either side must not be black, or the border would be two lines thick.
    const int sharedBorderX = o.x() + 48;
    EXPECT_EQ(QColor(boardShot.pixel(sharedBorderX, o.y() + 20)), Black);
    EXPECT_NE(QColor(boardShot.pixel(sharedBorderX + 1, o.y() + 20)), Black);
    EXPECT_NE(QColor(boardShot.pixel(sharedBorderX - 1, o.y() + 20)), Black);
}

TEST_F(LayoutTest, OnlyTheSliderHasATooltip)
{
    EXPECT_EQ(slider()->toolTip(), "Sound will turn off to speed game");
    // The search goes through all levels, so inner parts such as the bet box's line edit are
    // covered too.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w != slider())
            EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    EXPECT_TRUE(form->toolTip().isEmpty());
}

TEST_F(LayoutTest, MenuBarHoldsTwoCommandsWithoutDropDowns)
{
    auto* bar = form->findChild<QMenuBar*>("MainMenu1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, form->menuBar());
    const QList<QAction*> actions = bar->actions();
    // Must stop the test on failure, since the list is indexed right after.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->objectName(), "Payout1");
    EXPECT_EQ(actions[0]->text(), "Payou&t");
    EXPECT_EQ(actions[1]->objectName(), "Help1");
    EXPECT_EQ(actions[1]->text(), "&Help");
    for (QAction* a : actions) {
        // With no menu attached, a click on the entry triggers the action itself.
        EXPECT_EQ(a->menu(), nullptr);
        EXPECT_TRUE(a->isEnabled());
    }
    actions[0]->trigger();
    actions[1]->trigger();
    // The whole record is compared, so this also shows that building and showing the window called
    // none of the recorded services.
    EXPECT_EQ(services.calls(), (std::vector<std::string>{"help Payout.hlp", "help Zelvora.hlp"}));
}

TEST_F(LayoutTest, ExitShowsItsOwnClosePictureWithAGreyedTwin)
{
    QPushButton* exit = button("BitBtn1");
    EXPECT_FALSE(exit->icon().isNull());
    EXPECT_EQ(exit->iconSize(), QSize(18, 18));
    const QImage normal = exit->icon().pixmap(QSize(18, 18), QIcon::Normal).toImage();
    const QImage disabled = exit->icon().pixmap(QSize(18, 18), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(18, 18));
    // Images of different formats never compare equal, so the picture is first brought to the
    // format the icon returned.
    EXPECT_EQ(normal, exitPixmap().toImage().convertToFormat(normal.format()));
    EXPECT_NE(normal, disabled);
    // The twin is grey: every visible pixel has equal red, green and blue.
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            const QColor c = disabled.pixelColor(x, y);
            // Fully transparent pixels are left out, as their stored colour is never seen.
            if (c.alpha() > 0)
                EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
        }
    }
}

// Focus needs an active window; the offscreen platform activates on request.
class TabOrderTest : public FormTest {
protected:
    // The base SetUp has to run first, because it creates the form. A fatal failure in SetUp keeps
    // the test body from running, so no focus test starts in an inactive window.
    void SetUp() override
    {
        FormTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Starts on btnClear, presses Tab the given number of times and returns the name of the
    // focused control after each press. The start itself is not in the list, so btnClear as the
    // last entry shows that the cycle closes.
    std::vector<std::string> tabCycle(int steps)
    {
        button("btnClear")->setFocus(Qt::TabFocusReason);
        std::vector<std::string> visited;
        for (int i = 0; i < steps; ++i) {
            // The key goes to whichever control has the focus at that step, so a control that kept
            // Tab for itself would show up as a repeated name.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            visited.push_back(f ? f->objectName().toStdString() : "(none)");
        }
        return visited;
    }
};

// Nine controls can take the focus at the start, so nine steps visit the other eight and come
// back.
TEST_F(TabOrderTest, TabVisitsTheBottomPanelThenTheGameButtonsSkippingDisabledGame2)
{
    EXPECT_EQ(tabCycle(9),
              (std::vector<std::string>{"btnPlay", "BitBtn1", "CheckBox1", "SpinEdit1", "btnReset",
                                        "TrackBar1", "chkGame3", "btnPlay1", "btnClear"}));
}

TEST_F(TabOrderTest, AfterAPickGame2JoinsAndTheFixedPlayGame3BoxDrops)
{
    // pick() calls the window's cell handler directly, so no mouse click can disturb the focus.
    pick({5});
    EXPECT_EQ(tabCycle(9),
              (std::vector<std::string>{"btnPlay", "BitBtn1", "CheckBox1", "SpinEdit1", "btnReset",
                                        "TrackBar1", "btnPlay1", "btnPlay2", "btnClear"}));
}

TEST_F(TabOrderTest, NoCellOrLabelEverTakesTheFocus)
{
    const std::set<std::string> stops{"btnClear", "btnPlay",   "BitBtn1",  "CheckBox1", "SpinEdit1",
                                      "btnReset", "TrackBar1", "chkGame3", "btnPlay1",  "btnPlay2"};
    // Thirty steps go round the nine stops three times and three further. btnPlay2 is in the set
    // as a permitted stop although it is still disabled here.
    for (const std::string& name : tabCycle(30))
        EXPECT_EQ(stops.count(name), 1U) << name;
    QTest::mouseClick(cell(8), Qt::LeftButton);
    EXPECT_NE(QApplication::focusWidget(), cell(8));
}

struct BetCase {
    const char* typed;
    const char* shownAfterLeaving;
    int charged;  // one game in play
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in the test
// base class a second time beside TabOrderTest. The active window is needed, since the bet is
// corrected when the focus leaves the box.
class BetBoxInWindowTest : public TabOrderTest, public ::testing::WithParamInterface<BetCase> {};

TEST_P(BetBoxInWindowTest, TypedBetIsClampedOnLeavingAndTheDrawUsesIt)
{
    const BetCase& c = GetParam();
    // One picked number puts exactly one game in play, so the bet is charged once.
    pick({5});
    betBox()->setFocus(Qt::TabFocusReason);
    // Selected first, so that the typed text replaces the "1" instead of being added to it.
    betBox()->lineEdit()->selectAll();
    QTest::keyClicks(betBox(), QString::fromLatin1(c.typed));
    QTest::keyClick(betBox(), Qt::Key_Tab);
    EXPECT_EQ(betBox()->text(), QString::fromLatin1(c.shownAfterLeaving));
    const int before = game.stake();
    // The draw is over when this returns, because the fake's pauses do not wait, so the label and
    // the stake can be read straight away.
    form->onPlayClicked();
    EXPECT_EQ(labelText("Lhit"), QStringLiteral("Deduct $%1 for EACH game").arg(c.charged));
    // The stake loses the bet and gains the bet times the multiple for one number picked. With
    // "250" typed and a stake of 1000 that is 1000 - 100 + 100 times the multiple. isDrawn()
    // repeats the draw from the same seed, so it knows whether 5 is a hit.
    EXPECT_EQ(game.stake(),
              before - c.charged + c.charged * PayTable::payMultiple(1, isDrawn(5) ? 1 : 0));
}

// Whole numbers are brought into 1 to 100: 250 becomes 100, and 0 and -5 become 1. Text that is
// not a whole number stays as typed but costs 1. 37 is within range and passes unchanged.
INSTANTIATE_TEST_SUITE_P(Bets, BetBoxInWindowTest,
                         ::testing::Values(BetCase{"250", "100", 100}, BetCase{"0", "1", 1},
                                           BetCase{"-5", "1", 1}, BetCase{"1.5", "1.5", 1},
                                           BetCase{"abc", "abc", 1}, BetCase{"37", "37", 37}));

TEST_F(LayoutTest, BetBoxArrowsAndKeysStopAtTheBounds)
{
    BetBox* bet = betBox();
    bet->setValue(1);
    QTest::mouseClick(betBoxArrow(*bet, QStringLiteral("Down")), Qt::LeftButton);
    EXPECT_EQ(bet->value(), 1);
    // The step from 1 to 2 also shows that clicks on the arrows take effect, so an unchanged value
    // at a bound is not merely a missed click.
    QTest::mouseClick(betBoxArrow(*bet, QStringLiteral("Up")), Qt::LeftButton);
    EXPECT_EQ(bet->value(), 2);
    bet->setValue(100);
    QTest::mouseClick(betBoxArrow(*bet, QStringLiteral("Up")), Qt::LeftButton);
    EXPECT_EQ(bet->value(), 100);
    QTest::keyClick(bet, Qt::Key_Down);
    EXPECT_EQ(bet->value(), 99);
}

}  // namespace
}  // namespace zelvora

namespace zelvora {
namespace {

// A disabled check box's caption stays readable on the silver panel.
TEST_F(LayoutTest, DisabledPlayGame3CaptionIsDrawnInGrey)
{
    // The first pick is what disables the Play Game 3 box.
    pick({5});
    QCheckBox* box = checkBox("chkGame3");
    ASSERT_FALSE(box->isEnabled());
    const QImage shot = box->grab().toImage();
    int grey = 0;
    for (int y = 0; y < shot.height(); ++y) {
        // Starts at column 20 to leave out the check mark's square on the left, whose dark pixels
        // would otherwise count as caption.
        for (int x = 20; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Counts dark neutral pixels: red below 150 and neighbouring channels less than 8
            // apart. (128, 128, 128) counts, the silver ground at 192 does not.
            grey += c.red() < 150 && std::abs(c.red() - c.green()) < 8
                && std::abs(c.green() - c.blue()) < 8;
        }
    }
    EXPECT_GT(grey, 40);
}

// Under a scheme whose window text is not black, the start shows that colour where the design
// names window text, and New Game's fresh cells are black all the same.
// Qt makes the platform window before it lays out a window being shown; a window still at
// Qt's default size then reached the window manager at 640x480 first and was centred for it.
TEST(WindowBeforeShowTest, HasItsFixedSizeBeforeItIsFirstShown)
{
    // Built by hand and not with FormTest, whose SetUp shows the window. The services and the game
    // come before the form so that they are destroyed after it.
    FakeWindowServices services;
    GameState game;
    GameWindow form(game, services);
    ASSERT_FALSE(form.isVisible());
    EXPECT_EQ(form.size(), form.minimumSize());
    EXPECT_EQ(form.size(), form.maximumSize());
    EXPECT_EQ(form.centralWidget()->size(), QSize(573, 375));
}

TEST(WindowTextColourTest, StartUsesTheSchemesWindowTextAndNewGameBlack)
{
    // The application palette is shared by the whole test program, so it has to be put back for
    // the tests that follow. The checks in between are EXPECTs, because a failed ASSERT would
    // return before the restore.
    const QPalette saved = QApplication::palette();
    QPalette scheme = saved;
    const QColor navyText(0, 0, 96);
    scheme.setColor(QPalette::WindowText, navyText);
    // Set before the window is built, since the test is about the colours a window starts with.
    QApplication::setPalette(scheme);
    {
        FakeWindowServices services;
        GameState game;
        GameWindow form(game, services);
        for (const char* name : {"LBHits", "LCHits", "Label1"})
            EXPECT_EQ(form.findChild<OpaqueLabel*>(name)->textColor(), navyText) << name;
        // This label's black is fixed by the design, so the scheme must not reach it.
        EXPECT_EQ(form.findChild<OpaqueLabel*>("LAHits")->textColor(), Black);
        for (int n = 1; n <= BoardNumbers; ++n)
            EXPECT_EQ(form.findChild<NumberCell*>(cellName(n))->textColor(), navyText) << n;
        form.onNewGameClicked();
        for (int n = 1; n <= BoardNumbers; ++n)
            EXPECT_EQ(form.findChild<NumberCell*>(cellName(n))->textColor(), Black) << n;
    }
    QApplication::setPalette(saved);
}

// The style outlines buttons and the slider's groove in a shade of their window colour; on the
// silver bottom panel that must come from the silver, not from the green of the window around it.
TEST_F(LayoutTest, ControlsOnTheBottomPanelShowNoGreen)
{
    // Counts visible pixels whose green exceeds both red and blue by more than 40. The window's
    // (0, 128, 0) counts; silver and other greys do not, and neither does aqua, whose blue equals
    // its green.
    const auto greenPixels = [](const QImage& image) {
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.alpha() > 0 && c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            }
        }
        return green;
    };
    // The exit picture has its green sign.
    const int inExitPicture = greenPixels(exitPixmap().toImage());
    for (const char* name :
         {"btnPlay", "btnClear", "btnReset", "BitBtn1", "TrackBar1", "CheckBox1", "chkGame3"}) {
        // The name is turned into a string because comparing two char pointers would compare
        // addresses. For the exit button the count must match the picture's own exactly, so a
        // picture that is not drawn fails as well.
        const int allowed = std::string(name) == "BitBtn1" ? inExitPicture : 0;
        EXPECT_EQ(greenPixels(widget(name)->grab().toImage()), allowed) << name;
    }
}

// The window's fixed colours were chosen with the standard scheme's 3D colours: white highlight
// and gray shadow, whatever the desktop's theme makes of its own. The greyed list is embossed
// in them, and the bevels are drawn in them.
TEST_F(LayoutTest, EmbossAndBevelsUseTheStandardHighlightAndShadow)
{
    const QColor Gray(128, 128, 128);
    // Large strokes, so that the text has pixels of its pure colours, not only blended edges.
    QFont large = label("LChosenB")->font();
    // Only the font grows; the label keeps its laid-out size. The label is disabled from the
    // start, which is what makes it draw embossed.
    large.setPixelSize(40);
    label("LChosenB")->setFont(large);
    const QImage list = label("LChosenB")->grab().toImage();
    int shadow = 0;
    int highlight = 0;
    for (int y = 0; y < list.height(); ++y) {
        for (int x = 0; x < list.width(); ++x) {
            // Exact comparison, so blended edge pixels count for neither colour.
            shadow += QColor(list.pixel(x, y)) == Gray;
            highlight += QColor(list.pixel(x, y)) == White;
        }
    }
    EXPECT_GT(shadow, 10);
    EXPECT_GT(highlight, 10);

    // A raised box: highlight on its top and left, shadow on its bottom and right.
    const QImage box = widget("Bevel2")->grab().toImage();
    // Sampled halfway along the edges, away from the corners where the two colours meet.
    EXPECT_EQ(QColor(box.pixel(0, box.height() / 2)), White);
    EXPECT_EQ(QColor(box.pixel(box.width() - 1, box.height() / 2)), Gray);
    EXPECT_EQ(QColor(box.pixel(box.width() / 2, box.height() - 1)), Gray);
    // The bottom panel's raised bevel inside its sunken border.
    const QImage bottom = widget("Panel2")->grab().toImage();
    const QPoint o = board()->clientOrigin();
    // The origin is read from the board, but both panels have (2, 2). Column 2 is the first one
    // inside the border, and 573 - 1 - 2 = 570 is its mirror on the right. No control touches
    // either column at row 50.
    EXPECT_EQ(QColor(bottom.pixel(o.x(), 50)), White);
    EXPECT_EQ(QColor(bottom.pixel(bottom.width() - 1 - o.x(), 50)), Gray);
}

// The slider's track is one plain channel wherever the thumb stands: no band of colour runs
// from its end to the thumb.
TEST_F(LayoutTest, TheSliderShowsNoSelectionBand)
{
    // Both ends and the start value. A band drawn from either end of the track would be at its
    // longest with the thumb at one of the extremes.
    for (int position : {1, 500, 1000}) {
        slider()->setValue(position);
        const QImage shot = slider()->grab().toImage();
        int band = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Counts pixels with a clear tint, where channels differ by more than 40. White,
                // black and greys have equal channels and never count.
                band +=
                    c.blue() > c.red() + 40 || c.red() > c.blue() + 40 || c.green() > c.red() + 40;
            }
        }
        EXPECT_EQ(band, 0) << position;
    }
}

// Fixed-size controls never grow, so their captions must fit as laid out.
TEST_F(LayoutTest, CaptionsFitTheirFixedSizes)
{
    for (const char* name : {"CheckBox1", "chkGame3"}) {
        QCheckBox* box = checkBox(name);
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        // initFrom() copies state and geometry from the widget but knows nothing of its caption,
        // which has to be set by hand.
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // The trailing blank of "Sound " is trimmed, since nothing visible is lost if it does not
        // fit.
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text().trimmed()), contents.width())
            << name;
    }
    for (const char* name :
         {"btnPlay1", "btnPlay2", "btnClear", "btnPlay", "btnReset", "BitBtn1"}) {
        QPushButton* b = button(name);
        // The ampersand only marks the shortcut letter and is not drawn, so "E&xit" is measured as
        // "Exit".
        const int textWidth = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
        // A button without an icon still reports an icon size, so the factor drops it there. For
        // BitBtn1 the 18 pixels count: 65 - 8 - 18 leaves 39 for its text. The 8 pixels are kept
        // free for the button's edges.
        EXPECT_LE(textWidth + b->iconSize().width() * !b->icon().isNull(), b->width() - 8) << name;
    }
    for (const char* name : {"Label1", "LBet", "Lwon2"}) {
        OpaqueLabel* l = label(name);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << name;
    }
    // The smallest 32-bit integer has the longest decimal form, sign included, so a stake of any
    // other value needs no more digits. The text is only measured and never set on the label.
    EXPECT_LE(label("LWinLoss")->fontMetrics().horizontalAdvance("  STAKE $-2147483648"),
              label("LWinLoss")->width());
}

}  // namespace
}  // namespace zelvora
