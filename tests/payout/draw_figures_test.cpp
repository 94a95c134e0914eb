// SPDX-License-Identifier: MIT
// The pieces that make Payout.hlp: the count over seeds against the deck seed by seed, the check
// that stops the build when the count and the worked-out chances disagree, the choice of the
// cards, and the writing of both files or neither.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "tools/payout/chance_picture.h"
#include "tools/payout/draw_figures.h"
#include "tools/payout/payout_files.h"

namespace zelvora {
namespace {

// The game's generator, but not its type: the deck then calls it through the virtual interface.
class SameGenerator : public RandomSource {};

// Builds the reference figures the slow way: one deck, shuffled for every seed from first up to
// but not including last, with each draw read back from it. Each entry of orders is a ranking, and
// its first k numbers are the card for k picks, so hits is indexed by family, picks and hits.
SeedCount::Result countedOneByOne(std::uint32_t first, std::uint32_t last,
                                  const std::array<SeedCount::CardOrder, 2>& orders)
{
    SeedCount::Result result;
    // The same deck serves every seed, so the comparison also relies on shuffle depending on the
    // seed alone and not on the draw before it.
    DrawDeck deck;
    for (std::uint32_t seed = first; seed < last; ++seed) {
        deck.shuffle(seed);
        const auto drawn = deck.drawnNumbers();
        for (const int n : drawn)
            ++result.drawn[static_cast<std::size_t>(n)];
        for (std::size_t family = 0; family < 2; ++family) {
            // Each seed adds exactly one to every family and card size, even when nothing is hit.
            // If a draw holds 21 and 22 but not 20, the first family scores 1 hit for one pick, 1
            // for two picks and 2 for three.
            for (int k = 1; k <= MaxPicks; ++k) {
                int hits = 0;
                for (int r = 0; r < k; ++r)
                    hits += std::count(drawn.begin(), drawn.end(),
                                       orders[family][static_cast<std::size_t>(r)]);
                ++result.hits[family][static_cast<std::size_t>(k)][static_cast<std::size_t>(hits)];
            }
        }
        ++result.seeds;
    }
    return result;
}

TEST(SeedCount, CountsWhatTheDeckDrawsSeedBySeedOnAnyNumberOfThreads)
{
    const std::array<SeedCount::CardOrder, 2> orders{
        SeedCount::CardOrder{21, 20, 22, 19, 23, 18, 24, 17, 25, 16, 26, 15, 27, 14, 28},
        SeedCount::CardOrder{80, 1, 40, 41, 79, 2, 39, 42, 78, 3, 38, 43, 77, 4, 37}};
    // The range is half open: {7, 9} is two seeds for eight threads and {50, 50} is none. 4,000
    // seeds on 3 threads and 3,333 on 4 do not divide evenly, so shares of unequal size are
    // covered too.
    struct Case {
        std::uint32_t first, last;
        int threads;
        bool virtualSource;
    } cases[] = {
        {0, 3000, 1, false},
        {86'396'000, 86'400'000, 3, false},
        {12'345, 15'678, 4, true},
        // More threads than seeds, and no seeds at all.
        {7, 9, 8, false},
        {50, 50, 2, false},
    };
    for (const Case& c : cases) {
        // An empty factory leaves the generator to count itself. Both ways must give the figures
        // of the plain deck.
        const SeedCount::SourceFactory source = c.virtualSource
            ? SeedCount::SourceFactory([] { return std::make_unique<SameGenerator>(); })
            : SeedCount::SourceFactory();
        const auto counted = SeedCount::count(c.first, c.last, orders, c.threads, source);
        const auto expected = countedOneByOne(c.first, c.last, orders);
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " on " << c.threads);
        EXPECT_EQ(counted.seeds, expected.seeds);
        EXPECT_EQ(counted.drawn, expected.drawn);
        EXPECT_EQ(counted.hits, expected.hits);
        // Holds apart from the reference count: 3,000 seeds must give 60,000 drawn numbers. The
        // 64-bit start value sets the type of the sum.
        EXPECT_EQ(std::accumulate(counted.drawn.begin(), counted.drawn.end(), std::uint64_t{0}),
                  20 * counted.seeds);
    }
}

TEST(NumberChances, EveryDrawHoldsTwentyAndEightyLandsOnAPartnerOfTheLastStep)
{
    // The array is indexed by the number itself, so the sum starts at 1. Of the 79 equally likely
    // partners, 20 are positions that count as drawn, which gives 80 its chance of about 0.2532.
    const auto chances = NumberChances::fromExchanges();
    EXPECT_NEAR(std::accumulate(chances.begin() + 1, chances.end(), 0.0), 20.0, 1e-12);
    // 80 stays at position 80 until the last step sends it to a partner in 1..79.
    EXPECT_NEAR(chances[80], 20.0 / 79.0, 1e-15);
    EXPECT_EQ(chances[0], 0.0);
}

TEST(DrawFigures, DisagreementNamesTheFirstNumberOutOfLineWithBothFigures)
{
    NumberChances::Chances chances{};
    SeedCount::Result counted;
    // With a million seeds, 250,000 draws are exactly 25 %, and each 100 draws more or less move a
    // share by 0.01 points.
    counted.seeds = 1'000'000;
    for (int n = 1; n <= 80; ++n) {
        chances[static_cast<std::size_t>(n)] = 0.25;
        counted.drawn[static_cast<std::size_t>(n)] = 250'000;
    }
    EXPECT_EQ(DrawFigures::disagreement(chances, counted), std::nullopt);

    // 0.04 points apart is within the tolerance, 0.06 is not.
    counted.drawn[12] = 250'400;
    EXPECT_EQ(DrawFigures::disagreement(chances, counted), std::nullopt);
    counted.drawn[37] = 250'600;
    // 52 is further out than 37, by 0.1 points against 0.06, yet the message must name 37: the
    // first in order counts, not the worst.
    counted.drawn[52] = 249'000;
    const auto message = DrawFigures::disagreement(chances, counted);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("number 37:"), std::string::npos) << *message;
    EXPECT_NE(message->find("25.000 %"), std::string::npos) << *message;
    EXPECT_NE(message->find("25.060 %"), std::string::npos) << *message;

