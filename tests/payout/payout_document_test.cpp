// SPDX-License-Identifier: MIT
// Reads the built Payout.hlp as a player's viewer would get it and checks every entry against
// the game's PayTable, every fair-draw figure against an exact count made here another way,
// each number's chance against the exchange steps traced backwards, and the counts over every
// seed against a recount of a fixed sample of seeds with the game's own DrawDeck.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "game/draw_deck.h"
#include "game/pay_table.h"
#include "tools/payout/chance_picture.h"
#include "tools/payout/payout_document.h"

namespace zelvora {
namespace {

__extension__ typedef __int128 Wide;

constexpr std::uint64_t DaySeeds = 86'400'000;
// Every 64th seed of the day: 1,350,000 draws.
constexpr std::uint32_t SampleStride = 64;
// How far a share over the whole day may stray from the same share in the sample, in standard
// deviations of the sample. The figures are fixed, so this never fails by chance: it fails
// when the document's counts are not of this game's draw.
constexpr double Deviations = 6.0;

// Binomial coefficients by Pascal's triangle: additions only.
struct Pascal {
    std::array<std::array<Wide, 81>, 81> c{};
    Pascal()
    {
        for (int n = 0; n <= 80; ++n) {
            c[n][0] = 1;
            for (int k = 1; k <= n; ++k)
                c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0);
        }
    }
    Wide draws(int picks, int hits) const
    {
        if (hits < 0 || hits > picks || 20 - hits < 0 || 20 - hits > 80 - picks)
            return 0;
        return c[picks][hits] * c[80 - picks][20 - hits];
    }
    Wide all() const { return c[80][20]; }
};

// "1,234.56" as 123456 and its number of decimals.
std::pair<Wide, int> parseFixed(const QString& text)
{
    Wide value = 0;
    int decimals = -1;
    for (const QChar ch : text) {
        if (ch == QLatin1Char(','))
            continue;
        if (ch == QLatin1Char('.')) {
            decimals = 0;
            continue;
        }
        EXPECT_TRUE(ch.isDigit()) << text.toStdString();
        value = value * 10 + ch.digitValue();
        if (decimals >= 0)
            ++decimals;
    }
    return {value, decimals < 0 ? 0 : decimals};
}

Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Wide absolute(Wide v)
{
    return v < 0 ? -v : v;
}

// text, read as a decimal with its own number of places, is num/den correctly rounded.
void expectRounded(const QString& text, Wide num, Wide den, int places, const std::string& what)
{
    const auto [value, decimals] = parseFixed(text);
    EXPECT_EQ(decimals, places) << what;
    // |value/10^d - num/den| <= 1/(2*10^d)  <=>  2*|value*den - num*10^d| <= den
    EXPECT_LE(2 * absolute(value * den - num * power10(decimals)), den)
        << what << ": " << text.toStdString();
}

// "1 in x" for num/den to two places, or "never" when nothing was counted.
void expectOneIn(const QString& text, Wide all, Wide count, const std::string& what)
{
    if (count == 0) {
        EXPECT_EQ(text, QStringLiteral("never")) << what;
        return;
    }
    ASSERT_TRUE(text.startsWith(QStringLiteral("1 in "))) << what << ": " << text.toStdString();
    expectRounded(text.mid(5), all, count, 2, what);
}

// Each number's chance of ending on positions 1..20, traced backwards: for each final position
// q, which position's content the 80 exchanges bring there, undoing the steps from the last to
// the first. Each step exchanges i with a partner uniform in 1..79, and an exchange undoes
// itself.
std::array<long double, 81> chancesTracedBack()
{
    std::array<long double, 81> chance{};
    for (int q = 1; q <= 20; ++q) {
        std::array<long double, 81> from{};
        from[q] = 1.0L;
        for (int i = 80; i >= 1; --i) {
            std::array<long double, 81> before{};
            for (int p = 1; p <= 80; ++p) {
                if (from[p] == 0.0L)
                    continue;
                for (int j = 1; j <= 79; ++j) {
                    const int source = p == i ? j : (p == j ? i : p);
                    before[source] += from[p] / 79.0L;
                }
            }
            from = before;
        }
        for (int n = 1; n <= 80; ++n)
            chance[n] += from[n];
    }
    return chance;
}

std::set<int> numbersOf(const QString& list)
{
    std::set<int> numbers;
    for (const QString& part : list.split(QStringLiteral(", ")))
        numbers.insert(part.toInt());
    return numbers;
}

// "2 to 5, 7 and 9 to 15 numbers" as the sizes it names; "none" as none.
std::set<int> sizesOf(QString text)
{
    std::set<int> sizes;
    if (text == QLatin1String("none"))
        return sizes;
    text.remove(QRegularExpression(QStringLiteral(" numbers?$")));
    for (const QString& run : text.split(QRegularExpression(QStringLiteral(", | and ")))) {
        const QStringList ends = run.split(QStringLiteral(" to "));
        for (int k = ends.front().toInt(); k <= ends.back().toInt(); ++k)
            sizes.insert(k);
    }
    return sizes;
}

enum Family { Most, Least };

struct PayRow {
    int multiple = 0;
    QString fair;
    std::array<std::uint64_t, 2> draws{};
    std::array<QString, 2> oneIn;
};

// Everything the document states about this game's draw, as read from it.
struct Document {
    QString html;
    std::array<std::uint64_t, 81> drawn{};
    std::array<QString, 81> chanceText;
    std::array<std::array<std::set<int>, 16>, 2> cards;
    std::map<std::pair<int, int>, PayRow> pays;
    std::map<int, std::array<QString, 3>> winAny;
    std::map<int, std::array<QString, 3>> returns;
};

Document readDocument()
{
    Document doc;
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Payout.hlp")));
    if (!file.open(QIODevice::ReadOnly))
        return doc;
    doc.html = QString::fromUtf8(file.readAll());

    static const QRegularExpression number(QStringLiteral(
        R"re(<th[^>]*>(\d+)</th><td class="chance" data-number="(\d+)"[^>]*>([^<]*)</td><td class="draws" data-number="(\d+)"[^>]*>([\d,]+)</td>)re"));
    for (auto it = number.globalMatch(doc.html); it.hasNext();) {
        const auto m = it.next();
        const int n = m.captured(2).toInt();
        // The number the reader sees heads the figures that are its own.
        EXPECT_EQ(m.captured(1).toInt(), n);
        EXPECT_EQ(m.captured(4).toInt(), n);
        if (n < 1 || n > 80 || doc.drawn[n] != 0) {
            ADD_FAILURE() << "number " << n << " out of range or twice";
            continue;
        }
        doc.chanceText[n] = m.captured(3);
        doc.drawn[n] = QString(m.captured(5)).remove(QLatin1Char(',')).toULongLong();
    }
    static const QRegularExpression card(QStringLiteral(
        R"re(<span class="card" data-card="(most|least)" data-picks="(\d+)">([\d, ]+)</span>)re"));
    for (auto it = card.globalMatch(doc.html); it.hasNext();) {
        const auto m = it.next();
        const int picks = m.captured(2).toInt();
        if (picks >= 1 && picks <= 15)
            doc.cards[m.captured(1) == QLatin1String("most") ? Most : Least][picks] =
                numbersOf(m.captured(3));
    }
    static const QRegularExpression pay(QStringLiteral(
        R"re(<tr class="pay" data-picks="(\d+)" data-hits="(\d+)"><td>(\d+)</td><td>(\d+)</td><td class="fair">1 in ([\d,.]+)</td><td class="most" data-draws="(\d+)">([^<]*)</td><td class="least" data-draws="(\d+)">([^<]*)</td></tr>)re"));
    for (auto it = pay.globalMatch(doc.html); it.hasNext();) {
        const auto m = it.next();
        const std::pair key{m.captured(1).toInt(), m.captured(2).toInt()};
        EXPECT_EQ(m.captured(3).toInt(), key.second);
        EXPECT_FALSE(doc.pays.count(key)) << "twice: " << key.first << "/" << key.second;
        doc.pays[key] = {m.captured(4).toInt(),
                         m.captured(5),
                         {m.captured(6).toULongLong(), m.captured(8).toULongLong()},
                         {m.captured(7), m.captured(9)}};
    }
    static const QRegularExpression winAny(QStringLiteral(
        R"re(<tr class="win-any" data-picks="(\d+)"><td colspan="2">Chance of winning anything</td><td class="fair"><b>([^<]*)</b></td><td class="most"><b>([^<]*)</b></td><td class="least"><b>([^<]*)</b></td></tr>)re"));
    for (auto it = winAny.globalMatch(doc.html); it.hasNext();) {
        const auto m = it.next();
        doc.winAny[m.captured(1).toInt()] = {m.captured(2), m.captured(3), m.captured(4)};
    }
    static const QRegularExpression back(QStringLiteral(
        R"re(<tr class="return" data-picks="(\d+)"><td colspan="2">Return to the player</td><td class="fair"><b>([\d,.]+) %</b></td><td class="most"><b>([\d,.]+) %</b></td><td class="least"><b>([\d,.]+) %</b></td></tr>)re"));
    for (auto it = back.globalMatch(doc.html); it.hasNext();) {
        const auto m = it.next();
        doc.returns[m.captured(1).toInt()] = {m.captured(2), m.captured(3), m.captured(4)};
    }
    return doc;
}

// The game's own draws for every SampleStride-th seed: how often each number comes up, and the
// hits of the document's cards.
struct Sample {
    std::uint64_t seeds = 0;
    std::array<std::uint64_t, 81> drawn{};
    // hits[family][picks][h]
    std::array<std::array<std::array<std::uint64_t, 16>, 16>, 2> hits{};
};

// Numbers 1..80 as bits of two words.
struct NumberSet {
    std::uint64_t low = 0, high = 0;
    void add(int n) { (n <= 64 ? low : high) |= std::uint64_t{1} << ((n - 1) % 64); }
    int common(const NumberSet& other) const
    {
        return std::popcount(low & other.low) + std::popcount(high & other.high);
    }
};

Sample recount(const Document& doc)
{
    std::array<std::array<NumberSet, 16>, 2> cards{};
    for (int family : {Most, Least})
        for (int picks = 1; picks <= 15; ++picks)
            for (const int n : doc.cards[family][picks])
                cards[family][picks].add(n);
    Sample sample;
    DrawDeck deck;
    for (std::uint32_t seed = 0; seed < DaySeeds; seed += SampleStride) {
        deck.shuffle(seed);
        NumberSet drawn;
        for (const int n : deck.drawnNumbers()) {
            ++sample.drawn[n];
            drawn.add(n);
        }
        for (int family : {Most, Least})
            for (int picks = 1; picks <= 15; ++picks)
                ++sample.hits[family][picks][drawn.common(cards[family][picks])];
        ++sample.seeds;
    }
    return sample;
}

// count of the whole day is consistent with sampled of the sample: never below it, never more
// than the unsampled seeds above it, and the same share to within Deviations.
void expectBoundsSample(std::uint64_t count, std::uint64_t sampled, std::uint64_t sampleSeeds,
                        const std::string& what)
{
    EXPECT_GE(count, sampled) << what;
    EXPECT_LE(count - std::min(count, sampled), DaySeeds - sampleSeeds) << what;
    const double share = static_cast<double>(count) / DaySeeds;
    const double sampleShare = static_cast<double>(sampled) / static_cast<double>(sampleSeeds);
    const double deviation = std::sqrt(share * (1.0 - share) / static_cast<double>(sampleSeeds));
    EXPECT_LE(std::fabs(share - sampleShare),
              Deviations * deviation + 1.0 / static_cast<double>(sampleSeeds))
        << what << ": " << count << " of the day against " << sampled << " of the sample";
}

class PayoutDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(doc_.html.isEmpty()) << "Payout.hlp not built"; }
    const Document& doc() const { return doc_; }

    Document doc_ = readDocument();
    Pascal pascal_;
};

