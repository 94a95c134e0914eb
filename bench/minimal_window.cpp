// bench_minimal_window: the bare Qt Widgets window that the game's start-up, memory and idle
// figures are compared with. Same Qt, same platform plugin; nothing on it but its background.
//
//   bench_minimal_window [WIDTH HEIGHT]    (default 573 x 375)
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int width = 573, height = 375;
    if (argc == 3) {
        width = std::atoi(argv[1]);
        height = std::atoi(argv[2]);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(width > 0 ? width : 573, height > 0 ? height : 375);
    window.show();
    return app.exec();
}
