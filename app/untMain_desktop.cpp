// The main window's desktop files (the open windows saved and reopened), the recent-files
// items of the File menu and the Layout submenu of the View menu.
#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/untDesktop.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untFileError.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untSave.h"
#include "platform/asciicase.h"
#include "platform/binfile.h"
#include "platform/inifile.h"
#include "ui/MBar.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "ui/untPanelBar.h"
#include "ui/untPlacement.h"
#include "windows/files/file_list_logic.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// Section names of the desktop ini file: the main window's placement, and the numbered list of
// open windows.
constexpr const char* kPosition = "Position";
constexpr const char* kWindows = "Windows";
// Maximum pixel width of a recent-file caption before its folder part is shortened.
constexpr int kRecentCaptionWidth = 200;

// The folder with a trailing delimiter, so a name can be appended directly. "/home/u/a.ved" gives
// "/home/u/". A bare name with no folder gives an empty string.
std::string FolderOf(const std::string& fileName) {
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

// "/" is taken off the front, "..." and the first folder level become ".../".
void ShortenFolderOnce(QString& folder) {
    if (folder == QLatin1String("/")) {
        folder.clear();
        return;
    }
    const bool rooted = folder.startsWith(QLatin1Char('/'));
    if (rooted) folder.remove(0, 1);
    if (folder.startsWith(QLatin1String(".../"))) folder.remove(0, 4);
    const qsizetype slash = folder.indexOf(QLatin1Char('/'));
    folder = slash < 0 ? QString() : QStringLiteral(".../") + folder.mid(slash + 1);
    if (rooted) folder.prepend(QLatin1Char('/'));
}

// The save dialog gives the name as typed: the default extension is added when it has none.
QString WithDefaultExtension(const QString& fileName, const QString& extension) {
    // "work" becomes "work.ved", while "work.bak" keeps its own suffix. An empty name stays empty
    // so a cancelled dialog is still seen as cancelled.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) return fileName;
    return fileName + QLatin1Char('.') + extension;
}

}  // namespace

// ---- Helpers without a window ------------------------------------------------------------

void UpdateRecentList(QStringList& list, const QString& fileName, bool insert) {
    // Any entry equal to fileName, ignoring case, is removed first so the file never appears
    // twice. The list is trimmed to kMaxRecentFiles - 1 so the prepended name keeps it within the
    // maximum. With insert false, only the removal and the trimming happen.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            break;
        }
    }
    while (list.size() > kMaxRecentFiles - 1) list.removeLast();
    if (insert) list.prepend(fileName);
}

// Only the folder part is shortened, one level per step, until the text fits or the folder is
// empty. The file name itself is always kept whole. "/.../" is reduced to ".../" before the last
// step empties it.
QString ShortenPathToWidth(const QString& path, const std::function<int(const QString&)>& textWidth,
                           int maxWidth) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    while (!folder.isEmpty() && textWidth(folder + name) > maxWidth) {
        if (folder == QLatin1String("/.../")) {
            folder = QStringLiteral(".../");
        } else {
            ShortenFolderOnce(folder);
        }
    }
    return folder + name;
}

// A single "&" would become a menu accelerator; doubled, the menu shows it as written.
QString MenuCaptionText(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('&'), QLatin1String("&&"));
    return result;
}

// A training that was never saved (empty name or "?") is listed as "?" with no path, and
// OpenDesktop skips it. A name the desktop text can hold is listed as it is. Any other name is
// listed as "?" with its escaped form beside it, and that escaped form also serves as the section
// name.
DesktopListing DesktopTrainingEntry(const std::string& desktopFile, const std::string& trainingFile) {
    if (trainingFile.empty() || trainingFile == "?") return {"?", {}, "?"};
    const std::string name = DesktopListedName(desktopFile, trainingFile);
    if (DesktopHoldsName(name)) return {name, {}, name};
    const std::string escaped = DesktopEscapedName(name);
    return {"?", escaped, escaped};
}

// The key holding the escaped path of window k, e.g. "Path3" beside window key "3".
std::string DesktopPathKey(int k) { return "Path" + std::to_string(k); }