TEST_F(PayoutDocumentTest, EveryPayingEntryAndItsFairChanceMatchThePayTable)
{
    std::set<std::pair<int, int>> paying;
    for (int picks = 0; picks <= 20; ++picks)
        for (int hits = 0; hits <= 20; ++hits)
            if (PayTable::payMultiple(picks, hits) > 0)
                paying.insert({picks, hits});
    std::set<std::pair<int, int>> listed;
    for (const auto& [key, row] : doc().pays) {
        const std::string where =
            "picks " + std::to_string(key.first) + " hits " + std::to_string(key.second);
        listed.insert(key);
        EXPECT_EQ(row.multiple, PayTable::payMultiple(key.first, key.second)) << where;
        expectRounded(row.fair, pascal_.all(), pascal_.draws(key.first, key.second), 2, where);
    }
    EXPECT_EQ(listed, paying);
}

TEST_F(PayoutDocumentTest, TheOverviewGridIsThePayTable)
{
    static const QRegularExpression cell(QStringLiteral(
        R"re(<td class="cell" data-picks="(\d+)" data-hits="(\d+)"[^>]*>(\d*)</td>)re"));
    std::map<std::pair<int, int>, QString> grid;
    for (auto it = cell.globalMatch(doc().html); it.hasNext();) {
        const auto m = it.next();
        grid[{m.captured(1).toInt(), m.captured(2).toInt()}] = m.captured(3);
    }
    ASSERT_EQ(grid.size(), 15u * 15u);
    for (const auto& [key, text] : grid) {
        const int multiple = PayTable::payMultiple(key.first, key.second);
        EXPECT_EQ(text, multiple > 0 ? QString::number(multiple) : QString())
            << "picks " << key.first << " hits " << key.second;
    }
}

TEST_F(PayoutDocumentTest, FairChanceOfAnyWinAndReturnAreExactAndOnlySevenPaysMore)
{
    std::set<int> paysMore;
    for (int picks = 1; picks <= 15; ++picks) {
        const std::string where = "picks " + std::to_string(picks);
        ASSERT_TRUE(doc().winAny.count(picks) && doc().returns.count(picks)) << where;
        Wide winning = 0;
        Wide paid = 0;
        for (int hits = 0; hits <= picks; ++hits) {
            const int multiple = PayTable::payMultiple(picks, hits);
            if (multiple > 0)
                winning += pascal_.draws(picks, hits);
            paid += pascal_.draws(picks, hits) * multiple;
        }
        expectOneIn(doc().winAny.at(picks)[0], pascal_.all(), winning, "win any, " + where);
        expectRounded(doc().returns.at(picks)[0], paid * 100, pascal_.all(), 1, "return, " + where);
        if (paid > pascal_.all())
            paysMore.insert(picks);
    }
    // One pick pays 3 for the one hit in four draws: 75 % back. Seven picks pay 3300 for six
    // hits, which is more than the bet is worth.
    EXPECT_EQ(doc().returns.at(1)[0], QStringLiteral("75.0"));
    EXPECT_EQ(paysMore, std::set<int>{7});
    EXPECT_TRUE(doc().html.contains(
        QStringLiteral("On a fair draw, only a card of 7 numbers pays back more than it takes: "
                       "283.8 % of the bets.")));
}

TEST_F(PayoutDocumentTest, TheFairDrawCountsEveryWayOfDrawing20From80)
{
    // C(80, 20) by additions, and as it is known: 3,535,316,142,212,174,320.
    ASSERT_EQ(pascal_.all(), Wide{3'535'316'142'212'174'320ULL});
    EXPECT_TRUE(doc().html.contains(
        QStringLiteral("Its odds count all 3,535,316,142,212,174,320 ways of drawing 20 numbers "
                       "from 80.")));
}

// The card sizes that pay back more than they take, as the page words them: made-up counts in
// which exactly those sizes of the card drawn most often win the most on every draw.
struct SizesCase {
    std::vector<int> sizes;
    const char* words;
};

void PrintTo(const SizesCase& row, std::ostream* out)
{
    *out << '"' << row.words << '"';
}

class PayoutDocumentSizes : public ::testing::TestWithParam<SizesCase> {};

TEST_P(PayoutDocumentSizes, AreNamedAsRunsOfSizes)
{
    DrawFigures figures;
    figures.counted.seeds = 100;
    for (std::size_t family = 0; family < 2; ++family)
        for (std::size_t picks = 1; picks <= 15; ++picks)
            figures.counted.hits[family][picks][0] = 100;
    for (const int picks : GetParam().sizes) {
        const auto k = static_cast<std::size_t>(picks);
        figures.counted.hits[DrawFigures::MostDrawn][k][0] = 0;
        figures.counted.hits[DrawFigures::MostDrawn][k][k] = 100;
    }
    const std::string html = PayoutDocument::html(figures, {"p.png", 1, 1});
    const std::string sentence = std::string("the card of the numbers drawn most often pays back "
                                             "more than it takes for ")
        + GetParam().words + ", the card of those drawn least often for none.";
    EXPECT_NE(html.find(sentence), std::string::npos) << "wanted: " << sentence;
}

INSTANTIATE_TEST_SUITE_P(
    , PayoutDocumentSizes,
    ::testing::Values(
        SizesCase{{}, "none"}, SizesCase{{1}, "1 number"}, SizesCase{{7}, "7 numbers"},
        SizesCase{{3, 5}, "3 and 5 numbers"}, SizesCase{{14, 15}, "14 to 15 numbers"},
        SizesCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "1 to 15 numbers"},
        SizesCase{{2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15}, "2 to 5, 7 and 9 to 15 numbers"},
        SizesCase{{1, 3, 5, 8, 9}, "1, 3, 5 and 8 to 9 numbers"}));

// Each card size's table is headed by its size, and each column by the card whose numbers it
// lists.
TEST_F(PayoutDocumentTest, EachOddsTableNamesItsCardSizeAndItsCards)
{
    for (int picks = 1; picks <= 15; ++picks) {
        const QString size =
            picks == 1 ? QStringLiteral("1 number") : QStringLiteral("%1 numbers").arg(picks);
        EXPECT_TRUE(doc().html.contains(
            QStringLiteral("<a id=\"picks-%1\" name=\"picks-%1\"></a>%2 marked</h2>")
                .arg(picks)
                .arg(size)))
            << size.toStdString();
        // "the number drawn most often", "the 7 numbers drawn most often".
        const QString card = picks == 1 ? QStringLiteral("number") : size;
        for (const char* family : {"most", "least"}) {
            const QRegularExpression heading(
                QStringLiteral("<th[^>]*>In this game, with the %1 drawn %2 often:<br><span "
                               "class=\"card\" data-card=\"%2\" data-picks=\"%3\">")
                    .arg(card, QLatin1String(family))
                    .arg(picks));
            EXPECT_TRUE(heading.match(doc().html).hasMatch())
                << size.toStdString() << ", drawn " << family << " often";
        }
    }
}

TEST_F(PayoutDocumentTest, LinksStayInsideTheGamesDocuments)
{
    static const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
    int toGameHelp = 0;
    for (auto it = href.globalMatch(doc().html); it.hasNext();) {
        const QString link = it.next().captured(1);
        if (link == QLatin1String("Zelvora.hlp")) {
            ++toGameHelp;
            continue;
        }
        ASSERT_TRUE(link.startsWith(QLatin1Char('#'))) << link.toStdString();
        EXPECT_TRUE(doc().html.contains(QStringLiteral("id=\"%1\"").arg(link.mid(1))))
            << "no such place: " << link.toStdString();
    }
    EXPECT_GT(toGameHelp, 0);
}

