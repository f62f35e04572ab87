// upswap: started by the program after it downloaded and verified its own new version.
// Usage: upswap PROGRAM [LOCKFILE]. Replaces PROGRAM with PROGRAM.$$$ once the program
// has ended, then starts it. Errors are shown in a box (and written to stderr).
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "app/upswap_logic.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    pelm::TSwapSeams seams;
    seams.report = [](const std::string& text) {
        std::fprintf(stderr, "upswap: %s\n", text.c_str());
        QMessageBox::critical(nullptr, QStringLiteral("upswap"), QString::fromLocal8Bit(text.c_str()));
    };
    seams.start = [](const std::string& program) {
        return QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), {});
    };
    return pelm::RunSwap(args, seams);
}
