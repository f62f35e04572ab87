/*
 * Main window of the program: it builds the File, Edit, View and Help actions and a three-panel
 * status bar, then restores and saves the View settings. FormCreate runs once, reads the settings
 * file and applies each setting through its setter; FormDestroy runs once, from the destructor at
 * the latest, and writes the settings back. Hints are switched off by installing an
 * application-wide filter that swallows tool tips. The Edit commands are forwarded to whichever
 * widget has the focus, found through its meta-object, and progress is shown by a bar laid over
 * the version panel of the status bar.
 */
#include "ui/untFormMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <algorithm>
#include <cmath>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "platform/inifile.h"
#include "ui/MBar.h"
#include "ui/untPanelBar.h"

namespace pelm {

namespace {

// Dynamic property that holds the tag SetTag gives any QObject. Tag reads 0 when it is absent.
constexpr char kTagProperty[] = "pelmTag";
constexpr char kViewSection[] = "View";

// Swallows tool tips while hints are switched off.
class HintFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Consumes every ToolTip event and lets all other events pass. Installed on qApp, it mutes the
    // tool tips of every widget.
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::ToolTip;
    }
};

// Splits at the first bar only: "Cut|Cuts the selection…" gives "Cut" and the rest. Later bars
// stay in the long part. Without a bar, both parts get the whole text.
void SplitHint(std::string_view hint, QString& shortHint, QString& longHint) {
    const std::size_t bar = hint.find('|');
    if (bar == std::string_view::npos) {
        shortHint = longHint = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
        return;
    }
    shortHint = QString::fromUtf8(hint.data(), static_cast<qsizetype>(bar));
    const std::string_view rest = hint.substr(bar + 1);
    longHint = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
}

// "http://" in front of a website value without a scheme.
std::string WebsiteUrl(const std::string& value) {
    // Empty values and values that already contain "://" come back unchanged.
    if (value.empty() || value.find("://") != std::string::npos) return value;
    return "http://" + value;
}

}  // namespace

void SetHint(QAction* action, std::string_view hint) {
    if (!action) return;
    QString shortHint, longHint;
    SplitHint(hint, shortHint, longHint);
    // An empty short hint, as with "|long", falls back to the caption with every ampersand
    // removed: "&Exit" becomes "Exit".
    action->setToolTip(shortHint.isEmpty() ? action->text().remove(QLatin1Char('&')) : shortHint);
    action->setStatusTip(longHint);
}

void SetHint(QWidget* widget, std::string_view hint) {
    if (!widget) return;
    QString shortHint, longHint;
    SplitHint(hint, shortHint, longHint);
    // Unlike the action overload, there is no fallback here: an empty short part leaves the widget
    // without a tool tip.
    widget->setToolTip(shortHint);
    widget->setStatusTip(longHint);
}

void SetTag(QObject* object, int tag) {
    if (object) object->setProperty(kTagProperty, tag);
}

int Tag(const QObject* object) {
    if (!object) return 0;
    const QVariant value = object->property(kTagProperty);
    // Gives 0 both when no tag was set and for a value that does not convert to an int.
    return value.isValid() ? value.toInt() : 0;
}

// The menus and actions must exist before TMenuBar is made, because FormCreate hands it the menu
// bar. A focus change re-enables Cut, Copy and Paste for the new focus widget.
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromStdString(GetFileDescription()));
    BuildActions();
    BuildStatusBar();
    MenuBar = new TMenuBar(this);
    hintFilter_ = new HintFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
}

TFormMain::~TFormMain() {
    // Guarded inside, so a FormDestroy that already ran is not repeated here.
    FormDestroy();
    // The children outlive this part of the window: no signal may reach it any more.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(StatusPanels, nullptr, this, nullptr);
    // Takes the hint filter off the application in case hints were left off.
    if (qApp && hintFilter_) qApp->removeEventFilter(hintFilter_);
}

QAction* TFormMain::NewAction(QMenu* menu, const QString& objectName, const QString& caption,
                              std::string_view hint, const QKeySequence& shortcut,
                              const QIcon& icon) {
    // Owned by the window. With a null menu, the action is only added to the window.
    auto* action = new QAction(caption, this);
    action->setObjectName(objectName);
    SetHint(action, hint);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!icon.isNull()) action->setIcon(icon);
    addAction(action);  // shortcuts keep working with the menu bar hidden
    if (menu) menu->addAction(action);
    return action;
}

void TFormMain::BuildActions() {
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Edit1 = bar->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));

    FileExit = NewAction(File1, QStringLiteral("FileExit"), QStringLiteral("&Exit"),
                         "Exit|Exits this program", {},
                         ActionIcon(QStringLiteral("application-exit-symbolic")));
    // Closing goes through the window's normal close handling, not straight to quitting.
    connect(FileExit, &QAction::triggered, this, &QWidget::close);

    EditCut = NewAction(Edit1, QStringLiteral("EditCut"), QStringLiteral("Cu&t"),
                        "Cut|Cuts the selection and puts it on the Clipboard",
                        QKeySequence(Qt::CTRL | Qt::Key_X),
                        ActionIcon(QStringLiteral("edit-cut-symbolic")));
    EditCopy = NewAction(Edit1, QStringLiteral("EditCopy"), QStringLiteral("&Copy"),
                         "Copy|Copies the selection and puts it on the Clipboard",
                         QKeySequence(Qt::CTRL | Qt::Key_C),
                         ActionIcon(QStringLiteral("edit-copy-symbolic")));
    EditPaste = NewAction(Edit1, QStringLiteral("EditPaste"), QStringLiteral("&Paste"),
                          "Paste|Inserts Clipboard contents", QKeySequence(Qt::CTRL | Qt::Key_V),
                          ActionIcon(QStringLiteral("edit-paste-symbolic")));
    Edit1->addSeparator()->setObjectName(QStringLiteral("EditN1"));
    EditFind = NewAction(Edit1, QStringLiteral("EditFind"), QStringLiteral("&Find ..."),
                         "Find|Finds text", QKeySequence(Qt::CTRL | Qt::Key_F),
                         ActionIcon(QStringLiteral("edit-find-symbolic")));
    EditFind->setEnabled(false);
    SetMenuOnly(EditFind);  // never enabled: no room for it on the toolbar
    connect(EditCut, &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(EditCopy, &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(EditPaste, &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(EditFind, &QAction::triggered, this, [] { Host().beep(); });

    ViewFullscreen = NewAction(View1, QStringLiteral("ViewFullscreen"), QStringLiteral("&Full screen"),
                               "Full screen|Sets window to full screen", {},
                               ActionIcon(QStringLiteral("view-fullscreen-symbolic")));
    ViewHints = NewAction(View1, QStringLiteral("ViewHints"), QStringLiteral("&Hints"),
                          "View hints|Shows or hides hints", {},
                          ActionIcon(QStringLiteral("dialog-information-symbolic")));
    View1->addSeparator()->setObjectName(QStringLiteral("ViewN1"));
    ViewMenu = NewAction(View1, QStringLiteral("ViewMenu"), QStringLiteral("&Menu"),
                         "View menu|Shows or hides the menu", QKeySequence(Qt::CTRL | Qt::Key_M),
                         ActionIcon(QStringLiteral("open-menu-symbolic")));
    ViewToolbar = NewAction(View1, QStringLiteral("ViewToolbar"), QStringLiteral("&Tool bar"),
                            "View tool bar|Shows or hides the tool bar", {},
                            ActionIcon(QStringLiteral("pelm-toolbar")));
    ViewStatusbar = NewAction(View1, QStringLiteral("ViewStatusbar"), QStringLiteral("&Status bar"),
                              "View status bar|Shows or hides the status bar", {},
                              ActionIcon(QStringLiteral("pelm-statusbar")));
    // All five are checkable and menu-only. Every one except Full screen starts checked, which
    // matches the defaults FormCreate reads.
    for (QAction* a : {ViewFullscreen, ViewHints, ViewMenu, ViewToolbar, ViewStatusbar}) {
        SetMenuOnly(a);
        a->setCheckable(true);
        a->setChecked(a != ViewFullscreen);
    }
    // A triggered checkable action has already flipped its mark: the setter gets the new one.
    connect(ViewFullscreen, &QAction::triggered, this, [this](bool on) { SetFullscreen(on); });
    connect(ViewHints, &QAction::triggered, this, [this](bool on) { SetHints(on); });
    connect(ViewMenu, &QAction::triggered, this, [this](bool on) { SetMenuVisible(on); });
    connect(ViewToolbar, &QAction::triggered, this, [this](bool on) { SetToolbarVisible(on); });
    connect(ViewStatusbar, &QAction::triggered, this, [this](bool on) { SetStatusbarVisible(on); });

    HelpWebsite = NewAction(Help1, QStringLiteral("HelpWebsite"), QStringLiteral("&Website"),
                            "Website|Visits website", {},
                            ActionIcon(QStringLiteral("web-browser-symbolic")));
    HelpUpdate = NewAction(Help1, QStringLiteral("HelpUpdate"), QStringLiteral("&Update ..."),
                           "Check for update|Checks the Internet for an updated version of this software",
                           {}, ActionIcon(QStringLiteral("software-update-available-symbolic")));
    Help1->addSeparator()->setObjectName(QStringLiteral("HelpN1"));
    HelpAbout = NewAction(Help1, QStringLiteral("HelpAbout"), QStringLiteral("&About ..."),
                          "About|Shows About dialog", QKeySequence(Qt::Key_F1),
                          ActionIcon(QStringLiteral("help-about-symbolic")));
    HelpUpdate->setEnabled(false);
    connect(HelpWebsite, &QAction::triggered, this, [this] { HelpWebsiteExecute(); });
    connect(HelpUpdate, &QAction::triggered, this, [this] { HelpUpdateExecute(); });
    connect(HelpAbout, &QAction::triggered, this, [this] { HelpAboutExecute(); });

    // Refreshes the enabled states just before any of the four menus opens.
    for (QMenu* menu : {File1, Edit1, View1, Help1})
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

void TFormMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    StatusPanels = new TPanelBar(bar);
    StatusPanels->setObjectName(QStringLiteral("StatusPanels"));
    bar->addWidget(StatusPanels, 1);
    // Three panels: a 75 px centred one, a 4 px lowered one and a 50 px one.
    StatusPanels->AddPanel({QString(), 75, Qt::AlignHCenter, TPanelBevel::None, false});
    StatusPanels->AddPanel({QString(), 4, Qt::AlignLeft, TPanelBevel::Lowered, false});
    StatusPanels->AddPanel({QString(), 50, Qt::AlignLeft, TPanelBevel::None, false});
    connect(StatusPanels, &TPanelBar::mouseMoved, this, [this](int x, int y) { StatusBarMouseMove(x, y); });
    connect(StatusPanels, &TPanelBar::clicked, this, [this](int x, int y) { StatusBarClick(x, y); });
    connect(StatusPanels, &TPanelBar::doubleClicked, this,
            [this](int x, int y) { StatusBarDblClick(x, y); });
    // Keeps the progress bar over its panel when the panel bar changes size.
    connect(StatusPanels, &TPanelBar::resized, this, [this] { PositionProgressBar(); });
}

void TFormMain::FormCreate() {
    // Repeated calls do nothing, so the settings file is read only once.
    if (created_) return;
    created_ = true;
    settingsFileName_ = GetSettingsFileName();
    StatusPanels->SetPanelText(kVersionPanel, QString::fromStdString(GetProductTitle()));
    // The Website item appears only when the version information has a Website value.
    HelpWebsite->setVisible(!GetVersionInfoValue("Website").empty());

    MenuBar->SetMenu(menuBar());
    MenuBar->SetFilename(settingsFileName_);
    if (!buildsToolbarsItself_) MenuBar->BuildToolbars();

    // A file that cannot be read gives the defaults: the window always opens.
    IniFile ini;
    ini.load(settingsFileName_);
    // Full screen comes first and is refused while child windows are open. The other four settings
    // always apply.
    SetFullscreen(ini.readBool(kViewSection, "Fullscreen", false));
    SetHints(ini.readBool(kViewSection, "Hints", true));
    SetMenuVisible(ini.readBool(kViewSection, "Menu", true));
    SetToolbarVisible(ini.readBool(kViewSection, "Toolbar", true));
    SetStatusbarVisible(ini.readBool(kViewSection, "Statusbar", true));
    // -1 means no progress is shown. A later SetProgress(-1) then returns at once.
    progressPosition_ = -1;
    UpdateActions();
}

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (!created_) return;
    // The View section is written only to a writable file; the toolbar layout is saved either way.
    if (IsFileWritable(settingsFileName_)) {
        IniFile ini;
        ini.load(settingsFileName_);
        ini.writeBool(kViewSection, "Fullscreen", GetFullscreen());
        ini.writeBool(kViewSection, "Hints", GetHints());
        ini.writeBool(kViewSection, "Menu", GetMenuVisible());
        ini.writeBool(kViewSection, "Toolbar", GetToolbarVisible());
        ini.writeBool(kViewSection, "Statusbar", GetStatusbarVisible());
        ini.updateFile();
    }
    MenuBar->SaveLayout();
}

std::string TFormMain::GetSettingsFileName() const { return GetIniFileName(1); }

void TFormMain::SetFullscreen(bool on) {
    if (OpenChildCount() > 0) {
        Host().showWarning("Please close all windows before switching from/to full screen");
        // The triggered action has already flipped its mark, so the mark is reset to the real
        // state.
        ViewFullscreen->setChecked(GetFullscreen());
        return;
    }
    ViewFullscreen->setChecked(on);
    // setWindowState does not show a window that is not shown yet.
    if (on)
        setWindowState(windowState() | Qt::WindowFullScreen);
    else if (GetFullscreen())
        setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
}

bool TFormMain::GetFullscreen() const { return windowState().testFlag(Qt::WindowFullScreen); }

void TFormMain::SetHints(bool on) {
    ViewHints->setChecked(on);
    // Removing first ensures the filter is never installed twice when hints are switched off
    // again.
    qApp->removeEventFilter(hintFilter_);
    if (!on) qApp->installEventFilter(hintFilter_);
}

bool TFormMain::GetHints() const { return ViewHints->isChecked(); }

void TFormMain::SetMenuVisible(bool on) {
    ViewMenu->setChecked(on);
    // The bar is hidden as a whole; the items keep their visibility, so the toolbars
    // built from them stay. A negative tag hides an item for good.
    for (QAction* item : menuBar()->actions())
        if (Tag(item) < 0 || (item->menu() && Tag(item->menu()) < 0)) item->setVisible(false);
    menuBar()->setVisible(on);
}

bool TFormMain::GetMenuVisible() const { return ViewMenu->isChecked(); }

void TFormMain::SetToolbarVisible(bool on) {
    ViewToolbar->setChecked(on);
    MenuBar->SetVisible(on);
}

// Reads the toolbars' own state, not the mark of ViewToolbar.
bool TFormMain::GetToolbarVisible() const { return MenuBar->IsVisible(); }

void TFormMain::SetStatusbarVisible(bool on) {
    ViewStatusbar->setChecked(on);
    statusBar()->setVisible(on);
}

// isHidden reports only an explicit hide, so before the window is first shown this still gives
// true.
bool TFormMain::GetStatusbarVisible() const { return !statusBar()->isHidden(); }

void TFormMain::SetProgress(int percent) {
    // An unchanged value returns before any repaint. The comparison comes before clamping, so -5
    // still resets a shown bar.
    if (percent == progressPosition_) return;
    if (percent < 0) percent = -1;
    // -5 becomes -1 and 150 becomes 100. Any negative value hides the bar and gives the version
    // panel back its normal drawing.
    if (percent > 100) percent = 100;
    progressPosition_ = percent;
    if (percent < 0) {
        StatusPanels->SetPanelOwnerDraw(kVersionPanel, false);
        if (ProgressBar) ProgressBar->hide();
        return;
    }
    StatusPanels->SetPanelOwnerDraw(kVersionPanel, true);
    if (!ProgressBar) {
        // Created on the first value of 0 or more, as a child of the panel bar, and afterwards
        // only hidden, never deleted.
        ProgressBar = new QProgressBar(StatusPanels);
        ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
        ProgressBar->setRange(0, 100);
        ProgressBar->setTextVisible(false);
    }
    PositionProgressBar();
    ProgressBar->setValue(percent);
    ProgressBar->show();
    // Paints at once instead of waiting for the event loop, so progress shows during work that
    // blocks it.
    ProgressBar->repaint();
}

void TFormMain::SetProgressFraction(double fraction) {
    if (!std::isfinite(fraction)) {
        // +infinity gives 100. NaN and -infinity give -1, since NaN > 0 is false.
        SetProgress(fraction > 0 ? 100 : -1);
        return;
    }
    // Clamped before the conversion, so no fraction can overflow an int; halves go to the
    // even neighbour, as Round does everywhere else in the program.
    const double percent = std::clamp(fraction * 100.0, -2.0, 101.0);
    // 0.125 gives 12.5, which rounds to 12, and 0.135 gives 13.5, which rounds to 14. 3.0 clamps
    // to 101, which SetProgress lowers to 100, and -0.5 clamps to -2, which becomes -1.
    SetProgress(static_cast<int>(std::nearbyint(percent)));
}

void TFormMain::PositionProgressBar() {
    if (!ProgressBar) return;
    // Covers the version panel from x 1 to 3 px past its width, and is always at least 1 px high.
    ProgressBar->setGeometry(1, 1, StatusPanels->Panel(kVersionPanel).width + 3,
                             std::max(1, StatusPanels->height() - 1));
}

void TFormMain::SetStatusText(const QString& text) { StatusPanels->SetPanelText(kHintPanel, text); }

QString TFormMain::StatusText() const { return StatusPanels->Panel(kHintPanel).text; }

void TFormMain::SetUpdateUrl(const std::string& url) {
    updateUrl_ = url;
    HelpUpdate->setEnabled(!updateUrl_.empty());
}

void TFormMain::UpdateActions() {
    const QWidget* focus = QApplication::focusWidget();
    const QMetaObject* meta = focus ? focus->metaObject() : nullptr;
    // Each command is enabled only when the focus widget's meta-object has a method of that exact
    // name, such as cut().
    EditCut->setEnabled(meta && meta->indexOfMethod("cut()") >= 0);
    EditCopy->setEnabled(meta && meta->indexOfMethod("copy()") >= 0);
    EditPaste->setEnabled(meta && meta->indexOfMethod("paste()") >= 0);
    EditFind->setEnabled(false);
    SetMenuOnly(EditFind);  // never enabled: no room for it on the toolbar  // no edit is ever bound to the find dialog
    // Recomputed here because SetUpdateUrl may have changed the URL.
    HelpUpdate->setEnabled(!updateUrl_.empty());
}

void TFormMain::EditCommand(const char* method) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // "cut" is turned into "cut()". A widget without that method is left alone, so a stale enabled
    // state does no harm.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, method);
}

