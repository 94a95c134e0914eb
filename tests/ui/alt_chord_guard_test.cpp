// SPDX-License-Identifier: MIT
// Alt and the menu bar: Alt pressed and released alone lights the bar's first item, as players
// expect; Alt used for a button's mnemonic in a draw leaves the bar dark, also as the
// accessibility bridge (a screen reader running) sends Alt on again after the screen reader
// has seen it.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <string>

#include "tests/ui/form_fixture.h"

namespace zelvora {
namespace {

// The keys as typed reach the window's platform window; the bridge sends each one on to the
// window afterwards, as a plain event.
void typed(QWidget* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (type == QEvent::KeyPress)
        QTest::keyPress(window, key, modifiers);
    else
        QTest::keyRelease(window, key, modifiers);
}

void sentOn(QWidget* window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(window, &event);
}

struct AltCase {
    const char* name;
    std::function<void(QWidget*)> keys;
    bool lit;
};

class AltChordTest : public FormTest, public ::testing::WithParamInterface<AltCase> {};

TEST_P(AltChordTest, LightsTheMenuBarOnlyForAltAlone)
{
    const AltCase& c = GetParam();
    pick({5});
    QMenuBar* bar = form->menuBar();
    QString lit;
    bool dark = false;
    // Early in the draw, where the focus is on no control.
    services.atPump(2, [&] {
        dark = bar->activeAction() == nullptr;
        c.keys(form.get());
        QCoreApplication::processEvents();
        if (const QAction* item = bar->activeAction())
            lit = item->objectName();
    });
    form->onPlayClicked();
    EXPECT_TRUE(dark);
    EXPECT_EQ(lit.toStdString(), c.lit ? "Payout1" : "");
}

constexpr Qt::KeyboardModifiers NoMod = Qt::NoModifier;
constexpr Qt::KeyboardModifiers AltMod = Qt::AltModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, AltChordTest,
    ::testing::Values(AltCase{"AltAlone",
                              [](QWidget* w) {
                                  typed(w, QEvent::KeyPress, Qt::Key_Alt, NoMod);
                                  typed(w, QEvent::KeyRelease, Qt::Key_Alt, AltMod);
                              },
                              true},
                      // Exit by its mnemonic, Alt let go before X.
                      AltCase{"ExitByAltXReleasingAltFirst",
                              [](QWidget* w) {
                                  typed(w, QEvent::KeyPress, Qt::Key_Alt, NoMod);
                                  typed(w, QEvent::KeyPress, Qt::Key_X, AltMod);
                                  typed(w, QEvent::KeyRelease, Qt::Key_Alt, AltMod);
                                  typed(w, QEvent::KeyRelease, Qt::Key_X, NoMod);
                              },
                              false},
                      // As heard with Orca: the bridge sends Alt's press on before its release
                      // comes, and the press of X, taken as Exit's mnemonic, never.
                      AltCase{"ExitByAltXWithTheBridge",
                              [](QWidget* w) {
                                  typed(w, QEvent::KeyPress, Qt::Key_Alt, NoMod);
                                  typed(w, QEvent::KeyPress, Qt::Key_X, AltMod);
                                  sentOn(w, QEvent::KeyPress, Qt::Key_Alt, AltMod);
                                  typed(w, QEvent::KeyRelease, Qt::Key_Alt, AltMod);
                                  sentOn(w, QEvent::KeyRelease, Qt::Key_Alt, NoMod);
                                  typed(w, QEvent::KeyRelease, Qt::Key_X, NoMod);
                                  sentOn(w, QEvent::KeyRelease, Qt::Key_X, NoMod);
                              },
                              false}),
    [](const ::testing::TestParamInfo<AltCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvora
