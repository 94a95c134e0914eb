// SPDX-License-Identifier: MIT
// bench_minimal_window: the bare Qt Widgets window that the game's start-up, memory and idle
// figures are compared with. Same Qt, same platform plugin; nothing on it but its background.
// With "text" it also shows one line of text, which makes Qt load its fonts (through
// fontconfig) as any window with text must: that separates the cost of fonts from the rest.
//
//   bench_minimal_window [WIDTH HEIGHT [text]]    (default 573 x 375, no text)
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int width = 573, height = 375;
    if (argc >= 3) {
        width = std::atoi(argv[1]);
        height = std::atoi(argv[2]);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(width > 0 ? width : 573, height > 0 ? height : 375);
    if (argc >= 4 && std::strcmp(argv[3], "text") == 0) {
        auto* label = new QLabel(QStringLiteral("Zelvora"), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
