// The icon resources as a program linking zelvora_icons sees them: both images present under
// their resource names without any explicit initialisation, at their drawn sizes, within 16
// colours, yellow on black.
#include "app_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <string>

namespace {

struct IconCase {
    const char* path;
    int size;
};

class IconResource : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconResource, IsADrawnSizeImageOfAtMostSixteenColoursYellowOnBlack)
{
    const IconCase c = GetParam();
    const QImage image(QString::fromLatin1(c.path));
    ASSERT_FALSE(image.isNull()) << c.path << " is not in the linked resources";
    EXPECT_EQ(image.size(), QSize(c.size, c.size));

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
    EXPECT_EQ(image.pixel(c.size - 1, c.size - 1), qRgb(0, 0, 0));
    EXPECT_GT(yellow, c.size * c.size / 10);
    EXPECT_LT(yellow, c.size * c.size / 2);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, IconResource,
                         ::testing::Values(IconCase{":/zelvora/icons/zelvora-16.xpm", 16},
                                           IconCase{":/zelvora/icons/zelvora-32.xpm", 32}),
                         [](const ::testing::TestParamInfo<IconCase>& info) {
                             return "Size" + std::to_string(info.param.size);
                         });

TEST(AppIcon, OffersBothDrawnSizesUnscaled)
{
    const QIcon icon = zelvora::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    // The 16-pixel image is the drawn one, not the 32 scaled down.
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_RGB32),
              QImage(QStringLiteral(":/zelvora/icons/zelvora-16.xpm"))
                  .convertToFormat(QImage::Format_RGB32));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
