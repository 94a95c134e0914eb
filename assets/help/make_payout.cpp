// SPDX-License-Identifier: MIT
// Writes Payout.hlp from the game's own pay table, so the document can never disagree with it.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "payout_document.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: zelvora-make-payout OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << zelvora::PayoutDocument::html();
    out.close();
    if (!out) {
        std::cerr << "zelvora-make-payout: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
