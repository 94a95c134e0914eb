// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// The named colours of the window's design.
namespace zelvora::Colour {

// Inline constexpr gives the whole program one compile-time object, so static initialisers
// elsewhere can use these colours.
inline constexpr QColor Green(0, 128, 0);
inline constexpr QColor Olive(128, 128, 0);
inline constexpr QColor Silver(192, 192, 192);
inline constexpr QColor Gray(128, 128, 128);
inline constexpr QColor Aqua(0, 255, 255);
inline constexpr QColor Maroon(128, 0, 0);
inline constexpr QColor Navy(0, 0, 128);
inline constexpr QColor Red(255, 0, 0);
inline constexpr QColor Yellow(255, 255, 0);
inline constexpr QColor Black(0, 0, 0);
inline constexpr QColor White(255, 255, 255);

// A function, not a constant: the application's palette can change while it runs, so each call
// reads it afresh.
inline QColor systemWindowText()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace zelvora::Colour
