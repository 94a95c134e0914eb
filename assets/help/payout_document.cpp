// SPDX-License-Identifier: MIT
#include "payout_document.h"

#include <sstream>

#include "game/pay_table.h"

namespace zelvora {

// Counts draws exactly in integers and turns the counts into an HTML page of payouts, odds and
// returns. The page builder takes the total number of draws once, then for each count of marked
// numbers sums the paying draws and their payouts and prints both as ratios to that total. Counts
// come from binomial coefficients, whose products are formed in 128 bits because C(80,20) is about
// 3.5e18 and its last step would overflow 64 bits before dividing. For example, C(5,2) runs 1, 5,
// 10. Rounding happens only in the formatter, so sums stay exact.
std::uint64_t PayoutDocument::binomial(int n, int k)
{
    if (k < 0 || n < 0 || k > n)
        return 0;
    Wide c = 1;
    // Each partial product is itself a binomial coefficient, so every division is exact.
    for (int i = 0; i < k; ++i)
        c = c * static_cast<Wide>(n - i) / static_cast<Wide>(i + 1);
    return static_cast<std::uint64_t>(c);
}

std::uint64_t PayoutDocument::drawsWithHits(int picks, int hits)
{
    // Chooses the hits among the marked numbers and the rest of the draw among the unmarked ones.
    // Impossible cases give 0 through binomial's range check, and the product cannot exceed
    // C(80,20), so it fits 64 bits.
    return binomial(picks, hits) * binomial(BoardSize - picks, DrawSize - hits);
}

std::string PayoutDocument::formatRatio(Wide numerator, Wide denominator, int decimals)
{
    // A card with no paying draws has no "1 in x" chance, so it prints a dash instead of dividing
    // by zero.
    if (denominator == 0)
        return "-";
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Doubling both sides adds the half without fractions: 1/8 at two places is (200 + 8) / 16 =
    // 13, printed as 0.13.
    const Wide rounded = (numerator * scale * 2 + denominator) / (denominator * 2);
    Wide whole = rounded / scale;
    Wide fraction = rounded % scale;

    std::string digits;
    // The loop body runs at least once, so a whole part of zero still prints "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one before
        // index 1 and index 4.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    if (decimals > 0) {
        std::string tail(static_cast<std::size_t>(decimals), '0');
        // Filling from the right keeps leading zeros, so a fraction of 5 at two places becomes
        // "05".
        for (int i = decimals - 1; i >= 0; --i) {
            tail[static_cast<std::size_t>(i)] =
                static_cast<char>('0' + static_cast<int>(fraction % 10));
            fraction /= 10;
        }
        grouped += '.' + tail;
    }
    return grouped;
}

std::string PayoutDocument::html()
{
    const std::uint64_t allDraws = binomial(BoardSize, DrawSize);
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Pay table and odds</title>\n</head>\n<body>\n"
           "<h1>Pay table and odds</h1>\n"
           "<p>Every card is paid the bet times the multiple below, by the numbers marked on the "
           "card and how many of them are drawn. Combinations not listed pay nothing. The same "
           "table pays Game 1, Game 2 and Game 3. See <a href=\"Zelvora.hlp\">how to "
           "play</a>.</p>\n"
           "<p>The chances are exact: of the "
        << formatRatio(allDraws, 1, 0)
        << " possible draws of 20 numbers from 80, they count the draws that give each number of "
           "hits. The return to the player is the share of the bets that a card pays back on "
           "average over all draws.</p>\n";

    out << "<h2>The whole table</h2>\n<p>One row for each count of numbers marked, one column for "
           "each "
           "count of hits.</p>\n<table class=\"grid\" border=\"1\" "
           "cellpadding=\"3\">\n<tr><th>Marked \\ Hits</th>";
    for (int hits = 1; hits <= MaxPicks; ++hits)
        out << "<th>" << hits << "</th>";
    out << "</tr>\n";
    for (int picks = 1; picks <= MaxPicks; ++picks) {
        out << "<tr><th>" << picks << "</th>";
        for (int hits = 1; hits <= MaxPicks; ++hits) {
            // The grid is square, so cells with more hits than marks are set to 0 here and the pay
            // table is not asked about them.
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

    for (int picks = 1; picks <= MaxPicks; ++picks) {
        out << "<h2><a id=\"picks-" << picks << "\" name=\"picks-" << picks << "\"></a>" << picks
            << (picks == 1 ? " number" : " numbers") << " marked</h2>\n"
            << "<table class=\"odds\" border=\"1\" cellpadding=\"3\">\n"
               "<tr><th>Hits</th><th>Pays (times the bet)</th><th>Chance</th></tr>\n";
        // Different hit counts can't occur in the same draw, so their counts add up without
        // overlap.
        Wide winningDraws = 0;
        Wide returned = 0;
        for (int hits = 0; hits <= picks; ++hits) {
            const int multiple = PayTable::payMultiple(picks, hits);
            if (multiple <= 0)
                continue;
            const std::uint64_t draws = drawsWithHits(picks, hits);
            winningDraws += draws;
            // Widened before multiplying, since a draw count times its multiple may not fit in 64
            // bits.
            returned += static_cast<Wide>(draws) * static_cast<Wide>(multiple);
            out << "<tr class=\"pay\" data-picks=\"" << picks << "\" data-hits=\"" << hits
                << "\"><td>" << hits << "</td><td>" << multiple << "</td><td>1 in "
                << formatRatio(allDraws, draws, ChanceDecimals) << "</td></tr>\n";
        }
        out << "</table>\n"
            << "<p class=\"win-any\" data-picks=\"" << picks
            << "\">Chance of winning anything: <b>1 in "
            << formatRatio(allDraws, winningDraws, ChanceDecimals) << "</b></p>\n"
            << "<p class=\"return\" data-picks=\"" << picks << "\">Return to the player: <b>"
            << formatRatio(returned * 100, allDraws, ReturnDecimals) << " %</b></p>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace zelvora