TEST_F(PayoutDocumentTest, EachNumbersChanceAgreesWithTheExchangesTracedBackwards)
{
    const auto traced = chancesTracedBack();
    long double tracedTotal = 0;
    for (int n = 1; n <= 80; ++n)
        tracedTotal += traced[n];
    // Every draw has 20 numbers, and 80 ends on a partner position 1..79 uniformly.
    ASSERT_NEAR(static_cast<double>(tracedTotal), 20.0, 1e-12);
    ASSERT_NEAR(static_cast<double>(traced[80]), 20.0 / 79.0, 1e-15);

    std::uint64_t total = 0;
    double apart = 0;
    for (int n = 1; n <= 80; ++n) {
        const std::string where = "number " + std::to_string(n);
        total += doc().drawn[n];
        ASSERT_TRUE(doc().chanceText[n].endsWith(QStringLiteral(" %"))) << where;
        expectRounded(doc().chanceText[n].chopped(2), Wide{doc().drawn[n]} * 100, DaySeeds, 2,
                      where);
        const double counted = 100.0 * static_cast<double>(doc().drawn[n]) / DaySeeds;
        const double worked = 100.0 * static_cast<double>(traced[n]);
        EXPECT_NEAR(counted, worked, 0.05) << where;
        apart = std::max(apart, std::fabs(counted - worked));
    }
    EXPECT_EQ(total, 20 * DaySeeds);

    // What the text says of them: the largest gap, rounded up, and the extremes.
    static const QRegularExpression agree(
        QStringLiteral(R"re(<p class="agree">[^<]*<b>([\d.]+)</b> points.</p>)re"));
    const auto m = agree.match(doc().html);
    ASSERT_TRUE(m.hasMatch());
    const double stated = m.captured(1).toDouble();
    EXPECT_GE(stated + 1e-9, apart);
    EXPECT_LT(stated - 0.01, apart);

    const auto most = std::max_element(doc().drawn.begin() + 1, doc().drawn.end());
    const auto least = std::min_element(doc().drawn.begin() + 1, doc().drawn.end());
    const int top = static_cast<int>(most - doc().drawn.begin());
    const int bottom = static_cast<int>(least - doc().drawn.begin());
    EXPECT_TRUE(doc().html.contains(
        QStringLiteral("In this game %1 is drawn most often, in %2 of the draws, and %3 least "
                       "often, in %4.")
            .arg(top)
            .arg(doc().chanceText[top])
            .arg(bottom)
            .arg(doc().chanceText[bottom])));
}

// One test for every count the sample bounds: the recount is the slow part, above all under
// the sanitizers, and every test runs in a process of its own.
TEST_F(PayoutDocumentTest, EveryCountOverTheDayBoundsTheSampleRecount)
{
    const Sample recounted = recount(doc());
    for (int n = 1; n <= 80; ++n)
        expectBoundsSample(doc().drawn[n], recounted.drawn[n], recounted.seeds,
                           "number " + std::to_string(n));
    for (const auto& [key, row] : doc().pays) {
        const auto [picks, hits] = key;
        for (int family : {Most, Least})
            expectBoundsSample(
                row.draws[family], recounted.hits[family][picks][hits], recounted.seeds,
                std::string(family == Most ? "most, " : "least, ") + std::to_string(picks)
                    + " picks, " + std::to_string(hits) + " hits");
    }
}

TEST_F(PayoutDocumentTest, TheCardsHoldTheNumbersDrawnMostAndLeastOften)
{
    for (int picks = 1; picks <= 15; ++picks) {
        for (int family : {Most, Least}) {
            const std::set<int>& card = doc().cards[family][picks];
            const std::string where =
                (family == Most ? "most, " : "least, ") + std::to_string(picks) + " picks";
            ASSERT_EQ(card.size(), static_cast<std::size_t>(picks)) << where;
            // Every number on the card is drawn at least as often (most) or at most as often
            // (least) as every number off it.
            for (const int in : card) {
                for (int out = 1; out <= 80; ++out) {
                    if (card.count(out))
                        continue;
                    if (family == Most)
                        EXPECT_GE(doc().drawn[in], doc().drawn[out]) << where << ": " << in;
                    else
                        EXPECT_LE(doc().drawn[in], doc().drawn[out]) << where << ": " << in;
                }
            }
        }
    }
}