    // With no seeds there is no share to compare, and that must be reported as a disagreement
    // rather than pass as agreement.
    counted.seeds = 0;
    EXPECT_TRUE(DrawFigures::disagreement(chances, counted));
}

TEST(DrawFigures, CardsTakeTheExtremesAndTheLowerNumberOnEqualWeights)
{
    // Index 0 is no number but has a weight here: the lowest in this array, and an equal one in
    // the level array. Expected cards that start at 1 show that it is never chosen.
    std::array<double, 81> ascending{};
    std::iota(ascending.begin(), ascending.end(), 0.0);
    std::array<double, 81> level{};
    level.fill(7.0);
    // 5 and 6 tie at the top, 70 and 71 at the bottom.
    std::array<double, 81> ties = ascending;
    ties[5] = ties[6] = 100.0;
    ties[70] = ties[71] = -1.0;
    struct Case {
        const char* name;
        std::array<double, 81> weight;
        SeedCount::CardOrder most, least;
    } cases[] = {
        {"ascending",
         ascending,
         {80, 79, 78, 77, 76, 75, 74, 73, 72, 71, 70, 69, 68, 67, 66},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"level",
         level,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"ties",
         ties,
         {5, 6, 80, 79, 78, 77, 76, 75, 74, 73, 72, 69, 68, 67, 66},
         {70, 71, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    // The order within a card is compared as well as its members, because every smaller card is a
    // prefix of the same list.
    for (const Case& c : cases) {
        const auto cards = DrawFigures::cardsOf(c.weight);
        EXPECT_EQ(cards[DrawFigures::MostDrawn], c.most) << c.name;
        EXPECT_EQ(cards[DrawFigures::LeastDrawn], c.least) << c.name;
    }
}

class PayoutFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with paths in a
        // directory that does not exist.
        ASSERT_TRUE(dir_.isValid());
        document_ = dir_.filePath(QStringLiteral("Payout.hlp"));
        picture_ = dir_.filePath(QStringLiteral("Chances.png"));
    }
    QTemporaryDir dir_;
    QString document_;
    QString picture_;
};

TEST_F(PayoutFilesTest, AFailedCheckWritesNeitherFileAndRemovesOlderOnes)
{
    for (const QString& path : {document_, picture_}) {
        // The file closes at the end of each pass, so both old files are complete on disk before
        // write is called.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("from an earlier build");
    }
    std::ostringstream errors;
    const std::string why = "number 21: 29.847 % worked out, but 31.000 % counted";
    EXPECT_FALSE(PayoutFiles::write(why, document_, picture_, errors));
    EXPECT_FALSE(QFile::exists(document_));
    EXPECT_FALSE(QFile::exists(picture_));
    EXPECT_NE(errors.str().find(why), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("no document written"), std::string::npos) << errors.str();
}

TEST_F(PayoutFilesTest, ACheckedCountWritesTheDocumentWithItsPictureBesideIt)
{
    DrawFigures figures;
    figures.chances = NumberChances::fromExchanges();
    // The order matters: the cards are ranked from the worked-out chances, and the count needs the
    // cards to know whose hits to tally.
    figures.cards = DrawFigures::cardsOf(figures.chances);
    figures.counted = SeedCount::count(0, 20'000, figures.cards, 2);
    std::ostringstream errors;
    ASSERT_TRUE(PayoutFiles::write(figures, document_, picture_, errors)) << errors.str();
    EXPECT_EQ(errors.str(), "");

    QFile document(document_);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(document.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"Chances.png\" width=\"%1\" height=\"%2\"")
                                  .arg(ChancePicture::Width)
                                  .arg(ChancePicture::Height)));
    EXPECT_TRUE(html.contains(QStringLiteral("exactly 20,000 different draws")));
    QImage picture;
    ASSERT_TRUE(picture.load(picture_, "PNG"));
    EXPECT_EQ(picture.size(), QSize(ChancePicture::Width, ChancePicture::Height));
    // A temporary file left behind under a visible name would make this three.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace zelvora
