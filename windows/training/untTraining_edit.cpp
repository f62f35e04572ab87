// The training window: editing, the reset guard, saving, closing and its settings.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimeEdit>
#include <algorithm>
#include <filesystem>

#include "core/qdSettings.h"
#include "core/unsaved_rowing.h"
#include "core/untHost.h"
#include "core/untSave.h"
#include "platform/asciicase.h"
#include "platform/format.h"
#include "platform/inifile.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untFileDialog.h"
#include "ui/untFormMain.h"
#include "ui/untMDIMain.h"
#include "ui/untPlacement.h"
#include "ui/untSelectColumns.h"
#include "windows/charts/untChartOptions.h"
#include "windows/training/training_host.h"
#include "windows/training/training_logic.h"
#include "windows/training/training_widgets.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// The start of the day count kept in the header's Date: a date is its whole days since this one,
// so 1900-01-01 is 2.0.
const QDate kDayZero(1899, 12, 30);

// The folder part of fileName with a trailing delimiter, for example "a/b.vtg" gives "a" plus the
// delimiter; a bare name with no folder gives an empty string and no delimiter.
std::string Folder(const std::string& fileName) {
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

// Settings sections of the four remembered lists, in the order cmbName, cmbDescription, cmbType,
// cmbEvent that SaveSettings pairs them with by index.
constexpr const char* kRemembered[] = {"Name", "Description", "Type", "Event"};

}  // namespace

// ---- Connections ---------------------------------------------------------------------

void TfrmTraining::ConnectEditing() {
    // The lambdas below keep pointers into record_.Header; record_ is a member, so those pointers
    // stay valid as long as the window does.
    TVtgHeader& h = record_.Header;
    connect(edtTitle, &QLineEdit::textEdited, this, [this, &h](const QString& text) { RecordingTextEdited(h.Title, text); });
    const std::pair<QComboBox*, ShortString<255>*> combos[] = {
        {cmbName, &h.Name}, {cmbDescription, &h.Description}, {cmbType, &h.Type}, {cmbEvent, &h.Event}};
    for (const auto& [combo, field] : combos) {
        // lineEdit() is non-null only for editable combos, so this relies on the four recording
        // combos being editable.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, field = field](const QString& text) { RecordingTextEdited(*field, text); });
        // A choice from the list reaches the record through activated, which fires on user choices
        // only, while typing reaches it through the line edit above.
        connect(combo, &QComboBox::activated, this,
                [this, combo = combo, field = field](int) { RecordingTextEdited(*field, combo->currentText()); });
        // The filter sees the combo's FocusOut, where eventFilter adds the typed text to the
        // remembered list.
        combo->installEventFilter(this);
    }
    // QPlainTextEdit offers textChanged, which also fires when the text is set from code;
    // NoteEdited blocks signals while it cuts the text, and RecordingTextEdited ignores an
    // unchanged value.
    connect(memNote, &QPlainTextEdit::textChanged, this, [this] { NoteEdited(); });
    // Both pickers feed one handler, which combines date and time; its half-second tolerance makes
    // a signal that carries no real change a no-op.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] { RecordingDateEdited(); });
    connect(dtpTime, &QTimeEdit::timeChanged, this, [this] { RecordingDateEdited(); });
}

void TfrmTraining::ConnectWorkout() {
    // The seven workout edits share one path: each keystroke asks about a reset, and
    // editingFinished stores the text again when the edit is left.
    for (QLineEdit* edit : {edtWeight, edtLimitValue, edtWorkPeriod, edtRestPeriod, edtStartValue, edtStepValue, edtRestValue}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            // Clearing the field is not taken as a value; a refused reset leaves the record and
            // pendingEdit_ untouched.
            if (text.isEmpty() || !WorkoutControlEnter()) return;
            // EditInProgress stays true until edtEditExit stores this text without error and
            // clears the pointer.
            pendingEdit_ = edit;
            // A weight is taken when the edit is left: on its way to 75 it is 7 first, which
            // no rower weighs.
            if (edit != edtWeight) edtEditExit(edit);
            // Save follows the typing at once, not the next move of the focus.
            if (Owner() != nullptr) Owner()->UpdateActions();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { edtEditExit(edit); });
    }
    for (QComboBox* combo : {cmbGender, cmbBoat, cmbErgometer, cmbSprocket, cmbSessionLimit, cmbIntervalBy, cmbDisplay}) {
        combo->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this, combo](int) { cmbComboChange(combo); });
    }
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
}

