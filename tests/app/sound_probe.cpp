// SPDX-License-Identifier: MIT
// Plays the beep and the win sound once each through the game's sound service and prints how
// long each call took, so a test can watch the real calls from outside, stderr included.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "canberra_sound.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    zelvora::CanberraSound sound;
    const qint64 opened = timer.restart();
    sound.systemBeep();
    const qint64 beep = timer.restart();
    sound.playWinSound();
    const qint64 win = timer.restart();
    std::printf("open %lld beep %lld win %lld\n", static_cast<long long>(opened),
                static_cast<long long>(beep), static_cast<long long>(win));
    return 0;
}
