// SPDX-License-Identifier: MIT
// The focus frame of the window's push buttons, check boxes and slider, each through the style
// the window gives it: a ring of the window text colour round the control with the focus once
// the keyboard is in use in its window, and not one pixel changed before that.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/application_style.h"
#include "ui/compact_check_style.h"
#include "ui/focus_frame.h"
#include "ui/track_bar_style.h"

namespace zelvora {
namespace {

bool onRing(const QRect& ring, const QPoint& p)
{
    const QRect inner =
        ring.adjusted(FocusFrame::Width, FocusFrame::Width, -FocusFrame::Width, -FocusFrame::Width);
    return ring.contains(p) && !inner.contains(p);
}

class FocusFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        auto* button = new QPushButton(QStringLiteral("&Play"), &window);
        button->setStyle(&application);
        button->setGeometry(10, 10, 177, 33);
        auto* box = new QCheckBox(QStringLiteral("Sound "), &window);
        box->setStyle(&check);
        box->setGeometry(10, 60, 57, 17);
        auto* slider = new QSlider(Qt::Horizontal, &window);
        slider->setStyle(&track);
        slider->setGeometry(10, 100, 105, 28);
        // The ring: inside the button's bevel, round the whole box and the whole slider.
        controls = {{button, QRect(3, 3, 171, 27)},
                    {box, QRect(0, 0, 57, 17)},
                    {slider, QRect(0, 0, 105, 28)}};
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ApplicationStyle application;
    CompactCheckStyle check;
    TrackBarStyle track;
    QWidget window;
    std::vector<std::pair<QWidget*, QRect>> controls;
};

TEST_F(FocusFrameTest, ARingOfWindowTextShowsOnlyOnceTheKeyboardIsInUse)
{
    for (const auto& [control, ring] : controls) {
        const std::string name = control->metaObject()->className();
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << name;
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage mouse = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        window.setAttribute(Qt::WA_KeyboardFocusChange, true);
        const QImage keys = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(mouse.size(), keys.size()) << name;
        const QRgb text = control->palette().color(QPalette::WindowText).rgb();
        // The platform style's own focus mark (a tint) may change at the keyboard too; the
        // ring is ours, whole, and only with the keyboard in use and the focus on the control.
        const auto ringOfText = [&](const QImage& image) {
            int pixels = 0;
            int ofText = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (onRing(ring, QPoint(x, y))) {
                        ++pixels;
                        ofText += image.pixel(x, y) == text ? 1 : 0;
                    }
            return pixels > 0 && ofText == pixels;
        };
        EXPECT_TRUE(ringOfText(keys)) << name;
        EXPECT_FALSE(ringOfText(mouse)) << name;
        window.setFocus();
        EXPECT_FALSE(ringOfText(control->grab().toImage().convertToFormat(QImage::Format_RGB32)))
            << name;
    }
}

// Qt shows the keyboard's focus only after Tab; the application's style shows it from any key
// in the window, F6 onto the board or Alt+P as well, and hides it at a click.
TEST_F(FocusFrameTest, AKeyInTheWindowShowsTheFramesAndAClickHidesThem)
{
    application.polish(qApp);
    QWidget* button = controls.front().first;
    button->setFocus();
    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    QTest::keyClick(button, Qt::Key_F6);
    EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_FALSE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    QTest::keyClick(button, Qt::Key_Alt);
    EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    application.unpolish(qApp);
}

}  // namespace
}  // namespace zelvora