void TfrmTraining::ConnectSplits() {
    // On the check, not the click: a key, a click or an accessibility tool may choose.
    int type = 0;
    // type counts 0, 1, 2 in the order strokes, distance, time, which matches the order
    // cmbSplitsChange uses for SplitStrokes, SplitDistance and SplitTime.
    for (QRadioButton* button : {rbtStrokes, rbtDistance, rbtTime}) {
        // toggled fires for the button that unchecks as well as for the one that checks; only the
        // checked one sets the split type.
        connect(button, &QRadioButton::toggled, this, [this, type](bool on) {
            if (on) SplitTypeClick(type);
        });
        ++type;
    }
    connect(cmbSplits, &QComboBox::activated, this, [this](int) { cmbSplitsChange(); });
    connect(edtFactor, &QLineEdit::editingFinished, this, [this] { edtFactorExit(); });
}

void TfrmTraining::ConnectResults() {
    // The groups and every label in them, captions and values alike.
    for (QGroupBox* group : {gbxTotals, gbxAverages}) {
        group->installEventFilter(this);
        // findChildren reaches nested labels as well, but eventFilter acts only on the group
        // itself and its direct children.
        for (QLabel* label : group->findChildren<QLabel*>()) label->installEventFilter(this);
    }
}

// Focus the user moves into a control. Focus given back (the program or this window
// activated again, a message box or a menu closed) finds the user where they were: asking
// again there would reset a live session each time the rower comes back to this window.
bool TfrmTraining::EntersControl(Qt::FocusReason reason) {
    // Mouse, Tab, Backtab and shortcut focus count as entering; every other reason, such as window
    // activation or a popup closing, does not.
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

bool TfrmTraining::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool results = widget != nullptr && (widget == gbxTotals || widget == gbxAverages ||
                                                   widget->parentWidget() == gbxTotals ||
                                                   widget->parentWidget() == gbxAverages);
        // Only a left-button release inside the widget opens the results, so a press dragged off
        // the label does nothing; returning true keeps the release from the widget.
        if (results && mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            ShowResults();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only direct children of the user group with a nonzero tag count as workout controls.
        const bool workout = widget != nullptr && widget->parentWidget() == gbxUser && Tag(widget) != 0;
        if (workout && EntersControl(static_cast<QFocusEvent*>(event)->reason()) && !WorkoutControlEnter()) {
            // Refused: the focus goes elsewhere and the control's value is not taken over.
            pclTraining->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // On leaving a recording combo, its typed text joins the remembered list.
        for (QComboBox* combo : {cmbName, cmbDescription, cmbType, cmbEvent})
            if (watched == combo) RememberComboText(combo);
    }
    return TMDIChild::eventFilter(watched, event);
}

// ---- Recording information -----------------------------------------------------------

void TfrmTraining::NotifyChanged() { host_->TrainingsChanged(this); }

void TfrmTraining::btnOptionsClick() {
    // ExecuteChartOptions edits record_ directly; no result is checked.
    ExecuteChartOptions(record_, this);
    // Marked modified however the dialog closed, as the chart windows do.
    record_.Header.Modified = 1;
    UpdateGeneral();
    NotifyChanged();
}

void TfrmTraining::ShowResults() { ShowResultsDialog(record_); }

void TfrmTraining::NoteEdited() {
    QString text = memNote->toPlainText();
    // Example: 240 characters with the cursor at 240, then a paste of 20 characters. The text is
    // 260 long and is cut to 250, and the cursor goes to min(260, 250) = 250.
    if (text.size() > kMaxText) {
        // A paste or a keystroke past the limit: the text is cut where the limit falls.
        QTextCursor cursor = memNote->textCursor();
        const int position = std::min(cursor.position(), static_cast<int>(kMaxText));
        text.truncate(kMaxText);
        {
            // Without the blocker, setPlainText would raise textChanged again and re-enter this
            // handler.
            const QSignalBlocker block(memNote);
            memNote->setPlainText(text);
        }
        // setPlainText replaces the document, so the cursor taken earlier no longer applies; a
        // fresh one is positioned instead.
        cursor = memNote->textCursor();
        cursor.setPosition(position);
        memNote->setTextCursor(cursor);
    }
    RecordingTextEdited(record_.Header.Note, text);
}

void TfrmTraining::RecordingTextEdited(ShortString<255>& field, const QString& text) {
    // At most 255 characters, the capacity of ShortString<255>.
    const std::string value = text.left(255).toStdString();
    // An unchanged text returns early, so re-sending the same value neither marks the training nor
    // notifies the host.
    if (field.str() == value) return;
    field.set(value);
    record_.Header.Modified = 1;
    UpdateGeneral();
    NotifyChanged();
}

void TfrmTraining::RecordingDateEdited() {
    double& date = record_.Header.Date;
    // Example: 2024 dates count from kDayZero, and 06:00 adds 21600000 / 86400000 = 0.25, so the
    // stored value is days + 0.25.
    const double days = static_cast<double>(kDayZero.daysTo(dtpDate->date()));
    const double fraction = dtpTime->time().msecsSinceStartOfDay() / 86400000.0;
    // A stored Date that is NaN or infinite compares as day 0 at midnight, so any picker value
    // counts as a change.
    const double oldDays = std::isfinite(date) ? std::floor(date) : 0.0;
    const double oldFraction = std::isfinite(date) ? date - oldDays : 0.0;
    // Same day and a time within half a second (0.5 / 86400 of a day) is no change: the
    // millisecond picker value and the stored fraction rarely match exactly.
    if (days == oldDays && std::fabs(fraction - oldFraction) < 0.5 / 86400.0) return;
    date = days + fraction;
    record_.Header.Modified = 1;
    UpdateGeneral();
    NotifyChanged();
}

void TfrmTraining::RememberComboText(QComboBox* combo) {
    const QString text = combo->currentText();
    // Empty text or an exact, case-sensitive match adds nothing; a different-case variant is still
    // added.
    if (text.isEmpty() || combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) return;
    // The insert and setCurrentIndex below would otherwise emit the combo's change signals.
    const QSignalBlocker block(combo);
    int at = 0;
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) < 0) ++at;
    combo->insertItem(at, text);
    combo->setCurrentIndex(at);
}

