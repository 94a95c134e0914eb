// SPDX-License-Identifier: MIT
#pragma once

#include <array>

namespace zelvora::test {

// The paying entries of the pay table, written out again from the rules text row by row, so the
// tests compare the library against a second, independent copy.
struct PayEntry {
    int picks;
    int hits;
    int multiple;
};

inline constexpr std::array<PayEntry, 76> PayingEntries = {{
    {1, 1, 3},       {2, 2, 12},      {3, 2, 1},      {3, 3, 42},      {4, 2, 1},
    {4, 3, 3},       {4, 4, 120},     {5, 3, 1},      {5, 4, 20},      {5, 5, 480},
    {6, 3, 1},       {6, 4, 4},       {6, 5, 85},     {6, 6, 1480},    {7, 4, 2},
    {7, 5, 22},      {7, 6, 3300},    {7, 7, 5250},   {8, 5, 8},       {8, 6, 85},
    {8, 7, 1480},    {8, 8, 17000},   {9, 4, 1},      {9, 5, 3},       {9, 6, 40},
    {9, 7, 290},     {9, 8, 3590},    {9, 9, 18000},  {10, 5, 1},      {10, 6, 20},
    {10, 7, 120},    {10, 8, 1000},   {10, 9, 4000},  {10, 10, 18000}, {11, 5, 1},
    {11, 6, 8},      {11, 7, 65},     {11, 8, 360},   {11, 9, 1800},   {11, 10, 11000},
    {11, 11, 19000}, {12, 5, 1},      {12, 6, 4},     {12, 7, 26},     {12, 8, 210},
    {12, 9, 575},    {12, 10, 1480},  {12, 11, 7200}, {12, 12, 25000}, {13, 6, 1},
    {13, 7, 16},     {13, 8, 72},     {13, 9, 680},   {13, 10, 4000},  {13, 11, 8000},
    {13, 12, 25000}, {13, 13, 30000}, {14, 6, 1},     {14, 7, 8},      {14, 8, 35},
    {14, 9, 250},    {14, 10, 750},   {14, 11, 3000}, {14, 12, 11000}, {14, 13, 25000},
    {14, 14, 35000}, {15, 6, 1},      {15, 7, 7},     {15, 8, 25},     {15, 9, 110},
    {15, 10, 285},   {15, 11, 2150},  {15, 12, 9500}, {15, 13, 20000}, {15, 14, 35000},
    {15, 15, 50000},
}};

// The multiple for any pair: the listed one, or 0.
constexpr int referenceMultiple(int picks, int hits)
{
    for (const PayEntry& e : PayingEntries)
        if (e.picks == picks && e.hits == hits)
            return e.multiple;
    return 0;
}

}  // namespace zelvora::test
