// SPDX-License-Identifier: MIT
// Whether the environment names a display at all, as both programs ask before Qt starts.
#include <gtest/gtest.h>

#include "platform/display_check.h"

namespace zelvora {
namespace {

TEST(DisplayCheck, AnyDisplayOrPlatformCounts)
{
    EXPECT_FALSE(DisplayCheck::displayConfigured({}, {}, {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured("offscreen", {}, {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured({}, ":0", {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured({}, {}, "wayland-0"));
}

}  // namespace
}  // namespace zelvora
