// TfrmMain: the browse window (File menu, command line, desktop files) and what it asks
// of the main window.
#include <QMdiSubWindow>

#include "app/untMain.h"
#include "core/qdSettings.h"
#include "windows/files/untBrowse.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// Gives the browse window what it needs from the main window. A training file opens with the
// settings of GetIniFileName(0), and success means OpenFile returned a window. It also passes on
// read progress and the dialog colour.
class MainBrowseHost : public IBrowseHost {
public:
    explicit MainBrowseHost(TfrmMain& main) : main_(main) {}
    bool OpenTrainingFile(const std::string& fileName) override {
        return main_.OpenFile(GetIniFileName(0), fileName) != nullptr;
    }
    void ReadProgress(double fraction) override { main_.ReadProgress(fraction); }
    TColor DialogColor() const override { return main_.GetDialogColor(); }

private:
    TfrmMain& main_;
};

}  // namespace

// Returns true only when a new browse window was made. An existing window that is not closed is
// activated instead, and it is moved to folder when one is given.
bool TfrmMain::ShowBrowse(const std::string& iniFile, const std::string& folder) {
    auto* existing = qobject_cast<TfrmBrowse*>(BrowseWindow.data());
    if (existing != nullptr && !existing->Closed) {
        ActivateMDIChild(existing);
        if (!folder.empty()) existing->lvwFiles->SetDirectory(folder);
        return false;
    }
    // The host is made once and kept in browseHost_. Every later browse window is handed the same
    // host.
    if (!browseHost_) browseHost_ = std::make_shared<MainBrowseHost>(*this);
    auto* window = new TfrmBrowse(this, *browseHost_);
    BrowseWindow = window;
    AddMDIChild(window);
    window->LoadSettings(iniFile, static_cast<TWindowSizeMode>(Settings.WindowSize), folder);
    window->UpdateAppearance(AppearanceFont(), Settings.TextColor, AppearanceFormColor(), Settings.WindowColor);
    UpdateActions();
    return true;
}

}  // namespace pelm
