// SPDX-License-Identifier: MIT
// The game's icon as a program linking zelvora_icons gets it: both drawn images, each at its
// own size and identical to the committed XPM, within 16 colours, yellow on black.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

#include <string>

#include "app_icon.h"

namespace {

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, IsTheDrawnImageOfAtMostSixteenColoursYellowOnBlack)
{
    const int size = GetParam();
    const QIcon icon = zelvora::appIcon();
    ASSERT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage image =
        icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(size, size));

    // The image drawn for this size, not another one scaled.
    const QString file = QStringLiteral(ZELVORA_ICON_DIR "/zelvora-%1.xpm").arg(size);
    const QImage drawn(file);
    ASSERT_FALSE(drawn.isNull()) << file.toStdString();
    EXPECT_EQ(image, drawn.convertToFormat(QImage::Format_RGB32));

    QSet<QRgb> colours;
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p);
            yellow += (qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 0) ? 1 : 0;
        }
    }
    EXPECT_LE(colours.size(), 16);
    // A black ground (the corners lie clear of the word), with the word taking a fair share.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(size - 1, size - 1), qRgb(0, 0, 0));
    EXPECT_GT(yellow, size * size / 10);
    EXPECT_LT(yellow, size * size / 2);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, AppIconSize, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Size" + std::to_string(info.param);
                         });

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
