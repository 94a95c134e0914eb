// SPDX-License-Identifier: MIT
// Makes the game's sound calls in the order a winning draw and the next one make them, ends the
// sound service and the program, and prints how long each step took on the calling thread, so
// a test can watch the real calls from outside: the timings, the terminal output and the end.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "sound/sound_service.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto sound = std::make_unique<zelvora::SoundService>();
    QElapsedTimer timer;
    timer.start();
    sound->systemBeep();
    const qint64 beep = timer.restart();
    sound->playWinSound();
    const qint64 win = timer.restart();
    sound->systemBeep();
    const qint64 laterBeep = timer.restart();
    sound->playWinSound();
    const qint64 laterWin = timer.restart();
    sound.reset();
    const qint64 end = timer.restart();
    std::printf("beep %lld win %lld later-beep %lld later-win %lld end %lld\n",
                static_cast<long long>(beep), static_cast<long long>(win),
                static_cast<long long>(laterBeep), static_cast<long long>(laterWin),
                static_cast<long long>(end));
    return 0;
}
