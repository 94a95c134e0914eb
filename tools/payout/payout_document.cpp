// SPDX-License-Identifier: MIT
#include "tools/payout/payout_document.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "game/pay_table.h"

namespace zelvora {

namespace {

using Wide = PayoutDocument::Wide;

// Indexed by DrawFigures::MostDrawn and LeastDrawn, so the order must follow those constants. The
// words also serve as class names and data-card values in the page, not only as visible text.
constexpr const char* FamilyName[] = {"most", "least"};

// A card of picks numbers is the first picks entries of the order, which runs by how often numbers
// are drawn. The copy is sorted by number for reading: 12, 5, 40 with picks 2 gives "5, 12". picks
// must not exceed the length of the order.
std::string numberList(const SeedCount::CardOrder& order, int picks)
{
    std::vector<int> card(order.begin(), order.begin() + picks);
    std::sort(card.begin(), card.end());
    std::string text;
    for (const int n : card)
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

std::string picksText(int picks)
{
    return std::to_string(picks) + (picks == 1 ? " number" : " numbers");
}

// "1 in x" for count of all, or "never".
std::string oneIn(Wide all, Wide count)
{
    // Zero is caught here because formatRatio would print a plain "-" for it. With 100 draws in
    // all and 3 that count, the result is "1 in 33.33".
    return count == 0
        ? std::string("never")
        : "1 in " + PayoutDocument::formatRatio(all, count, PayoutDocument::ChanceDecimals);
}

// Card sizes in words: "7 numbers", "1 number", "2 to 5, 7 and 9 to 15 numbers", "none".
std::string sizesText(const std::vector<int>& sizes)
{
    if (sizes.empty())
        return "none";
    // Expects sizes ascending and without duplicates, since a run grows only while the next size
    // is exactly one higher. The sizes 2, 3, 4, 5, 7 become the runs "2 to 5" and "7".
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < sizes.size();) {
        std::size_t j = i;
        while (j + 1 < sizes.size() && sizes[j + 1] == sizes[j] + 1)
            ++j;
        runs.push_back(std::to_string(sizes[i])
                       + (j > i ? " to " + std::to_string(sizes[j]) : std::string()));
        // Continues after the last size of the run, so each size lands in exactly one run.
        i = j + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == runs.size() ? " and " : ", ")) + runs[i];
    // Singular only when the one size listed is 1; a single 7 still reads "7 numbers".
    return text + (sizes.size() == 1 && sizes[0] == 1 ? " number" : " numbers");
}

// What the card of picks numbers of one family paid over all counted draws, in bets.
Wide returnedIn(const DrawFigures& figures, std::size_t family, int picks)
{
    // One bet is staked per counted draw, so this total compares directly with the number of
    // seeds. The sum starts at 0 hits so that a pay for hitting nothing would be included, and the
    // factors are widened before multiplying.
    Wide paid = 0;
    for (int hits = 0; hits <= picks; ++hits)
        paid +=
            Wide{figures.counted
                     .hits[family][static_cast<std::size_t>(picks)][static_cast<std::size_t>(hits)]}
            * static_cast<Wide>(PayTable::payMultiple(picks, hits));
    return paid;
}

}  // namespace

std::uint64_t PayoutDocument::binomial(int n, int k)
{
    // Impossible choices count as zero ways, which lets drawsWithHits be called for hits that
    // cannot happen, such as more hits than picks.
    if (k < 0 || n < 0 || k > n)
        return 0;
    // Multiplying before dividing keeps the steps whole: C(5,2) goes 1·5/1 = 5, then 5·4/2 = 10.
    // The wide type is needed for this, because the last product on the way to C(80,20) is 20
    // times the result and no longer fits 64 bits, although the result does.
    Wide c = 1;
    // Each partial product is itself a binomial coefficient, so every division is exact.
    for (int i = 0; i < k; ++i)
        c = c * static_cast<Wide>(n - i) / static_cast<Wide>(i + 1);
    return static_cast<std::uint64_t>(c);
}

std::uint64_t PayoutDocument::drawsWithHits(int picks, int hits)
{
    // Ways to choose the hits among the marked numbers, times ways to fill the rest of the draw
    // from the unmarked ones. Over all hits from 0 to picks these add up to C(80,20), so no single
    // product can overflow 64 bits.
    return binomial(picks, hits) * binomial(BoardNumbers - picks, DrawCount - hits);
}

