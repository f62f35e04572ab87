// The yardstick of the start-up benchmark: the least a Qt Widgets program does to put a
// window on the screen. It runs until it is killed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
