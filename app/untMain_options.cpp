// The main window's Options action: the dialog on a copy of the options, and what taking
// them back changes.
#include <memory>

#include "app/untCommandLine.h"
#include "app/untMain.h"
#include "app/untOptions.h"
#include "windows/files/untCalendar.h"

namespace pelm {

void TfrmMain::ViewOptionsExecute() {
    if (!CanChangeOptions()) return;
    auto dialog = std::make_unique<TfrmOptions>(this);
    dialog->SetRegistrar(FileTypeRegistrar);
    dialog->SetCommandLineHelp(QString::fromStdString(GetCommandLineHelp()));
    dialog->SetValues(Settings);
    if (dialog->exec() == QDialog::Accepted) TakeOptions(dialog->Values());
}

void TfrmMain::TakeOptions(const TProgramSettings& values) {
    const TProgramSettings own = Settings;
    Settings = values;
    Settings.TouchScreen = own.TouchScreen;
    Settings.LastDir = own.LastDir;
    ApplyShortcuts();
    ApplyAppearance();
    if (auto* calendar = qobject_cast<TfrmCalendar*>(CalendarWindow.data())) calendar->UpdateCalendar();
}

}  // namespace pelm
