// The yardstick of the start-up benchmark: the least a Qt Widgets program does to put a
// window on the screen. It runs until it is killed.
//
// Arguments: WIDTH HEIGHT of the window. The benchmark passes the size the program's own
// first window takes from its settings, so both put up as many pixels and the ratio
// compares like with like; without them the window is 800x600, the program's size when
// no placement is stored.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int width = 800;
    int height = 600;
    if (argc >= 3) {
        const int askedWidth = std::atoi(argv[1]);
        const int askedHeight = std::atoi(argv[2]);
        if (askedWidth > 0 && askedHeight > 0) {
            width = askedWidth;
            height = askedHeight;
        }
    }
    QWidget window;
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