// ---- Workout settings ----------------------------------------------------------------

bool TfrmTraining::WorkoutControlEnter() {
    bool wasReset = false;
    const bool ok = ConfirmTrainingReset(record_, 0, wasReset, static_cast<bool>(liveSessionReset_));
    if (wasReset) {
        // The std::function is copied before it is called, so the callback may replace
        // liveSessionReset_ while it runs.
        if (auto reset = liveSessionReset_) reset();
        // After a reset every page is refilled from the reset record.
        UpdateTraining();
        NotifyChanged();
    }
    return ok;
}

bool TfrmTraining::edtEditExit(QLineEdit* edit) {
    bool changed = false;
    try {
        // StoreWorkoutEdit picks the setting by the edit's tag and reports whether the stored
        // value changed.
        changed = StoreWorkoutEdit(record_.Ini, Tag(edit), edit->text().toStdString());
    } catch (const WeightRangeError& e) {
        // Nothing was stored: the edit shows the weight the training still has.
        Host().showError(e.what());
        // Puts the stored weight back into the edit in place of the rejected text.
        UpdateWorkoutControls();
        return false;
    } catch (const std::exception&) {
        // The text stays for the user to correct; nothing was stored.
        Host().showError("'" + edit->text().toStdString() + "' is not a valid integer value.");
        return false;
    }
    // The pending mark is cleared only after a successful store; on either error it stays and
    // TakeEditInProgress reports failure.
    if (pendingEdit_ == edit) pendingEdit_ = nullptr;
    if (!changed) return true;
    record_.Header.Modified = 1;
    UpdateGeneral();
    NotifyChanged();
    return true;
}

bool TfrmTraining::TakeEditInProgress() {
    QLineEdit* edit = pendingEdit_;
    // Nothing pending counts as taken; otherwise the result of storing the pending text.
    return edit == nullptr || edtEditExit(edit);
}

void TfrmTraining::cmbComboChange(QComboBox* combo) {
    if (!WorkoutControlEnter()) {
        UpdateWorkoutControls();  // the refused choice does not stay on the screen
        return;
    }
    // False from the store means the value did not change: the training is not marked.
    if (!StoreWorkoutCombo(record_.Ini, Tag(combo), combo->currentIndex())) return;
    record_.Header.Modified = 1;
    UpdateTraining();  // the limit and interval kinds decide which controls show
    NotifyChanged();
}

void TfrmTraining::btnResetClick() {
    bool wasReset = false;
    // Refused: the record and any live session stay as they are.
    if (!ConfirmTrainingReset(record_, 2, wasReset, static_cast<bool>(liveSessionReset_))) return;
    ResetTraining(record_);
    record_.Header.ContentType = ContentUser;
    if (auto reset = liveSessionReset_) {
        reset();
        // Set again after the live session's reset, so the record ends as user content whatever
        // that callback left.
        record_.Header.ContentType = ContentUser;
    }
    UpdateTraining();
    NotifyChanged();
}

// ---- Splits --------------------------------------------------------------------------

void TfrmTraining::SplitTypeClick(int type) {
    SplitType = static_cast<std::uint8_t>(type);
    FillSplitChoices();
    UpdateSplits();
}

void TfrmTraining::cmbSplitsChange() {
    // No selection (index -1) is taken as 0.
    const auto index = static_cast<std::uint8_t>(std::max(cmbSplits->currentIndex(), 0));
    // Stores the choice only for split types 0 to 2, each in its own field, so switching types
    // brings back that type's earlier choice.
    if (SplitType <= 2) (SplitType == 0 ? SplitStrokes : SplitType == 1 ? SplitDistance : SplitTime) = index;
    UpdateSplits();
}

void TfrmTraining::edtFactorExit() {
    SplitSettings settings = Splits();
    // On a text that ApplySplitSizeText rejects, SplitCustom and SplitFactor keep their values.
    if (ApplySplitSizeText(settings, edtFactor->text().toStdString())) {
        SplitCustom = settings.custom;
        SplitFactor = settings.factor;
    }
    UpdateSplits();  // also puts the previous value back after a bad text
}

void TfrmTraining::CopyDataExecute(int mode) {
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits, &sgdStrokeData, &sgdForceCurves}) {
        // Only the table that has the focus is copied, and the first match wins.
        if (!table->view->hasFocus() && table->view != QApplication::focusWidget()) continue;
        // An invalid index (-1) or row 0 becomes row 1 before the copy.
        table->model->setCurrentRow(std::max(table->view->currentIndex().row(), 1));
        CopyGridToClipboard(table->grid(), mode);
        return;
    }
}

void TfrmTraining::SelectColumnsExecute() {
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits, &sgdStrokeData, &sgdForceCurves}) {
        if (!table->view->hasFocus() && table->view != focusWidget()) continue;
        // Widths the user dragged count as the grid's own before the chooser reads them;
        // the chosen ones (hidden: -1) go to the settings with the window's others.
        ReadColumnWidthsFromView(*table->view, *table->model);
        ExecuteSelectColumns(this, *table->model);
        return;
    }
}

// ---- Saving and closing --------------------------------------------------------------

bool TfrmTraining::SaveTrainingAs(const std::string& fileName) {
    std::string name = fileName;
    // The dialog gets the host's last folder and may change name to the file actually written.
    const bool ok = SaveTrainingDialog(name, host_->LastDir(), record_, fileNames_, FileDialogSaveFn(this));
    if (ok) {
        host_->AddRecentFile(name);
        host_->FileSaved();
        // The folder just written to: after an export the training keeps its own name.
        host_->SetLastDir(Folder(name));
    }
    // Refreshed whether or not the save succeeded.
    UpdateTraining();
    return ok;
}

bool TfrmTraining::SavesAutomatically() {
    // True only when auto-save is on and at least one target file is produced for this record.
    return host_->AutoSave() && !AutoSaveTargets(record_, host_->AutoPath(), fileNames_).empty();
}

bool TfrmTraining::AutoSaveTraining() {
    if (!host_->AutoSave()) return false;
    // A session still being rowed into the record ends first, so the file holds it as
    // every end of a session leaves it: with its summary.
    if (auto end = liveSessionEnd_) end();
    // A record not marked live asks first; a live one is saved without a question.
    if (record_.Live == 0 && !Host().confirm(AutoSaveQuestion(record_.Header.Title.str()))) return false;
    std::vector<SaveResult> results;
    for (const std::string& entry : AutoSaveTargets(record_, host_->AutoPath(), fileNames_)) {
        SaveResult result{entry, false};
        std::string name = entry;
        // With auto-increment a target whose unique name cannot be made becomes empty and is
        // reported as not saved.
        if (host_->AutoIncrement()) name = MakeUniqueFileName(entry).value_or(std::string());
        if (!name.empty() && SaveTrainingDialog(name, host_->LastDir(), record_, fileNames_, FileDialogSaveFn(this))) {
            host_->AddRecentFile(name);
            result = {name, true};
        }
        results.push_back(result);
    }
    // One report lists every target with whether it was written.
    if (!results.empty()) Host().showInfo(AutoSaveReport(results));
    UpdateTraining();
    // True when any single target was written, even if others failed.
    return std::any_of(results.begin(), results.end(), [](const SaveResult& r) { return r.saved; });
}

bool TfrmTraining::FormCloseQuery() {
    // Once FormClose has run, every further close request is allowed.
    if (closing_) return true;
    // A session saved while rowed or paused ends with this close: what its end changes
    // is asked for or saved like any other change.
    if (record_.Header.Modified == 0)
        if (auto end = liveSessionEnd_) end();
    // A modified training that the automatic save did not write goes to the user, who may keep the
    // window open by refusing to discard.
    if (record_.Header.Modified != 0 && !AutoSaveTraining()) {
        return ConfirmDiscarding(record_, CloseModifiedQuestion(record_.Header.Title.str()));
    }
    return true;
}

void TfrmTraining::FormClose() {
    record_.State = 5;  // disconnected
    // The layout is saved under the training's file name; SaveSettings swaps in the "Training"
    // section when the file matches GetIniFileName(1).
    SaveSettings(GetIniFileName(1), TrainingFileName());
    // Set before the base class closes, so Closing() reports true to everything that close
    // triggers.
    closing_ = true;
    TMDIChild::FormClose();
    // The host is told last, with the document key.
    host_->CloseTraining(record_.DocumentKey);
}

// ---- Settings ------------------------------------------------------------------------

void TfrmTraining::TakeWidthsFromViews() {
    // Widths the user dragged in the views go into the models, which are what GetGridColumnWidths
    // reads.
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits, &sgdStrokeData, &sgdForceCurves})
        ReadColumnWidthsFromView(*table->view, *table->model);
}