// Each missing path follows on its own line, separated by "\r".
std::string DesktopMissingText(const std::string& desktopFile, const std::vector<std::string>& missing) {
    std::string text = "Training files listed in desktop \"" + desktopFile + "\" were not found:";
    for (const std::string& name : missing) text += "\r\"" + name + "\"";
    return text;
}

// A name with a "/" is used as it stands. Any other name lies in the desktop file's folder, so
// "row1" beside "/d/x.ved" gives "/d/row1".
std::string DesktopTrainingPath(const std::string& desktopFile, const std::string& entry) {
    if (entry.find('/') != std::string::npos) return entry;
    return FolderOf(desktopFile) + entry;
}

// ---- Desktop files -------------------------------------------------------------------------

DesktopListing TfrmMain::DesktopEntry(QWidget* child, const std::string& desktopFile) const {
    // The single-instance windows are listed by their fixed name. The child is checked for null so
    // that an empty slot, whose data() is null, never matches.
    const std::pair<const QPointer<QWidget>*, const char*> windows[] = {
        {&BrowseWindow, "Browse"},         {&CalendarWindow, "Calendar"},   {&ForceCurvesWindow, "ForceCurves"},
        {&SessionWindow, "Session"},       {&IntervalsWindow, "Intervals"}, {&StrokeDataWindow, "StrokeData"},
        {&SummaryWindow, "Summary"},       {&RaceWindow, "Race"}};
    for (const auto& [window, name] : windows) {
        if (child != nullptr && window->data() == child) return {name, {}, name};
    }
    // The file's real name: the header holds only its Windows-1252 copy.
    if (auto* training = dynamic_cast<ITrainingWindow*>(child)) {
        return DesktopTrainingEntry(desktopFile, training->TrainingFileName());
    }
    // Windows of any other kind give an empty listing, and SaveDesktop leaves them out.
    return {};
}

FormPlacement TfrmMain::MainPlacement() const {
    WindowGeometry window;
    window.Minimized = isMinimized();
    window.Maximized = isMaximized();
    // Full screen is kept in the view settings: the position is the window's own.
    const bool ownBounds = window.Minimized || window.Maximized || GetFullscreen();
    // While minimised, maximised or full screen, the normal geometry is stored. That way a
    // reopened desktop gets back the window's normal size and not the screen's.
    const QRect bounds = ownBounds ? normalGeometry() : geometry();
    window.Left = bounds.left();
    window.Top = bounds.top();
    window.Width = bounds.width();
    window.Height = bounds.height();
    return PlacementOfWindow(window);
}

// DesktopFileName is set even when the file cannot be written. Both sections are erased before
// writing, so windows of an earlier save do not linger. Window keys run 0, 1, 2… without gaps,
// skipping windows with an empty listing, because OpenDesktop stops at the first missing number.
void TfrmMain::SaveDesktop(const std::string& fileName) {
    DesktopFileName = fileName;
    if (IsFileWritable(fileName)) {
        IniFile ini;
        if (ini.load(fileName)) {
            ini.eraseSection(kPosition);
            SetFormPlacement(ini, kPosition, MainPlacement());
            ini.eraseSection(kWindows);
            int k = 0;
            for (int i = 0; i < MDIChildCount(); ++i) {
                const DesktopListing entry = DesktopEntry(MDIChildren(i), fileName);
                if (entry.value.empty()) continue;
                // The escaped path is written under the same number k as the window's own key,
                // before k is advanced.
                if (!entry.escapedPath.empty()) ini.writeString(kWindows, DesktopPathKey(k), entry.escapedPath);
                ini.writeString(kWindows, std::to_string(k++), entry.value);
            }
            // Errors from loading or writing the ini file are shown for the desktop file. The
            // windows below still save their own settings.
            if (!ini.updateFile()) ShowFileError(fileName, ini.error());
        } else {
            ShowFileError(fileName, ini.error());
        }
    }
    // Each window checks for itself whether it can write.
    for (int i = 0; i < MDIChildCount(); ++i) {
        QWidget* child = MDIChildren(i);
        // TfrmTraining is tested first because it also takes the section name from its desktop
        // listing. Other training windows save without one.
        if (auto* training = dynamic_cast<TfrmTraining*>(child)) {
            training->SaveSettings(fileName, DesktopEntry(child, fileName).section);
        } else if (auto* other = dynamic_cast<ITrainingWindow*>(child)) {
            other->SaveSettings(fileName);
        } else if (auto* chart = dynamic_cast<IChartWindow*>(child)) {
            chart->SaveSettings(fileName);
        } else if (auto* browse = dynamic_cast<IBrowseWindow*>(child)) {
            browse->SaveSettings(fileName);
        } else if (auto* calendar = dynamic_cast<ICalendarWindow*>(child)) {
            calendar->SaveSettings(fileName);
        }
    }
    // The folder of the saved desktop becomes the settings' last folder.
    Settings.LastDir = FolderOf(fileName);
}

void TfrmMain::OpenDesktop(const std::string& fileName) {
    // A desktop that is not there is said so, like any other file, and leaves the list.
    if (const TOpenRefusal refusal = CheckOpenable(fileName); refusal != TOpenRefusal::None) {
        Host().showError(OpenRefusalText(refusal, fileName));
        if (refusal == TOpenRefusal::Missing) RemoveRecentFile(fileName);
        return;
    }
    IniFile ini;
    if (!ini.load(fileName)) {
        ShowFileError(fileName, ini.error());
        return;
    }
    DesktopFileName = fileName;
    Settings.LastDir = FolderOf(fileName);
    // The main window is placed from the Position section, with -1 for each value the file lacks.
    SetFormPlacement(this, GetFormPlacement(ini, kPosition, FormPlacement{-1, -1, -1, -1}));
    QStringList unavailable;
    std::vector<std::string> missing;
    // Keys 0, 1, 2… are read until the first number that is missing. A gap ends the list even when
    // later keys exist.
    for (int k = 0; ini.valueExists(kWindows, std::to_string(k)); ++k) {
        SetStatusText(QStringLiteral("Opening window %1 ...").arg(k));
        // Repainting the status bar at once shows the progress while the windows are made.
        StatusPanels->repaint();
        const std::string value = ini.readString(kWindows, std::to_string(k), "");
        const std::string upper = UpperCaseAscii(value);
        // Window names match regardless of ASCII letter case. The lookup in DesktopWindowNames is
        // used only after the windows this version can open have been tried.
        const auto* window = std::find_if(std::begin(DesktopWindowNames), std::end(DesktopWindowNames),
                                          [&](std::string_view name) { return UpperCaseAscii(name) == upper; });
        if (upper == "SUMMARY") {
            ShowSummary(fileName);
            continue;
        }
        if (upper == "STROKEDATA") {
            ShowStrokeData(fileName);
            continue;
        }
        if (upper == "SESSION") {
            ShowSession(fileName);
            continue;
        }
        if (upper == "RACE") {
            ShowRace(fileName);
            continue;
        }
        if (upper == "FORCECURVES") {
            ShowForceCurves(fileName);
            continue;
        }
        if (upper == "INTERVALS") {
            ShowIntervals(fileName);
            continue;
        }
        if (upper == "CALENDAR") {
            ShowCalendar(fileName);
            continue;
        }
        if (upper == "BROWSE") {
            ShowBrowse(fileName);
            continue;
        }
        if (window != std::end(DesktopWindowNames)) {
            // The other windows are not part of the program yet.
            unavailable << QString::fromUtf8(window->data(), static_cast<qsizetype>(window->size()));
            continue;
        }
        std::string name = value;
        // For "?", the escaped path under the window's Path key is used, unescaped.
        if (value == "?") {
            // A name the text could not hold is beside it, escaped; without one the
            // training was never saved.
            const std::string escaped = ini.readString(kWindows, DesktopPathKey(k), "");
            if (escaped.empty()) continue;
            name = DesktopUnescapedName(escaped);
        }
        // Names keep their letter case: only the window names above ignore it.
        const std::string path = DesktopTrainingPath(fileName, name);
        // Only a missing file is collected for the summary message. Other refusals are left to
        // OpenFile.
        if (CheckOpenable(path) == TOpenRefusal::Missing) {
            missing.push_back(path);
            continue;
        }
        OpenFile(fileName, path);
    }
    // The desktop enters the recent files even when some of its windows could not be opened.
    AddRecentFile(fileName);
    SetStatusText({});
    UpdateWindowSwitcher();
    // Missing files and unavailable windows are reported once each, after all windows have been
    // handled. This way a message box does not interrupt the opening.
    if (!missing.empty()) Host().showError(DesktopMissingText(fileName, missing));
    if (!unavailable.isEmpty()) {
        Host().showError("Desktop \"" + fileName + "\" lists windows that are not available in this version: " +
                         unavailable.join(QStringLiteral(", ")).toStdString() + ".");
    }
}

void TfrmMain::FileSaveDesktopExecute() {
    // The dialog starts at the last desktop file, or at the last folder when no desktop has been
    // used yet.
    const QString proposed = FileNameToQString(DesktopFileName.empty() ? Settings.LastDir : DesktopFileName);
    const QString chosen = FileDialogs().getSaveFileName(this, QStringLiteral("Save desktop"), proposed,
                                                         QStringLiteral("Desktop files (*.ved)"), nullptr,
                                                         QStringLiteral("ved"));
    if (chosen.isEmpty()) return;
    // The chosen name gets ".ved" when it has no extension of its own.
    SaveDesktop(FileNameToStd(WithDefaultExtension(chosen, QStringLiteral("ved"))));
}

// ---- Recent files ------------------------------------------------------------------------

void TfrmMain::AddRecentFile(const std::string& fileName) {
    // An export (text, workbook, logbook) could not be opened from the list.
    if (!IsOpenableFileName(fileName)) return;
    // The old menu items are removed before the list changes and rebuilt after, so the items
    // always match RecentFiles.
    RemoveRecentMenuItems();
    UpdateRecentList(RecentFiles, FileNameToQString(fileName), true);
    BuildRecentMenu();
}

void TfrmMain::RemoveRecentFile(const std::string& fileName) {
    RemoveRecentMenuItems();
    UpdateRecentList(RecentFiles, FileNameToQString(fileName), false);
    BuildRecentMenu();
}

void TfrmMain::RemoveSaveLeftoversOfRecentFolders() {
    // The folders to clean are the folder of GetIniFileName(1) and the folder of each recent file.
    // Each folder is kept once, compared as exact strings.
    std::vector<std::string> folders{std::filesystem::path(GetIniFileName(1)).parent_path().string()};
    for (const QString& entry : RecentFiles) {
        const std::string folder = std::filesystem::path(FileNameToStd(entry)).parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) RemoveSaveLeftovers(folder);
}

QString TfrmMain::ShortenRecentCaption(const QString& fileName) const {
    // Captions are measured in the main window's font against kRecentCaptionWidth pixels.
    const QFontMetrics metrics(font());
    return ShortenPathToWidth(
        fileName, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, kRecentCaptionWidth);
}

const QList<QAction*>& TfrmMain::RecentMenuItems() {
    // A list marked stale is rebuilt before it is handed out.
    if (recentMenuStale_) BuildRecentMenu();
    return recentItems_;
}

void TfrmMain::BuildRecentMenu() {
    RemoveRecentMenuItems();
    recentMenuStale_ = false;
    if (RecentFiles.isEmpty()) return;
    // The items go between separator N3 and what follows it (Exit).
    const QList<QAction*> actions = File1->actions();
    QAction* before = nullptr;
    // Items go before the action that follows separator "N3". When there is no such separator, or
    // it is last, before stays nullptr and the items are appended at the end of the menu.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator() && actions[i]->objectName() == QLatin1String("N3")) {
            before = actions.value(i + 1);
            break;
        }
    }
    for (qsizetype i = 0; i < RecentFiles.size(); ++i) {
        const QString entry = RecentFiles[i];
        // Entries are numbered 1, 2, 3… as accelerators. The caption is shortened first and then
        // has its "&" doubled. The full path stays in the hint and in the item's data, which the
        // click opens.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuCaptionText(ShortenRecentCaption(entry))),
                                 File1);
        SetHint(item, QStringLiteral("Open file \"%1\"").arg(entry).toStdString());
        item->setData(entry);
        connect(item, &QAction::triggered, this, [this, item] {
            OpenAnyFile(FileNameToStd(item->data().toString()));
            UpdateWindowSwitcher();
        });
        File1->insertAction(before, item);
        recentItems_ << item;
    }
    // A closing separator is added only when the items stand before another action.
    if (before != nullptr) {
        QAction* separator = new QAction(File1);
        separator->setSeparator(true);
        File1->insertAction(before, separator);
        recentItems_ << separator;
    }
}

void TfrmMain::RemoveRecentMenuItems() {
    for (QAction* item : recentItems_) {
        File1->removeAction(item);
        // deleteLater deletes the item once control is back in the event loop, not during this
        // call.
        item->deleteLater();
    }
    recentItems_.clear();
}

// ---- Layout submenu ------------------------------------------------------------------------

void TfrmMain::BuildLayoutMenu(QAction* before) {
    // Made once. Its file items are refreshed by LayoutMenuExecute each time the menu is about to
    // show.
    Layout1 = new QMenu(QStringLiteral("&Layout"), this);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    Layout_Menu = Layout1->menuAction();
    Layout_Menu->setObjectName(QStringLiteral("Layout_Menu"));
    SetHint(Layout_Menu, "Layout|Set window layout");
    View1->insertMenu(before, Layout1);
    Layout_Menu->setIcon(ActionIcon(QStringLiteral("view-dual-symbolic")));
    // Each area toggle is a checkable, menu-only action that passes itself to LayoutExecute.
    const auto toggle = [this](const char* name, const char* caption, std::string_view hint, const char* icon) {
        QAction* action = NewAction(Layout1, QLatin1String(name), QLatin1String(caption), hint, {},
                                    ActionIcon(QLatin1String(icon)));
        SetMenuOnly(action);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, action] { LayoutExecute(action); });
        return action;
    };
    LayoutData = toggle("LayoutData", "&Data area", "Bottom area|Show data area",
                    "pelm-area-bottom");
    LayoutTrainings = toggle("LayoutTrainings", "&Training sessions list", "Training sessions list|Show training sessions list",
                    "view-list-symbolic");
    LayoutLeftChart = toggle("LayoutLeftChart", "&Left chart", "Left chart|Show left chart area",
                    "sidebar-show-symbolic");
    LayoutRightChart = toggle("LayoutRightChart", "Right &chart", "Right chart|Show right chart area",
                    "sidebar-show-right-symbolic");
    LayoutRightValues = toggle("LayoutRightValues", "Right &values", "Right values|Show right value area",
                    "pelm-values-right");
    LayoutBottomValues = toggle("LayoutBottomValues", "&Bottom values", "Bottom values|Show bottom value area",
                    "pelm-values-bottom");
    LayoutSeparator = Layout1->addSeparator();
    LayoutSaveAs = NewAction(Layout1, QStringLiteral("LayoutSaveAs"), QStringLiteral("&Save Layout As ..."),
                             "Save layout|Save the current row window layout", {},
                             ActionIcon(QStringLiteral("document-save-as-symbolic")));
    SetMenuOnly(LayoutSaveAs);
    connect(LayoutSaveAs, &QAction::triggered, this, [this] { LayoutSaveAsExecute(); });
    connect(Layout1, &QMenu::aboutToShow, this, [this] { LayoutMenuExecute(); });
}

void TfrmMain::UpdateLayoutActions(QWidget* active) {
    if (Layout_Menu == nullptr) return;  // the base asks before the menu exists
    auto* chart = dynamic_cast<IChartWindow*>(active);
    const bool row = dynamic_cast<IRowWindow*>(active) != nullptr;
    // The submenu is enabled only while a chart or a row window is active.
    Layout_Menu->setEnabled(chart != nullptr || row);
    // The data area and training list toggles belong to chart windows alone. The area toggles and
    // Save As belong to the row window alone.
    for (QAction* action : {LayoutData, LayoutTrainings}) action->setVisible(chart != nullptr);
    // The row window keeps the check marks of its areas itself (its layout loads set them).
    for (QAction* action : {LayoutLeftChart, LayoutRightChart, LayoutRightValues, LayoutBottomValues, LayoutSaveAs}) {
        action->setVisible(row);
        action->setEnabled(row);
    }
    LayoutSeparator->setVisible(row);
    // The chart window sets the check marks of its areas.
    if (chart != nullptr) chart->UpdateLayout(nullptr);
}

void TfrmMain::LayoutMenuExecute() {
    // File items from the last showing are removed before the new list is read.
    for (QAction* item : layoutItems_) {
        Layout1->removeAction(item);
        item->deleteLater();
    }
    layoutItems_.clear();
    QWidget* active = ActiveMDIChild();
    UpdateLayoutActions(active);
    // Layout files are listed only while a row window is active.
    if (dynamic_cast<IRowWindow*>(active) == nullptr) return;
    // Listed by the file system's bytes: a name that is not UTF-8 is still opened.
    const std::string folder = GetUserDataFolder();
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overloads, an unreadable folder gives an empty list, and the first error
    // during iteration ends the listing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        // An entry whose type cannot be read counts as no regular file and is left out. Only names
        // matching "*.vrl" are listed.
        if (it->is_regular_file(typeError) && MatchesFileMask(name, {QStringLiteral("*.vrl")})) names.push_back(name);
    }
    // The names are sorted by their bytes, so the menu order does not depend on the directory
    // order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const QString caption = FileNameToQString(name);
        auto* item = new QAction(MenuCaptionText(caption), Layout1);
        SetHint(item, QStringLiteral("Open layout|Open row window layout \"%1\"").arg(caption).toStdString());
        // The path travels with the item: the caption is only what the menu shows.
        item->setData(FileNameToQString(folder + name));
        connect(item, &QAction::triggered, this, [this, item] { LayoutOpenExecute(item); });
        Layout1->addAction(item);
        layoutItems_ << item;
    }
}

void TfrmMain::LayoutOpenExecute(QAction* item) {
    auto* row = dynamic_cast<IRowWindow*>(ActiveMDIChild());
    if (row == nullptr || item == nullptr) return;
    // The opened file becomes RowLayoutFileName. Later row windows and Save As then start from it.
    RowLayoutFileName = FileNameToStd(item->data().toString());
    row->LoadLayout(RowLayoutFileName, static_cast<TWindowSizeMode>(Settings.WindowSize));
}

// A chart window receives the toggled action to update its areas, and the row window applies it.
// With any other window active, the toggle does nothing.
void TfrmMain::LayoutExecute(QAction* action) {
    QWidget* active = ActiveMDIChild();
    if (auto* chart = dynamic_cast<IChartWindow*>(active)) {
        chart->UpdateLayout(action);
    } else if (auto* row = dynamic_cast<IRowWindow*>(active)) {
        row->ApplyLayout(action);
    }
}

void TfrmMain::LayoutSaveAsExecute() {
    auto* row = dynamic_cast<IRowWindow*>(ActiveMDIChild());
    if (row == nullptr) return;
    // The proposal is the user data folder plus the file name of the current layout. With no
    // current layout, it is the folder alone.
    const QString proposed =
        FileNameToQString(GetUserDataFolder() + std::filesystem::path(RowLayoutFileName).filename().string());
    const QString chosen = FileDialogs().getSaveFileName(this, QStringLiteral("Save row window layout"), proposed,
                                                         QStringLiteral("Row window layout files (*.vrl)"), nullptr,
                                                         QStringLiteral("vrl"));
    if (chosen.isEmpty()) return;
    // The chosen name gets ".vrl" when it has no extension, and becomes the current layout before
    // the row window saves it.
    RowLayoutFileName = FileNameToStd(WithDefaultExtension(chosen, QStringLiteral("vrl")));
    row->SaveLayout(RowLayoutFileName);
}

}  // namespace pelm
