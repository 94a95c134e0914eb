// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "ui/widgets/text_contrast.h"

namespace zelvora {
namespace {

TEST(ContrastRatio, FollowsTheWcagFormula)
{
    struct {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0, 255, 255), QColor(0, 255, 255), 1.0},
        // The greys the window used to draw disabled text in, on aqua and on silver.
        {QColor(190, 190, 190), QColor(0, 255, 255), 1.48},
        {QColor(128, 128, 128), QColor(0, 255, 255), 3.15},
        {QColor(128, 128, 128), QColor(192, 192, 192), 2.17},
        // Navy on aqua, the bet box's own colours.
        {QColor(0, 0, 128), QColor(0, 255, 255), 12.77},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
}

TEST(ReadableGrey, IsTheNearestGreyToTheUsualThatReadsOnEachGround)
{
    struct {
        const char* ground;
        QColor background;
        int grey;  // the expected grey level
    } cases[] = {
        // Worked out independently of the code, by the same formula.
        {"aqua", QColor(0, 255, 255), 103},    {"silver", QColor(192, 192, 192), 79},
        {"white", QColor(255, 255, 255), 118}, {"green", QColor(0, 128, 0), 240},
        {"navy", QColor(0, 0, 128), 136},      {"black", QColor(0, 0, 0), 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        const QColor grey = readableGreyOn(c.background);
        EXPECT_EQ(grey.name().toStdString(), QColor(c.grey, c.grey, c.grey).name().toStdString());
        EXPECT_GE(contrastRatio(grey, c.background), ReadableContrast);
        // Nearest: one step back towards the usual grey no longer reads.
        if (c.grey != 128) {
            const int back = c.grey < 128 ? c.grey + 1 : c.grey - 1;
            EXPECT_LT(contrastRatio(QColor(back, back, back), c.background), ReadableContrast);
        }
    }
}

}  // namespace
}  // namespace zelvora