TEST_F(PayoutDocumentTest, EachCardsCountsGiveItsOddsAndReturn)
{
    std::array<std::set<int>, 2> paysMore;
    for (int picks = 1; picks <= 15; ++picks) {
        for (int family : {Most, Least}) {
            const std::string where =
                (family == Most ? "most, " : "least, ") + std::to_string(picks) + " picks";
            Wide winning = 0;
            Wide paid = 0;
            for (int hits = 0; hits <= picks; ++hits) {
                const int multiple = PayTable::payMultiple(picks, hits);
                if (multiple == 0)
                    continue;
                const std::string at = where + ", " + std::to_string(hits) + " hits";
                ASSERT_TRUE(doc().pays.count({picks, hits})) << at;
                const PayRow& row = doc().pays.at({picks, hits});
                const std::uint64_t count = row.draws[family];
                expectOneIn(row.oneIn[family], DaySeeds, count, at);
                winning += count;
                paid += Wide{count} * multiple;
            }
            ASSERT_TRUE(doc().winAny.count(picks) && doc().returns.count(picks)) << where;
            expectOneIn(doc().winAny.at(picks)[1 + family], DaySeeds, winning, where);
            expectRounded(doc().returns.at(picks)[1 + family], paid * 100, DaySeeds, 1, where);
            if (paid > Wide{DaySeeds})
                paysMore[family].insert(picks);
        }
    }
    static const QRegularExpression sentence(QStringLiteral(
        "In this game, the card of the numbers drawn most often pays back more than it takes "
        "for ([^,]*(?:, [^,]*)*?), the card of those drawn least often for ([^.]*)\\.</p>"));
    const auto m = sentence.match(doc().html);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(sizesOf(m.captured(1)), paysMore[Most]);
    EXPECT_EQ(sizesOf(m.captured(2)), paysMore[Least]);
}

TEST_F(PayoutDocumentTest, ThePictureShowsEachNumbersShadeInItsPlaceOnTheBoard)
{
    static const QRegularExpression img(
        QStringLiteral(R"re(<img src="([^"]*)" width="(\d+)" height="(\d+)")re"));
    const auto m = img.match(doc().html);
    ASSERT_TRUE(m.hasMatch());
    // The viewer shows only a bare-named PNG beside the documents, and only a small one.
    const QString name = m.captured(1);
    ASSERT_TRUE(name.endsWith(QStringLiteral(".png"))) << name.toStdString();
    ASSERT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')));
    const QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    ASSERT_TRUE(file.isFile() && !file.isSymLink()) << name.toStdString();
    EXPECT_LT(file.size(), 1024 * 1024);
    QImage picture;
    ASSERT_TRUE(picture.load(file.filePath(), "PNG"));
    EXPECT_EQ(picture.width(), m.captured(2).toInt());
    EXPECT_EQ(picture.height(), m.captured(3).toInt());

    // Away from 25 % each cell grows darker, red above it and blue below; sample each cell's
    // corner, inside its border and clear of its text.
    struct Cell {
        std::uint64_t drawn;
        int number;
        QColor colour;
    };
    std::vector<Cell> cells;
    for (int n = 1; n <= 80; ++n) {
        const QRect rect = ChancePicture::cellRect(n);
        ASSERT_TRUE(picture.rect().contains(rect)) << n;
        cells.push_back({doc().drawn[n], n, picture.pixelColor(rect.topLeft() + QPoint(3, 3))});
    }
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.drawn < b.drawn; });
    // Each channel is rounded on its own, so the sum may step back by up to 1.5.
    const auto lightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
    constexpr int Rounding = 2;
    const auto percent = [](const Cell& c) {
        return 100.0 * static_cast<double>(c.drawn) / DaySeeds;
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const std::string where = "number " + std::to_string(cell.number);
        if (percent(cell) >= 25.5)
            EXPECT_GT(cell.colour.red(), cell.colour.blue()) << where;
        if (percent(cell) <= 24.5)
            EXPECT_LT(cell.colour.red(), cell.colour.blue()) << where;
        if (i == 0)
            continue;
        const Cell& before = cells[i - 1];
        if (percent(before) >= 25.0)
            EXPECT_LE(lightness(cell.colour), lightness(before.colour) + Rounding) << where;
        if (percent(cell) <= 25.0)
            EXPECT_GE(lightness(cell.colour) + Rounding, lightness(before.colour)) << where;
    }
    // Both blocks of four rows, with the board's band between them.
    EXPECT_GT(ChancePicture::cellRect(41).top(), ChancePicture::cellRect(31).bottom() + 10);
}

}  // namespace
}  // namespace zelvora