void TfrmTraining::SaveSettings(const std::string& iniFile) {
    SaveSettings(iniFile, DesktopSectionName(iniFile, TrainingFileName()));
}

void TfrmTraining::SaveSettings(const std::string& iniFile, const std::string& sectionName) {
    // The file name is compared without regard to ASCII case.
    const bool settingsFile = !iniFile.empty() && SameTextAscii(iniFile, GetIniFileName(1));
    const std::string section = settingsFile ? std::string("Training") : sectionName;
    // Taken from the MDI frame when the window has one, and kept even when the file below cannot
    // be written.
    StoredBounds = GetFormPlacement(TMDIMain::SubWindowOf(this) != nullptr ? static_cast<QWidget*>(TMDIMain::SubWindowOf(this)) : this);
    if (iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    // An unreadable file writes nothing.
    if (!ini.load(iniFile)) return;
    TakeWidthsFromViews();
    ini.writeInteger(section, "Left", StoredBounds.Left);
    ini.writeInteger(section, "Top", StoredBounds.Top);
    ini.writeInteger(section, "Width", StoredBounds.Width);
    ini.writeInteger(section, "Height", StoredBounds.Height);
    ini.writeString(section, "IntColumns", GetGridColumnWidths(sgdIntervals.grid()));
    ini.writeString(section, "SplitColumns", GetGridColumnWidths(sgdSplits.grid()));
    ini.writeInteger(section, "SplitType", SplitType);
    ini.writeInteger(section, "SplitStrokes", SplitStrokes);
    ini.writeInteger(section, "SplitDistance", SplitDistance);
    ini.writeInteger(section, "SplitTime", SplitTime);
    ini.writeInteger(section, "SplitCustom", SplitCustom);
    ini.writeInteger(section, "SplitFactor", SplitFactor);
    ini.writeString(section, "StrokeColumns", GetGridColumnWidths(sgdStrokeData.grid()));
    ini.writeString(section, "CurveColumns", GetGridColumnWidths(sgdForceCurves.grid()));
    // Only the settings file keeps the four remembered lists.
    if (settingsFile) {
        QComboBox* combos[] = {cmbName, cmbDescription, cmbType, cmbEvent};
        for (int k = 0; k < 4; ++k) {
            // The section is erased before rewriting, so items dropped from a combo do not
            // survive.
            ini.eraseSection(kRemembered[k]);
            for (int i = 0; i < combos[k]->count(); ++i) {
                const std::string item = combos[k]->itemText(i).toStdString();
                // Keys are item indexes; an empty item is skipped, leaving a gap in the numbering.
                if (!item.empty()) ini.writeString(kRemembered[k], std::to_string(i), item);
            }
        }
    }
    // Nothing reaches the file until this call.
    ini.updateFile();
}

void TfrmTraining::LoadSettings(const std::string& iniFile, TWindowSizeMode placement, const std::string& fileName) {
    std::string section = fileName;
    // A match on GetIniFileName(0) reads the fixed "Training" section; any other file reads the
    // section DesktopSectionName gives for this training.
    if (SameTextAscii(iniFile, GetIniFileName(0))) {
        section = "Training";
    } else {
        section = DesktopSectionName(iniFile, fileName);
    }
    std::string widths[4];
    std::error_code ec;
    // A missing file or a failed load keeps the current StoredBounds and split fields, and leaves
    // all four width lists empty.
    if (!iniFile.empty() && std::filesystem::exists(iniFile, ec)) {
        IniFile ini;
        if (ini.load(iniFile)) {
            StoredBounds.Left = ini.readInteger(section, "Left", StoredBounds.Left);
            StoredBounds.Top = ini.readInteger(section, "Top", StoredBounds.Top);
            StoredBounds.Width = ini.readInteger(section, "Width", StoredBounds.Width);
            StoredBounds.Height = ini.readInteger(section, "Height", StoredBounds.Height);
            widths[0] = ini.readString(section, "IntColumns", "");
            widths[1] = ini.readString(section, "SplitColumns", "");
            widths[2] = ini.readString(section, "StrokeColumns", "");
            widths[3] = ini.readString(section, "CurveColumns", "");
            const auto byte = [&](const char* key, std::int32_t fallback) {
                // Out-of-range stored values are clamped: 300 reads as 255 and -1 as 0.
                return static_cast<std::uint8_t>(std::clamp(ini.readInteger(section, key, fallback), 0, 255));
            };
            SplitType = byte("SplitType", 0);
            SplitStrokes = byte("SplitStrokes", 0);
            SplitDistance = byte("SplitDistance", 0);
            SplitTime = byte("SplitTime", 0);
            SplitCustom = ini.readInteger(section, "SplitCustom", 100);
            SplitFactor = ini.readInteger(section, "SplitFactor", 4);
        }
    }
    QWidget* frame = TMDIMain::SubWindowOf(this) != nullptr ? static_cast<QWidget*>(TMDIMain::SubWindowOf(this)) : this;
    // Mode 1 applies the stored bounds, 2 fills the main window's client area, 3 maximizes, and
    // any other value leaves the frame as it is.
    switch (static_cast<int>(placement)) {
        case 1: SetFormPlacement(frame, StoredBounds); break;
        case 2: if (Owner() != nullptr) Owner()->FillClientArea(frame); break;
        case 3: frame->showMaximized(); break;
        default: break;
    }
    TrainingGrid* tables[] = {&sgdIntervals, &sgdSplits, &sgdStrokeData, &sgdForceCurves};
    for (int k = 0; k < 4; ++k) {
        const std::string& list = widths[k];
        // Bad entries in a stored width list are skipped, not taken as errors.
        tables[k]->model->updateGrid([&list](TextGrid& grid) { SetGridColumnWidthsSkippingBad(grid, list); });
    }
    // Run after loading, so the split choices follow the SplitType just read.
    FillSplitChoices();
}

void TfrmTraining::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    setFont(font);
    SetWidgetColor(this, formColor, fontColor);
    QFont bold = font;
    bold.setBold(true);
    // The value labels of both file groups, the totals and the averages are set in bold.
    for (QLabel* label : {lblTFile, lblTDateTime, lblTSize, lblTType, lblOFile, lblODateTime, lblOSize, lblOType,
                          lblDistance, lblTime, lblEnergy, lblStrokes, lblPower, lbl500m, lblStrokerate, lblDRRatio})
        label->setFont(bold);
    QList<QWidget*> lists;
    // findChildren searches recursively, so every line edit and combo on all pages gets the list
    // colors, including the combos' own line edits.
    for (QWidget* w : findChildren<QLineEdit*>()) lists << w;
    for (QWidget* w : findChildren<QComboBox*>()) lists << w;
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits, &sgdStrokeData, &sgdForceCurves}) lists << table->view;
    lists << memNote;
    for (QWidget* w : lists) SetFieldColors(w, listColor, fontColor);
    // The date and time pickers keep their own background (clNone) and take only the font color.
    for (QWidget* picker : std::initializer_list<QWidget*>{dtpDate, dtpTime}) SetFieldColors(picker, clNone, fontColor);
    // Refilled so controls whose contents depend on the font, such as the tables, are redrawn in
    // it.
    UpdateTraining();
    update();
}

void TfrmTraining::resizeEvent(QResizeEvent* event) {
    TMDIChild::resizeEvent(event);
    // A few rows of intervals in the window's font: its title, the header row and three rows.
    const GridRowHeights rows = GridRowHeightsForFont(font());
    // For example, a 20-pixel header, 18-pixel rows and a 15-pixel font height give 20 + 54 + 30 =
    // 104 pixels.
    gbxIntervals->setMinimumHeight(rows.header + 3 * rows.row + 2 * fontMetrics().height());
}

}  // namespace pelm
