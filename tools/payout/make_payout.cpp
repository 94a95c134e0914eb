// SPDX-License-Identifier: MIT
// Writes Payout.hlp and the picture of each number's chance from the game's own pay table and
// its own draw, counted over every seed of the day on all cores. If the count and the chances
// worked out from the exchange steps disagree, it writes neither and fails the build.
#include <QGuiApplication>

#include <iostream>
#include <thread>

#include "tools/payout/payout_files.h"

int main(int argc, char** argv)
{
    using namespace zelvora;
    if (argc != 3) {
        std::cerr << "usage: zelvora-make-payout PAYOUT.hlp PICTURE.png\n";
        return 2;
    }
    const auto made = DrawFigures::make(static_cast<int>(std::thread::hardware_concurrency()));

    // The picture needs fonts, so a GUI application, but never a display: the platform is fixed
    // here, not taken from the environment.
    int guiArgc = 3;
    char name[] = "zelvora-make-payout";
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    char* guiArgv[] = {name, platformOption, platform, nullptr};
    const QGuiApplication app(guiArgc, guiArgv);

    const bool written = PayoutFiles::write(made, QString::fromLocal8Bit(argv[1]),
                                            QString::fromLocal8Bit(argv[2]), std::cerr);
    return written ? 0 : 1;
}