std::string PayoutDocument::formatRatio(Wide numerator, Wide denominator, int decimals)
{
    // A ratio over nothing prints as "-", so a page built from zero seeds still comes out without
    // a division by zero.
    if (denominator == 0)
        return "-";
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Doubling both sides lets half the denominator be added without losing a remainder when it is
    // odd. For 1/8 to 2 places: (1·100·2 + 8) / 16 = 13, printed as "0.13". Rounding before the
    // split into whole and fraction lets a carry reach the whole part, so 0.999 becomes "1.00".
    const Wide rounded = (numerator * scale * 2 + denominator) / (denominator * 2);
    Wide whole = rounded / scale;
    Wide fraction = rounded % scale;

    std::string digits;
    // Runs at least once so that a whole part of 0 still yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains, except at the front: in
        // 1234567 that is before the 2 and before the 5, giving "1,234,567".
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    if (decimals > 0) {
        // Filled from the right to keep leading zeros: a fraction of 5 with 2 decimals becomes
        // "05", not "5".
        std::string tail(static_cast<std::size_t>(decimals), '0');
        for (int i = decimals - 1; i >= 0; --i) {
            tail[static_cast<std::size_t>(i)] =
                static_cast<char>('0' + static_cast<int>(fraction % 10));
            fraction /= 10;
        }
        grouped += '.' + tail;
    }
    return grouped;
}

PerNumber<double> PayoutDocument::percentDrawn(const DrawFigures& figures)
{
    // Slot 0 stays 0, and with no seeds every number gets 0 instead of a NaN.
    PerNumber<double> percent{};
    const auto seeds = static_cast<double>(figures.counted.seeds);
    for (int n = 1; n <= BoardNumbers; ++n)
        percent[static_cast<std::size_t>(n)] = seeds > 0 ? 100.0
                * static_cast<double>(figures.counted.drawn[static_cast<std::size_t>(n)]) / seeds
                                                         : 0.0;
    return percent;
}

std::string PayoutDocument::percentText(const DrawFigures& figures, int number)
{
    // A number off the board is treated as never drawn and is not used as an index.
    const std::uint64_t drawn = number >= 1 && number <= BoardNumbers
        ? figures.counted.drawn[static_cast<std::size_t>(number)]
        : 0;
    return formatRatio(Wide{drawn} * 100, figures.counted.seeds, PercentDecimals) + " %";
}

