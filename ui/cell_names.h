// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <algorithm>
#include <array>

namespace zelvora {

// A cell's object name, its design name: "LNum" and its number, but for the ten cells whose
// design names are written with a lower-case n.
inline QString cellObjectName(int number)
{
    static constexpr std::array<int, 10> Lower{1, 27, 35, 36, 38, 43, 48, 51, 62, 69};
    const bool lower = std::find(Lower.begin(), Lower.end(), number) != Lower.end();
    return (lower ? QStringLiteral("Lnum") : QStringLiteral("LNum")) + QString::number(number);
}

}  // namespace zelvora