void TFormMain::HelpAboutExecute() { ShowAboutMessage(""); }

void TFormMain::HelpUpdateExecute() {}

void TFormMain::HelpWebsiteExecute() {
    const std::string url = WebsiteUrl(GetVersionInfoValue("Website"));
    // Without a web browser the desktop opens nothing; the user is told, not only the log.
    if (!Host().openDocument(url)) {
        Host().showError("Unable to open the website \"" + url + "\": no program to show it was found.");
    }
}

void TFormMain::StatusBarMouseMove(int x, int) {
    const int width0 = StatusPanels->Panel(kVersionPanel).width;
    // Strictly inside: x = 0 and x = the panel width both count as outside.
    OverVersionPanel = x > 0 && x < width0;
    StatusPanels->setToolTip(OverVersionPanel ? QStringLiteral("Shows version information") : QString());
}

void TFormMain::StatusBarClick(int, int) {}

void TFormMain::StatusBarDblClick(int x, int y) {
    // A double click may arrive without a move just before it, so the hover state is worked out
    // again first.
    StatusBarMouseMove(x, y);
    if (OverVersionPanel) ShowAboutMessage("");
}

bool TFormMain::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Status tips from hovered actions and widgets go to the hint panel instead of
        // QMainWindow's default handling. Returning true stops that default.
        SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// The window's context menu comes from the toolbar manager instead of Qt's default list of
// toolbars and docks.
QMenu* TFormMain::createPopupMenu() { return MenuBar->BuildPopupMenu(this); }

}  // namespace pelm
