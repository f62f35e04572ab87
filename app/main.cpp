// The program: one copy per user (a second start hands its command line to the running
// copy), the main window, and the power-off a finished session may ask for.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/untCommandLine.h"
#include "app/untInstance.h"
#include "app/untLocale.h"
#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "app/untShutdown.h"
#include "app/untStartWarmUp.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/filenames.h"
#include "ui/untHostQt.h"

int main(int argc, char** argv) {
    using namespace pelm;
    SetCommandLine(argc, argv);
    // The font configuration loads while the application connects to the display.
    FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    // Without a session bus no desktop can take the menu into a global menu bar, and asking
    // for one would first make the bus library try to launch a bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    }
    // The user's number, date and time conventions, before anything is read or shown.
    ApplySystemFormatSettings();
    InitAppResources();
    DeferToolbarArrows();
    const QString product = QString::fromStdString(GetProductName());
    QApplication::setApplicationName(product);
    QApplication::setApplicationVersion(QString::fromStdString(GetFileVersion()));
    InstallQtHost();

    // The settings file moves to the user data folder before anyone reads it.
    RunStartupSteps();
    InstallTrainingTemplateProvider();

    const bool multipleCopies = ReadMultipleCopies();
    // File names are the file system's bytes, whatever their encoding.
    QStringList items;
    for (int i = 1; i < argc; ++i) items << DecodeFileName(argv[i]);
    std::error_code ec;
    const QString folder = FileNameToQString(std::filesystem::current_path(ec).string());
    SingleInstance instance(product);
    instance.SetAnswersMultipleCopies(multipleCopies);
    switch (instance.Init(multipleCopies, items, folder)) {
    case TInstanceRole::HandedOver:
        return 0;
    case TInstanceRole::Failed:
        QApplication::setWindowIcon(ProgramIcon());
        std::fprintf(stderr, "%s\n", instance.errorString().toLocal8Bit().constData());
        Host().showError(instance.errorString().toStdString());
        return 1;
    case TInstanceRole::First:
    case TInstanceRole::Further:
        break;
    }

    int result = 0;
    {
        TfrmMain mainWindow(instance.Role() == TInstanceRole::First ? &instance : nullptr);
        // The icon is handed to the window manager once the window is on the screen, or
        // to a box a command-line switch shows on its own.
        QTimer::singleShot(0, &mainWindow, [] { QApplication::setWindowIcon(ProgramIcon()); });
        // A lone registration or readme switch does its work and ends the program here.
        if (mainWindow.HandleRegisterSwitches(items) || StampReadme(false, true, items)) {
            instance.Done();
            return 0;
        }
        mainWindow.SetCommandLineItems(items, folder);
        mainWindow.show();
        result = QApplication::exec();
    }
    // After the loop and before the lock is released, as a later start may follow.
    ShutdownIfRequested();
    instance.Done();
    return result;
}
