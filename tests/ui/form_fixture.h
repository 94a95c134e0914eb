// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/draw_deck.h"
#include "tests/ui/fake_window_services.h"
#include "ui/cell_names.h"
#include "ui/cell_state.h"
#include "ui/game_window.h"
#include "ui/widgets/bet_box.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/number_cell.h"
#include "ui/widgets/opaque_label.h"
#include "ui/widgets/panel.h"

namespace zelvora {

// Gives window tests a real, shown GameWindow whose outside effects go to a fake, and short ways
// to reach its controls. SetUp builds the window on the fake services and shows it, and TearDown
// undoes that in a fixed order. Lookups go by object name through one finder that reports a
// missing name as a test failure, with typed wrappers on top. The draw helpers replay the fake's
// seed on a deck of their own, so a test can tell beforehand which numbers the window will reveal.
inline QString cellName(int number)
{
    return cellObjectName(number);
}

// A live window on the offscreen platform with a recording fake behind it.
class FormTest : public ::testing::Test {
public:
    void SetUp() override
    {
        form = std::make_unique<GameWindow>(game, services);
        form->show();
    }
    void TearDown() override
    {
        // Probes and pump actions capture the test's locals; none may outlive its body.
        services.setProbe({});
        form.reset();
    }

    QWidget* widget(const QString& name) const
    {
        auto* found = form->findChild<QWidget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template<class T>
    T* as(const QString& name) const
    {
        auto* found = dynamic_cast<T*>(widget(name));
        EXPECT_NE(found, nullptr) << name.toStdString() << " has the wrong kind";
        return found;
    }
    OpaqueLabel* label(const QString& name) const { return as<OpaqueLabel>(name); }
    QString labelText(const QString& name) const { return label(name)->text(); }
    QPushButton* button(const QString& name) const { return as<QPushButton>(name); }
    QCheckBox* checkBox(const QString& name) const { return as<QCheckBox>(name); }
    BetBox* betBox() const { return as<BetBox>(QStringLiteral("SpinEdit1")); }
    QSlider* slider() const { return as<QSlider>(QStringLiteral("TrackBar1")); }
    Panel* board() const { return as<Panel>(QStringLiteral("Panel1")); }
    NumberCell* cell(int number) const { return as<NumberCell>(cellName(number)); }
    // A cell's state as a screen reader is told it, in the words of its description.
    CellState cellState(int number) const
    {
        static const std::pair<const char*, CellState> words[] = {
            {"not picked", CellState::Fresh},
            {"picked on card A", CellState::PickedA},
            {"picked on card B", CellState::PickedB},
            {"not drawn", CellState::Dimmed},
            {"drawn", CellState::Drawn}};
        const QString said = cell(number)->stateDescription();
        for (const auto& [text, state] : words)
            if (said == QLatin1String(text))
                return state;
        ADD_FAILURE() << "cell " << number << " is described as '" << said.toStdString() << "'";
        return CellState::Fresh;
    }

    void pick(std::initializer_list<int> numbers)
    {
        // Calls the click handler directly, in list order, without any mouse events.
        for (int n : numbers)
            form->onCellClicked(n);
    }

    // The numbers a draw with the fake's seed reveals, in order.
    DrawDeck::Drawn expectedDraw() const
    {
        // A fresh deck per call keeps the result dependent on the seed alone, as it stands at the
        // time of the call.
        DrawDeck deck;
        deck.shuffle(services.seed);
        return deck.drawnNumbers();
    }
    bool isDrawn(int number) const
    {
        for (int n : expectedDraw())
            if (n == number)
                return true;
        return false;
    }
    // The smallest board numbers that the fixed draw leaves out.
    std::vector<int> undrawn(int howMany) const
    {
        std::vector<int> out;
        // If the draw held 1 and 3, undrawn(2) would give 2 and 4. Asking for more than the board
        // has left returns a shorter list.
        for (int n = 1; n <= BoardNumbers && static_cast<int>(out.size()) < howMany; ++n)
            if (!isDrawn(n))
                out.push_back(n);
        return out;
    }

    // Whether a draw runs, as a direct call of Reset's handler finds out: ignored during a
    // draw, otherwise it beeps and resets the stake (so ask this in a draw, or where that
    // reset does not matter).
    bool drawRuns()
    {
        const auto beeps = [this] {
            return std::count_if(
                services.calls().begin(), services.calls().end(),
                [](const std::string& line) { return line.rfind("beep", 0) == 0; });
        };
        const auto before = beeps();
        form->onResetClicked();
        return beeps() == before;
    }

    FakeWindowServices services;
    GameState game;
    std::unique_ptr<GameWindow> form;
};

}  // namespace zelvora
