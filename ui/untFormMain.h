#pragma once
// Base of the program's main window: title and version panel, the File/Edit/View/Help
// actions, the toolbar bar built from the menu, the View settings, hints in the status
// bar and a progress bar over the version panel.
//
// Construction runs in two steps because the settings file name is virtual: the
// constructor builds the window; FormCreate(), called once by whoever creates the window
// right after construction (a derived constructor calls it as its last statement), builds
// the toolbars and reads section "View". FormDestroy() writes "View" and the toolbar
// layout when the settings file is writable; it runs at the latest in the destructor,
// with the file name FormCreate used.
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <string>
#include <string_view>

#include "ui/untIcons.h"

class QAction;
class QMenu;
class QProgressBar;

namespace pelm {

class TMenuBar;
class TPanelBar;

// "Short|long" hints: the short part becomes the tool tip, the long part the status tip
// (shown in the status bar). A hint without "|" is both.
void SetHint(QAction* action, std::string_view hint);
void SetHint(QWidget* widget, std::string_view hint);

// The tag of an action or menu. A top-level menu whose tag (or its action's tag) is
// negative always stays hidden.
void SetTag(QObject* object, int tag);
int Tag(const QObject* object);

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // Status panels built by the constructor.
    static constexpr int kVersionPanel = 0;  // 75 px, centred
    static constexpr int kGapPanel = 1;      // 4 px
    static constexpr int kHintPanel = 2;     // the rest; hints and status texts

    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    virtual void FormCreate();
    void FormDestroy();  // runs once; later calls do nothing

    // The settings file the View section and the toolbar layout live in. Default: the
    // user's own settings file (GetIniFileName(1)), read and written in place.
    virtual std::string GetSettingsFileName() const;

    // View. SetFullscreen refuses with a warning while a document window is open.
    void SetFullscreen(bool on);
    void SetHints(bool on);
    void SetMenuVisible(bool on);
    void SetToolbarVisible(bool on);
    void SetStatusbarVisible(bool on);
    bool GetFullscreen() const;
    bool GetHints() const;
    bool GetMenuVisible() const;  // the ViewMenu check mark (also what is stored)
    bool GetToolbarVisible() const;
    bool GetStatusbarVisible() const;

    // -1 hides the bar and shows the version text; values are clamped to -1..100.
    void SetProgress(int percent);
    void SetProgressFraction(double fraction);  // SetProgress(round(fraction * 100)), halves to even
    int ProgressPosition() const { return progressPosition_; }

    // Status panel 2.
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The address of the update information; HelpUpdate is enabled only while it is set.
    void SetUpdateUrl(const std::string& url);
    const std::string& UpdateUrl() const { return updateUrl_; }

    // Enables and disables the actions; runs when a menu opens, when the focus moves and
    // after windows open, close or are activated.
    virtual void UpdateActions();
    // Number of open document windows (none in a plain main window).
    virtual int OpenChildCount() const { return 0; }

    // Creates an action owned by and added to this window (so its shortcut works while
    // the menu bar is hidden), appended to menu when given.
    QAction* NewAction(QMenu* menu, const QString& objectName, const QString& caption,
                       std::string_view hint, const QKeySequence& shortcut = {},
                       const QIcon& icon = {});

    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* View1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* FileExit = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditFind = nullptr;  // never bound to an edit: always disabled
    QAction* ViewFullscreen = nullptr;
    QAction* ViewHints = nullptr;
    QAction* ViewMenu = nullptr;
    QAction* ViewToolbar = nullptr;
    QAction* ViewStatusbar = nullptr;
    QAction* HelpWebsite = nullptr;
    QAction* HelpUpdate = nullptr;
    QAction* HelpAbout = nullptr;

    TMenuBar* MenuBar = nullptr;        // the toolbars
    TPanelBar* StatusPanels = nullptr;  // the panels inside statusBar()
    QProgressBar* ProgressBar = nullptr;  // created on first progress
    bool OverVersionPanel = false;

protected:
    // Handlers of the actions that descendants replace.
    virtual void HelpAboutExecute();    // the short information box
    virtual void HelpUpdateExecute();   // nothing here
    virtual void HelpWebsiteExecute();  // opens the version block's website
    // Status bar mouse handling; descendants call the base first.
    virtual void StatusBarMouseMove(int x, int y);
    virtual void StatusBarClick(int x, int y);
    virtual void StatusBarDblClick(int x, int y);

    bool event(QEvent* event) override;
    QMenu* createPopupMenu() override;

    // A window that changes its menus after FormCreate sets this and builds the toolbars
    // itself, once: each build makes every toolbar and button anew.
    bool buildsToolbarsItself_ = false;

private:
    void BuildActions();
    void BuildStatusBar();
    void EditCommand(const char* method);
    void PositionProgressBar();

    std::string settingsFileName_;
    std::string updateUrl_;
    int progressPosition_ = -1;
    bool created_ = false;
    bool destroyed_ = false;
    QObject* hintFilter_ = nullptr;
};

}  // namespace pelm
