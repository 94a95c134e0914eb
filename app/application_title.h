// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace zelvora {

// The application's title, as the platform makes it when a program sets none: the program
// file's name without directory and extension, its first character as it is and every other
// character in lower case. It captions the game's message boxes.
QString applicationTitle(const QString& programPath);

}  // namespace zelvora
