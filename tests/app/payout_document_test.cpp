// SPDX-License-Identifier: MIT
// Reads the built Payout.hlp as a player's viewer would get it and checks every entry against
// the game's PayTable and every figure against an exact count made here another way.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "game/pay_table.h"

namespace zelvora {
namespace {

// Pulls the figures out of the page with regular expressions and checks them in whole numbers, so
// no floating-point error can hide a wrong digit. Pascal counts the draws, PayTable says what a
// hit count pays, and expectRounded compares a printed decimal with the exact fraction. The
// integers need 128 bits: c[80][20] is about 3.5e18, and the return check multiplies a sum of that
// order by 100 and then by 10^4. Three of the tests also check which entries were found, since a
// pattern that matches nothing would otherwise pass.
__extension__ typedef __int128 Wide;

// Binomial coefficients by Pascal's triangle: additions only.
struct Pascal {
    std::array<std::array<Wide, 81>, 81> c{};
    Pascal()
    {
        for (int n = 0; n <= 80; ++n) {
            c[n][0] = 1;
            // Row n is built from row n - 1, for example c[4][2] = c[3][1] + c[3][2] = 3 + 3 = 6;
            // at k = n there is only the upper left neighbour.
            for (int k = 1; k <= n; ++k)
                c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0);
        }
    }
    // Counts the draws of 20 from 80 that hold exactly hits of the picks: the hits come from the
    // picked numbers, the other 20 - hits from the 80 - picks left over. For one pick and one hit
    // that is c[79][19], a quarter of all().
    Wide draws(int picks, int hits) const
    {
        // Impossible combinations count as 0, and the check also keeps the indices below inside
        // the table.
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
    // -1 means that no point has been seen, so digits are not yet counted as decimals.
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
    // The places are checked apart from the value, because a figure printed with fewer of them
    // could still be correctly rounded.
    EXPECT_EQ(decimals, places) << what;
    // |value/10^d - num/den| <= 1/(2*10^d)  <=>  2*|value*den - num*10^d| <= den
    EXPECT_LE(2 * absolute(value * den - num * power10(decimals)), den)
        << what << ": " << text.toStdString();
}

class PayoutDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Payout.hlp")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        html_ = QString::fromUtf8(file.readAll());
    }
    QString html_;
    Pascal pascal_;
};

TEST_F(PayoutDocumentTest, EveryPayingEntryAndItsChanceMatchThePayTable)
{
    static const QRegularExpression row(QStringLiteral(
        R"re(<tr class="pay" data-picks="(\d+)" data-hits="(\d+)"><td>(\d+)</td><td>(\d+)</td><td>1 in ([\d,.]+)</td></tr>)re"));
    std::set<std::pair<int, int>> listed;
    for (auto it = row.globalMatch(html_); it.hasNext();) {
        const auto m = it.next();
        const int picks = m.captured(1).toInt();
        const int hits = m.captured(2).toInt();
        const std::string where =
            "picks " + std::to_string(picks) + " hits " + std::to_string(hits);
        EXPECT_TRUE(listed.insert({picks, hits}).second) << "twice: " << where;
        EXPECT_EQ(m.captured(3).toInt(), hits) << where;
        EXPECT_EQ(m.captured(4).toInt(), PayTable::payMultiple(picks, hits)) << where;
        // The chance is printed as 1 in all/draws, so the total is the numerator here.
        expectRounded(m.captured(5), pascal_.all(), pascal_.draws(picks, hits), 2, where);
    }
    // The search runs past the 15 picks of the page, so a paying entry that the page leaves out
    // shows up as a difference between the sets.
    std::set<std::pair<int, int>> paying;
    for (int picks = 0; picks <= 20; ++picks)
        for (int hits = 0; hits <= 20; ++hits)
            if (PayTable::payMultiple(picks, hits) > 0)
                paying.insert({picks, hits});
    EXPECT_EQ(listed, paying);
}

TEST_F(PayoutDocumentTest, TheOverviewGridIsThePayTable)
{
    static const QRegularExpression cell(QStringLiteral(
        R"re(<td class="cell" data-picks="(\d+)" data-hits="(\d+)"[^>]*>(\d*)</td>)re"));
    std::map<std::pair<int, int>, QString> grid;
    for (auto it = cell.globalMatch(html_); it.hasNext();) {
        const auto m = it.next();
        grid[{m.captured(1).toInt(), m.captured(2).toInt()}] = m.captured(3);
    }
    // The map keeps one text per pair, so this counts distinct cells, and it stops a pattern that
    // matches nothing from passing.
    ASSERT_EQ(grid.size(), 15u * 15u);
    for (const auto& [key, text] : grid) {
        const int multiple = PayTable::payMultiple(key.first, key.second);
        EXPECT_EQ(text, multiple > 0 ? QString::number(multiple) : QString())
            << "picks " << key.first << " hits " << key.second;
    }
}

TEST_F(PayoutDocumentTest, ChanceOfAnyWinAndReturnToPlayerAreExact)
{
    static const QRegularExpression winAny(QStringLiteral(
        R"re(<p class="win-any" data-picks="(\d+)">[^<]*<b>1 in ([\d,.]+)</b></p>)re"));
    static const QRegularExpression back(
        QStringLiteral(R"re(<p class="return" data-picks="(\d+)">[^<]*<b>([\d,.]+) %</b></p>)re"));
    std::set<int> seenWin, seenReturn;
    for (auto it = winAny.globalMatch(html_); it.hasNext();) {
        const auto m = it.next();
        const int picks = m.captured(1).toInt();
        // A draw has exactly one hit count, so the paying ones can be added without counting a
        // draw twice.
        Wide winning = 0;
        for (int hits = 0; hits <= picks; ++hits)
            if (PayTable::payMultiple(picks, hits) > 0)
                winning += pascal_.draws(picks, hits);
        expectRounded(m.captured(2), pascal_.all(), winning, 2,
                      "win any, picks " + std::to_string(picks));
        seenWin.insert(picks);
    }
    for (auto it = back.globalMatch(html_); it.hasNext();) {
        const auto m = it.next();
        const int picks = m.captured(1).toInt();
        Wide paid = 0;
        for (int hits = 0; hits <= picks; ++hits)
            paid += pascal_.draws(picks, hits) * PayTable::payMultiple(picks, hits);
        expectRounded(m.captured(2), paid * 100, pascal_.all(), 4,
                      "return, picks " + std::to_string(picks));
        seenReturn.insert(picks);
    }
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(seenWin, all);
    EXPECT_EQ(seenReturn, all);
    // One pick pays 3 for the one hit in four draws: 75 % back.
    EXPECT_TRUE(
        html_.contains(QStringLiteral("data-picks=\"1\">Return to the player: <b>75.0000 %</b>")));
}

TEST_F(PayoutDocumentTest, LinksOnlyToTheGamesHelp)
{
    // The whole attribute is captured, so a path or fragment added to the name would fail.
    static const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
    for (auto it = href.globalMatch(html_); it.hasNext();)
        EXPECT_EQ(it.next().captured(1), QStringLiteral("Zelvora.hlp"));
}

}  // namespace
}  // namespace zelvora
