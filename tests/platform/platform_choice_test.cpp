// SPDX-License-Identifier: MIT
// Which platform the programs ask Qt for, and what they say when no display answers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_check.h"
#include "platform/platform_choice.h"

namespace zelvora {
namespace {

// Checks which Qt platform is picked from the display variables, how that pick becomes an argument
// list, and what is said when no display can be opened. The tests of preferred and message pass
// every value in, so the environment of the machine running them does not matter. The
// PlatformChoice constructor is tested through real environment variables instead, which the
// fixture saves and restores.
TEST(PlatformChoice, WaylandSessionsWithXWaylandRunThroughX11UnlessThePlayerChose)
{
    struct Case {
        const char* what;
        QByteArray platform, x11, wayland, session, wanted;
    };
    // An empty wanted means that Qt is left to its own choice. In "xcb;wayland" Qt tries the names
    // in order, so wayland is used only if xcb fails to start.
    const Case cases[] = {
        {"GNOME or KDE on Wayland, XWayland running",
         {},
         ":1",
         "wayland-0",
         "wayland",
         "xcb;wayland"},
        {"a Wayland display named, no session type", {}, ":1", "wayland-0", {}, "xcb;wayland"},
        {"a Wayland session whose socket is the default one",
         {},
         ":1",
         {},
         "wayland",
         "xcb;wayland"},
        {"the player asked for Wayland", "wayland", ":1", "wayland-0", "wayland", {}},
        {"the player asked for X11", "xcb", ":1", "wayland-0", "wayland", {}},
        {"a Wayland session without XWayland", {}, {}, "wayland-0", "wayland", {}},
        {"an X11 session", {}, ":0", {}, "x11", {}},
        {"X11 with no session type", {}, ":0", {}, {}, {}},
        {"no display at all", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformChoice::preferred(c.platform, c.x11, c.wayland, c.session), c.wanted)
            << c.what;
}

// Sets the display variables for one test and puts them back after it.
class DisplayEnvironment : public ::testing::Test {
protected:
    static constexpr const char* Names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    void SetUp() override
    {
        for (const char* name : Names)
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    void TearDown() override
    {
        for (const Saved& each : saved_)
            if (each.set)
                qputenv(each.name, each.value);
            else
                qunsetenv(each.name);
    }

private:
    // The flag is kept apart from the value because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

TEST_F(DisplayEnvironment, TheApplicationGetsTheProgramAndOnlyThePlatform)
{
    char program[] = "zelvora";
    // Set but empty counts as no choice by the player, so the platform argument is still expected
    // below.
    qputenv("QT_QPA_PLATFORM", "");
    qputenv("DISPLAY", ":7");
    qputenv("WAYLAND_DISPLAY", "wayland-3");
    {
        PlatformChoice chosen(program);
        ASSERT_EQ(chosen.argc(), 3);
        EXPECT_STREQ(chosen.argv()[0], "zelvora");
        EXPECT_STREQ(chosen.argv()[1], "-platform");
        EXPECT_STREQ(chosen.argv()[2], "xcb;wayland");
        // The list ends in a null pointer that argc does not count, as main's own argv does.
        EXPECT_EQ(chosen.argv()[3], nullptr);
    }
    // Changed before the second object is built, since a platform named here must leave just the
    // program name: argc 1 and a null at index 1.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PlatformChoice left(program);
    EXPECT_EQ(left.argc(), 1);
    EXPECT_EQ(left.argv()[1], nullptr);
}

TEST(DisplayCheck, TheMessageSaysWhatWasNamedThatDidNotAnswer)
{
    struct Case {
        QByteArray platform, x11, wayland, wanted;
    };
    // Only variables with a value are listed, in the order QT_QPA_PLATFORM, WAYLAND_DISPLAY,
    // DISPLAY; with none set the wording changes altogether.
    const Case cases[] = {
        {{}, {}, {}, "no X11 or Wayland display is available (is DISPLAY set?)"},
        {{}, ":59999", {}, "no display answers there (DISPLAY=:59999)"},
        {{}, ":1", "wayland-9", "no display answers there (WAYLAND_DISPLAY=wayland-9, DISPLAY=:1)"},
        {"wayland",
         {},
         "wayland-9",
         "no display answers there (QT_QPA_PLATFORM=wayland, "
         "WAYLAND_DISPLAY=wayland-9)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayCheck::message("zelvora", c.platform, c.x11, c.wayland),
                  "zelvora: cannot open a display: " + c.wanted);
}

}  // namespace
}  // namespace zelvora