// Works out the returns first, because the opening sentence needs them for every card size, then
// streams the page from top to bottom. Comparisons and sums of draws stay in whole numbers, and
// formatRatio rounds only at the point of printing.
std::string PayoutDocument::html(const DrawFigures& figures, const Picture& picture)
{
    const std::uint64_t allDraws = binomial(BoardNumbers, DrawCount);
    const std::uint64_t seeds = figures.counted.seeds;
    const auto drawnOf = [&](int n) { return figures.counted.drawn[static_cast<std::size_t>(n)]; };
    const auto percentOf = [&](int n) { return percentText(figures, n); };

    // The fair return of every card size, for the one sentence on which of them pays more than
    // it takes.
    std::array<Wide, MaxPicks + 1> fairReturned{};
    // Each slot sums draws times multiple, which is what a card of that size would be paid if
    // every possible draw came up once at one bet each. Divided by allDraws it is the fair return.
    for (int picks = 1; picks <= MaxPicks; ++picks)
        for (int hits = 0; hits <= picks; ++hits)
            fairReturned[static_cast<std::size_t>(picks)] +=
                static_cast<Wide>(drawsWithHits(picks, hits))
                * static_cast<Wide>(PayTable::payMultiple(picks, hits));
    std::vector<int> fairPaysMore;
    // allDraws is also the total staked, one bet per draw, so this exact comparison asks for a
    // return above 100 %. A card that just breaks even is left out.
    for (int picks = 1; picks <= MaxPicks; ++picks)
        if (fairReturned[static_cast<std::size_t>(picks)] > allDraws)
            fairPaysMore.push_back(picks);
    std::array<std::vector<int>, 2> gamePaysMore;
    // The same test for this game's draw, where the stake is one bet for each seed.
    for (std::size_t family = 0; family < 2; ++family)
        for (int picks = 1; picks <= MaxPicks; ++picks)
            if (returnedIn(figures, family, picks) > seeds)
                gamePaysMore[family].push_back(picks);

    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Pay table and odds</title>\n</head>\n<body>\n"
           "<h1>Pay table and odds</h1>\n"
           "<p>Every card is paid the bet times the multiple below, by the numbers marked on the "
           "card and how many of them are drawn. Combinations not listed pay nothing. The same "
           "table pays Game 1, Game 2 and Game 3. See <a href=\"Zelvora.hlp\">how to "
           "play</a>.</p>\n";
    out << "<p class=\"pays-more\"><b>On a fair draw, ";
    if (fairPaysMore.empty()) {
        out << "no card pays back more than it takes.";
    } else {
        out << (fairPaysMore.size() == 1 ? "only a card of " : "cards of ")
            << sizesText(fairPaysMore) << " pays back more than it takes: ";
        // The percentages follow the same order as the sizes just named, which is how the reader
        // matches them.
        for (std::size_t i = 0; i < fairPaysMore.size(); ++i)
            out << (i == 0 ? "" : ", ")
                << formatRatio(fairReturned[static_cast<std::size_t>(fairPaysMore[i])] * 100,
                               allDraws, ReturnDecimals)
                << " %";
        out << " of the bets.";
    }
    out << "</b> In this game, the card of the numbers drawn most often pays back more than it "
           "takes for "
        << sizesText(gamePaysMore[DrawFigures::MostDrawn])
        << ", the card of those drawn least often for "
        << sizesText(gamePaysMore[DrawFigures::LeastDrawn]) << ".</p>\n";

    out << "<h2>Two kinds of odds</h2>\n"
           "<p>A <i>fair draw</i> gives every number the same chance, 1 in 4. Its odds count all "
        << formatRatio(allDraws, 1, 0)
        << " ways of drawing 20 numbers from 80.</p>\n"
           "<p>This game's own draw is not quite fair: some numbers come up more often than "
           "others (see <a href=\"#numbers\">how often each number is drawn</a>). The game takes "
           "each draw from the time of day to the thousandth of a second, so it can make exactly "
        << formatRatio(seeds, 1, 0)
        << " different draws. The odds <i>in this game</i> count every one of them, for the "
           "card of the numbers drawn most often and for the card of those drawn least "
           "often.</p>\n"
           "<p>The return to the player is the share of the bets that a card pays back on "
           "average.</p>\n";

    // Close-set, so that the table fits a viewer beside the game on a common screen.
    out << "<h2>The whole table</h2>\n<p>One row for each count of numbers marked, one column for "
           "each count of hits.</p>\n<table class=\"grid\" border=\"1\" "
           "cellpadding=\"1\">\n<tr><th>Marked \\ Hits</th>";
    for (int hits = 1; hits <= MaxPicks; ++hits)
        out << "<th>" << hits << "</th>";
    out << "</tr>\n";
    for (int picks = 1; picks <= MaxPicks; ++picks) {
        out << "<tr><th>" << picks << "</th>";
        for (int hits = 1; hits <= MaxPicks; ++hits) {
            // payMultiple is asked only about hits the card can have. The other cells are still
            // written, but empty, so that each row keeps all its columns.
            const int multiple = hits <= picks ? PayTable::payMultiple(picks, hits) : 0;
            out << "<td class=\"cell\" data-picks=\"" << picks << "\" data-hits=\"" << hits
                << "\" align=\"right\" nowrap>";
            if (multiple > 0)
                out << multiple;
            out << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";

    // Each number: the picture, then the table.
    int top = 1;
    int bottom = 1;
    // Strict comparisons keep the lower number on a tie, the same rule as DrawFigures::cardsOf, so
    // the numbers named in the text agree with the heads of the two cards.
    for (int n = 2; n <= BoardNumbers; ++n) {
        if (drawnOf(n) > drawnOf(top))
            top = n;
        if (drawnOf(n) < drawnOf(bottom))
            bottom = n;
    }
    double apart = 0.0;
    // The seeds test sits in the loop condition, so without seeds nothing is divided and apart
    // stays 0.
    for (int n = 1; n <= BoardNumbers && seeds > 0; ++n)
        apart =
            std::max(apart,
                     std::fabs(100.0 * static_cast<double>(drawnOf(n)) / static_cast<double>(seeds)
                               - 100.0 * figures.chances[static_cast<std::size_t>(n)]));
    // The gap is rounded up to a hundredth of a point, never to the nearest, so that "to within"
    // holds as printed: 0.0042 becomes ceil(0.42) = 1, shown as 0.01.
    out << "<h2><a id=\"numbers\" name=\"numbers\"></a>How often each number is drawn</h2>\n"
           "<p>On a fair draw every number would be drawn in 25 % of the draws. In this game "
        << top << " is drawn most often, in " << percentOf(top) << " of the draws, and " << bottom
        << " least often, in " << percentOf(bottom)
        << ". Red numbers come up more often than on a fair draw, blue ones less often.</p>\n"
        << "<p><img src=\"" << picture.fileName << "\" width=\"" << picture.width << "\" height=\""
        << picture.height
        << "\" alt=\"The board, each number shaded by its chance of being drawn\"></p>\n"
        << "<p class=\"agree\">Below, each number's chance and how many of the "
        << formatRatio(seeds, 1, 0)
        << " draws the game can make draw it. Worked out instead from the way the game mixes "
           "the numbers, the chances come out the same to within <b>"
        << formatRatio(static_cast<Wide>(std::ceil(apart * 100.0)), 100, 2)
        << "</b> points.</p>\n"
           "<table class=\"numbers\" border=\"1\" cellpadding=\"1\">\n<tr>";
    constexpr int Columns = 4;
    // Exact only while Columns divides BoardNumbers; otherwise the last numbers would drop out of
    // the table.
    constexpr int Rows = BoardNumbers / Columns;
    for (int c = 0; c < Columns; ++c)
        out << "<th></th><th>Chance</th><th>Draws</th>";
    out << "</tr>\n";
    for (int r = 1; r <= Rows; ++r) {
        out << "<tr>";
        for (int c = 0; c < Columns; ++c) {
            // Numbers run down each column before moving to the next: with 20 rows, column 1 (the
            // second) at row 3 holds 1·20 + 3 = 23.
            const int n = c * Rows + r;
            out << "<th align=\"right\">" << n << "</th><td class=\"chance\" data-number=\"" << n
                << "\" align=\"right\" nowrap>" << percentOf(n)
                << "</td><td class=\"draws\" data-number=\"" << n << "\" align=\"right\" nowrap>"
                << formatRatio(drawnOf(n), 1, 0) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n";

    for (int picks = 1; picks <= MaxPicks; ++picks) {
        const auto k = static_cast<std::size_t>(picks);
        out << "<h2><a id=\"picks-" << picks << "\" name=\"picks-" << picks << "\"></a>"
            << picksText(picks)
            << " marked</h2>\n"
            // Left to fill the width, a table of wrapping text comes out a pixel wider than the
            // page and the viewer scrolls sideways for it.
            << "<table class=\"odds\" border=\"1\" cellpadding=\"3\" width=\"99%\">\n"
               "<tr><th>Hits</th><th>Pays (times the bet)</th><th>Chance on a fair draw</th>";
        // The card shown must be the same prefix of the order that the hits were counted for; this
        // heading tells the reader which numbers the column's odds are about.
        for (std::size_t family = 0; family < 2; ++family) {
            out << "<th>In this game, with the "
                << (picks == 1 ? std::string("number") : std::to_string(picks) + " numbers")
                << " drawn " << FamilyName[family] << " often:<br><span class=\"card\" data-card=\""
                << FamilyName[family] << "\" data-picks=\"" << picks << "\">"
                << numberList(figures.cards[family], picks) << "</span></th>";
        }
        out << "</tr>\n";
        Wide fairWinning = 0;
        std::array<Wide, 2> winning{};
        // Starts at 0, unlike the columns of the large table, so that a pay for no hits at all
        // would get its row here.
        for (int hits = 0; hits <= picks; ++hits) {
            const int multiple = PayTable::payMultiple(picks, hits);
            // Hits that pay nothing get no row and must not reach the sums below, which count
            // winning draws only.
            if (multiple <= 0)
                continue;
            const auto h = static_cast<std::size_t>(hits);
            const std::uint64_t draws = drawsWithHits(picks, hits);
            // A draw gives a card exactly one number of hits, so the rows never overlap and adding
            // them gives the draws that win anything.
            fairWinning += draws;
            out << "<tr class=\"pay\" data-picks=\"" << picks << "\" data-hits=\"" << hits
                << "\"><td>" << hits << "</td><td>" << multiple << "</td><td class=\"fair\">"
                << oneIn(allDraws, draws) << "</td>";
            for (std::size_t family = 0; family < 2; ++family) {
                // Counts are indexed by family, then card size, then hits, and are taken over
                // seeds, so their odds use seeds as the total and not allDraws.
                const std::uint64_t count = figures.counted.hits[family][k][h];
                winning[family] += count;
                out << "<td class=\"" << FamilyName[family] << "\" data-draws=\"" << count << "\">"
                    << oneIn(seeds, count) << "</td>";
            }
            out << "</tr>\n";
        }
        // The label spans the Hits and Pays columns so that the totals stand under the odds they
        // sum up.
        out << "<tr class=\"win-any\" data-picks=\"" << picks
            << "\"><td colspan=\"2\">Chance of winning anything</td><td class=\"fair\"><b>"
            << oneIn(allDraws, fairWinning) << "</b></td>";
        for (std::size_t family = 0; family < 2; ++family)
            out << "<td class=\"" << FamilyName[family] << "\"><b>" << oneIn(seeds, winning[family])
                << "</b></td>";
        out << "</tr>\n<tr class=\"return\" data-picks=\"" << picks
            << "\"><td colspan=\"2\">Return to the player</td><td class=\"fair\"><b>"
            << formatRatio(fairReturned[k] * 100, allDraws, ReturnDecimals) << " %</b></td>";
        // Bets paid back over bets staked, as a percentage: 900 bets returned over 1000 seeds
        // would print as "90.0 %". The factor 100 is applied before the division so that
        // formatRatio rounds only once.
        for (std::size_t family = 0; family < 2; ++family)
            out << "<td class=\"" << FamilyName[family] << "\"><b>"
                << formatRatio(returnedIn(figures, family, picks) * 100, seeds, ReturnDecimals)
                << " %</b></td>";
        out << "</tr>\n</table>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace zelvora
