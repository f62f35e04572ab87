// The training window: refreshing its pages from the record. Every control is set with
// its signals blocked, so a refresh never runs an edit handler.
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "platform/format.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "windows/training/training_host.h"
#include "windows/training/training_logic.h"
#include "windows/training/training_widgets.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// Wraps std::string to QString; every label and edit text in this window passes through it.
QString Q(const std::string& text) { return QString::fromStdString(text); }

void SetLabel(QLabel* label, const std::string& text) { label->setText(Q(text)); }

// The early return keeps an edit whose text already matches the record untouched, so a refresh
// while the user is typing leaves its cursor where it is.
void SetEditSilently(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

// An index outside the combo's items, e.g. 7 for a five-item combo or any negative value, clears
// the selection (-1) instead of picking an item.
void SetComboIndexSilently(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The item equal to text, or none, then the text itself.
void SelectComboText(QComboBox* combo, const QString& text) {
    const QSignalBlocker block(combo);
    // The match is exact and case-sensitive, so "row" does not select an item "Row"; with no match
    // the index is -1 and only the edit text below shows the value.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    combo->setEditText(text);
}


// Day 0 of the header's date value: h.Date counts whole days from here, with the time of day as
// the fractional part.
const QDate kDayZero(1899, 12, 30);

// As wide as the widest sample the force-curve table shows of training: the largest
// sample's text ("%3.0f", as the table shows it) with every digit a 0.
QString WidestForceCurveSample(const TTraining& training) {
    // Element 0 of Curves is skipped and rows past the stored strokes are not looked at, so stale
    // curves beyond the stroke count do not widen the columns.
    const std::size_t rows = std::min(training.Curves.size(), static_cast<std::size_t>(StrokeCount(training)) + 1);
    std::uint16_t largest = 0;
    for (std::size_t r = 1; r < rows; ++r)
        for (int k = 0; k < CurveSampleCount; ++k) {
            const std::uint16_t sample = training.Curves[r].Samples[k];  // a packed field: copied first
            largest = std::max(largest, sample);
        }
    std::string text = Format("%3.0f", {static_cast<double>(largest)});
    // Example: largest 7 gives "  7", which becomes "000"; largest 1234 gives "1234", which
    // becomes "0000". A value narrower than three digits still reserves three.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); }, '0');
    return Q(text);
}

}  // namespace

// Lays out the four tables' header rows and columns; the Fill/Update methods below write only into
// the data rows this leaves.
void TfrmTraining::FillGridHeaders() {
    sgdIntervals.model->updateGrid([](TextGrid& grid) { SetupIntervalGrid(grid); });
    sgdSplits.model->updateGrid([](TextGrid& grid) { SetupSplitGrid(grid); });
    sgdStrokeData.model->updateGrid([](TextGrid& grid) { SetupStrokeDataGrid(grid); });
    sgdForceCurves.model->updateGrid([](TextGrid& grid) { SetupForceCurveGrid(grid); });
}

void TfrmTraining::ParameterNamesChanged() {
    // Only the headings: the column widths stay as the user left them.
    sgdStrokeData.model->updateGrid([](TextGrid& grid) {
        // Column 0 holds row numbers, so the caption of the k-th listed parameter goes in column
        // k+1 of header row 0.
        for (std::size_t k = 0; k < StrokeParameterOrder.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, 0, GetStrokeParamCaption(StrokeParameterOrder[k]));
    });
}

// Bundles the window's split fields into one value for the split helpers; UpdateSplits and
// FillSplitChoices read the settings through this.
SplitSettings TfrmTraining::Splits() const {
    SplitSettings settings;
    settings.type = SplitType;
    settings.strokes = SplitStrokes;
    settings.distance = SplitDistance;
    settings.time = SplitTime;
    settings.custom = SplitCustom;
    settings.factor = SplitFactor;
    return settings;
}

// Full refresh of every page from record_. UpdateGeneral also runs ShowModified, and
// UpdateIntervals repeats UpdateEnabling's LimitKind test to show or hide the interval group.
void TfrmTraining::UpdateTraining() {
    UpdateGeneral();
    UpdateOriginalFile();
    UpdateEnabling();
    UpdateWorkoutControls();
    UpdateTotals();
    UpdateIntervals();
    UpdateSplits();
    UpdateStrokeData();
    UpdateForceCurves();
}

void TfrmTraining::UpdateGeneral() {
    const TVtgHeader& h = record_.Header;
    ShowModified();
    SetLabel(lblTFile, FileNameOrDash(RealFileName(h.FileName, fileNames_.own)));
    SetLabel(lblTDateTime, FormatDateTimeOrDash(h.SaveTime));
    // The size of the file the training was read from or saved to, as the file list and
    // the shell show it; the stored size of its data only while there is no such file.
    const std::string& own = fileNames_.own;
    // ownFile stays empty when there is no own name or when the header's name resolves to some
    // other file, and FormatFileSizeText then uses h.DataSize.
    const std::string ownFile = !own.empty() && RealFileName(h.FileName, own) == own ? own : std::string();
    SetLabel(lblTSize, FormatFileSizeText(ownFile, h.DataSize));
    SetLabel(lblTType, FormatFileKind(h.ContentType, h.FileType));

    const QString title = Q(h.Title.str());
    setWindowTitle(title);
    SetEditSilently(edtTitle, title);
    SelectComboText(cmbName, Q(h.Name.str()));
    SelectComboText(cmbDescription, Q(h.Description.str()));
    {
        const QSignalBlocker blockDate(dtpDate);
        const QSignalBlocker blockTime(dtpTime);
        // A NaN or infinite date shows as day zero at midnight instead of feeding a non-finite
        // value to addDays.
        const double days = std::isfinite(h.Date) ? std::floor(h.Date) : 0.0;
        dtpDate->setDate(kDayZero.addDays(static_cast<qint64>(days)));
        const double fraction = std::isfinite(h.Date) ? h.Date - days : 0.0;
        // The cap at 86399000 ms keeps a fraction that rounds up to a full day, e.g. 0.999999, at
        // 23:59:59, because 24:00 is not a valid QTime. Example: fraction 0.5 gives 43200 s, which
        // shows as 12:00.
        dtpTime->setTime(QTime::fromMSecsSinceStartOfDay(
            static_cast<int>(std::min(std::lround(fraction * 86400.0) * 1000L, 86399000L))));
    }
    SelectComboText(cmbType, Q(h.Type.str()));
    SelectComboText(cmbEvent, Q(h.Event.str()));
    if (memNote->toPlainText() != Q(h.Note.str())) {
        const QSignalBlocker block(memNote);
        memNote->setPlainText(Q(h.Note.str()));
    }
    SetLabel(pnlRecInterface, DeviceText(record_));

    // Without the right to open user files, every header field is read-only; the labels above
    // still show the values.
    const bool rights = host_->CanOpenUserFiles();
    for (QWidget* control : std::initializer_list<QWidget*>{edtTitle, cmbName, cmbDescription, dtpDate, dtpTime,
                                                            cmbType, cmbEvent, memNote})
        control->setEnabled(rights);
    btnOptions->setEnabled(host_->CanChangeOptions());
    UpdateLineSample();
    // Runs after setWindowTitle, so the switcher gets the new title.
    if (Owner() != nullptr) Owner()->UpdateWindowSwitcher();
}

void TfrmTraining::ShowModified() {
    const bool modified = record_.Header.Modified != 0;
    // Every group caption is re-marked on each call, because SetModifiedMark strips any old " (*)"
    // first and so never doubles it.
    for (QGroupBox* group : {gbxTraining, gbxRecording, gbxNote, gbxChart, gbxOFile, gbxUser, gbxTotals, gbxAverages,
                             gbxIntervals})
        SetModifiedMark(group, modified);
    // modifiedShown_ caches the last state shown, so UpdateActions runs only when the modified
    // state actually flips.
    if (modified == modifiedShown_) return;
    modifiedShown_ = modified;
    // The main window's Save follows at once, not the next menu opened or focus moved.
    if (Owner() != nullptr) Owner()->UpdateActions();
}

void TfrmTraining::UpdateLineSample() {
    const TVtgHeader& h = record_.Header;
    // At least 8×8 pixels, so a control not yet laid out still gets a drawable pixmap.
    QPixmap pixmap(imgLine->contentsRect().size().expandedTo(QSize(8, 8)));
    const QColor background = imgLine->palette().color(QPalette::Base);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    // The training's colour as the charts draw it: taken just so far towards black or white
    // that it is seen on the sample's ground.
    const QColor curve = ReadableInk(ColorToQColor(h.Color), background);
    // Example: PenWidth 30 on a 20-pixel-high sample is drawn 20 wide; 0 is drawn 1 wide.
    const int width = std::clamp(static_cast<int>(h.PenWidth), 1, pixmap.height());
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    const int middle = pixmap.height() / 2;
    // PenStyle indexes the five styles in order; any value of 5 or more draws solid.
    QPen pen(curve, width, h.PenStyle < 5 ? styles[h.PenStyle] : Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(2, middle, pixmap.width() - 3, middle);
    const int x = pixmap.width() / 2;
    // The centre marker is a bar as wide as the pen, in the training's inverted colour, when the
    // host uses inverse colours; otherwise it is a 1-pixel line in the curve colour.
    if (host_->InverseColor()) {
        painter.fillRect(x - width / 2, 2, width, pixmap.height() - 4,
                         ReadableInk(ColorToQColor(InvertColor(ColorToRGB(h.Color))), background));
    } else {
        painter.setPen(QPen(curve, 1));
        painter.drawLine(x, 2, x, pixmap.height() - 3);
    }
    // Ends painting before the pixmap is passed to the label.
    painter.end();
    imgLine->setPixmap(pixmap);
}

void TfrmTraining::UpdateOriginalFile() {
    const TVtgHeader& h = record_.Header;
    SetLabel(lblOFile, FileNameOrDash(RealFileName(h.OrgFileName, fileNames_.original)));
    SetLabel(lblODateTime, FormatDateTimeOrDash(h.OrgDate));
    SetLabel(lblOSize, FormatFileSizeText("", h.OrgSize));
    SetLabel(lblOType, FormatFileKind(h.OrgContentType, h.OrgFileType));
}

void TfrmTraining::UpdateEnabling() {
    const bool rights = host_->CanOpenUserFiles();
    // Workout settings can be edited only for user content and only with the right to open user
    // files; btnReset needs a non-empty training instead.
    const bool user = IsUserContent(record_) && rights;
    btnReset->setEnabled(!IsTrainingEmpty(record_) && rights);
    for (QWidget* control : std::initializer_list<QWidget*>{edtWeight, cmbGender, cmbBoat, cmbErgometer, cmbSprocket,
                                                            cmbSessionLimit, edtLimitValue, edtStartValue,
                                                            edtStepValue, edtRestValue, cmbDisplay})
        control->setEnabled(user);
    // Only limit kind 4 uses the interval controls, and they are hidden rather than just disabled
    // for the other kinds, labels included.
    const bool intervals = record_.Ini.LimitKind == 4;
    for (QWidget* control : std::initializer_list<QWidget*>{cmbIntervalBy, edtWorkPeriod, edtRestPeriod}) {
        control->setEnabled(user && intervals);
        control->setVisible(intervals);
    }
    for (QLabel* label : {lblIntervalBy, lblWorkPeriod, lblRestPeriod}) label->setVisible(intervals);
}

void TfrmTraining::UpdateWorkoutControls() {
    const TVtgIni& ini = record_.Ini;
    pendingEdit_ = nullptr;  // every edit shows the record again
    for (QLineEdit* edit : {edtWeight, edtLimitValue, edtWorkPeriod, edtRestPeriod, edtStartValue, edtStepValue, edtRestValue}) {
        // A kind out of range leaves the edit's text as it is.
        if (const std::optional<std::string> text = WorkoutEditText(ini, Tag(edit))) SetEditSilently(edit, Q(*text));
    }
    // Each combo's index is the stored value itself, so a value outside the combo's items shows no
    // selection.
    const std::pair<QComboBox*, std::int32_t> combos[] = {
        {cmbGender, ini.Gender},         {cmbBoat, ini.BoatType},           {cmbSprocket, ini.Sprocket},
        {cmbErgometer, ini.MachineModel}, {cmbSessionLimit, ini.LimitKind}, {cmbIntervalBy, ini.IntervalBy},
        {cmbDisplay, ini.Display}};
    for (const auto& [combo, value] : combos) SetComboIndexSilently(combo, value);
}

void TfrmTraining::UpdateTotals() {
    // The second number is the training-parameter id passed to FormatTrainingParamWithUnit, in the
    // order the labels appear.
    const std::pair<QLabel*, int> totals[] = {{lblDistance, 0}, {lblTime, 1}, {lblEnergy, 2}, {lblPower, 3},
                                              {lblStrokes, 4}, {lbl500m, 5}, {lblStrokerate, 6}};
    for (const auto& [label, param] : totals) SetLabel(label, FormatTrainingParamWithUnit(record_, param));
    constexpr int kRatio = 20;  // drive : recover ratio
    float sum = 0.0f;
    const int held = StrokeCount(record_);
    // The ratio is averaged over strokes 1..held; element 0 is skipped. Example: ratios 2.0, 2.2
    // and 2.4 give 2.2. SafeDivide guards the zero-stroke case.
    for (int i = 1; i <= held; ++i)
        sum += GetStrokeParamValue(record_.Strokes[static_cast<std::size_t>(i)], kRatio, record_.Ini);
    const auto strokes = static_cast<float>(held);
    const std::string text = FormatParameterValue(GetStrokeParamFormat(kRatio), SafeDivide(sum, strokes)) + " " +
                             GetStrokeParamUnit(kRatio);
    // Trim drops the padding of the formatted value and the trailing blank when the unit is empty.
    SetLabel(lblDRRatio, Trim(text));
}

void TfrmTraining::UpdateIntervals() {
    gbxIntervals->setVisible(record_.Ini.LimitKind == 4);
    sgdIntervals.model->updateGrid([this](TextGrid& grid) { FillIntervalGrid(grid, record_); });
}

void TfrmTraining::UpdateStrokeData() {
    sgdStrokeData.model->updateGrid([this](TextGrid& grid) { strokeTable_.Fill(grid, record_); });
}

void TfrmTraining::StrokeStored(int n) {
    // Updates only stroke n's row instead of refilling the whole table while a session is being
    // rowed.
    sgdStrokeData.model->updateGrid([this, n](TextGrid& grid) { strokeTable_.StrokeStored(grid, record_, n); });
    // The totals of a session being rowed are those of its last stroke so far.
    UpdateTotals();
    // A stroke rowed after a save makes the training unsaved again.
    if ((record_.Header.Modified != 0) != modifiedShown_) ShowModified();
}

void TfrmTraining::UpdateForceCurves() {
    const QString widest = WidestForceCurveSample(record_);
    // Column widths are set before the fill, from the largest sample; columns 0 (row number) and 1
    // (data mark) keep their own widths.
    for (int col = 2; col < kForceCurveColumns; ++col) sgdForceCurves.model->setWidestText(col, widest);
    sgdForceCurves.model->updateGrid([this](TextGrid& grid) { FillForceCurveGrid(grid, record_); });
}

void TfrmTraining::FillSplitChoices() {
    // Blocked so that clearing and refilling the list does not run the split-choice handler.
    const QSignalBlocker block(cmbSplits);
    cmbSplits->clear();
    for (std::string_view text : SplitChoiceList(SplitType)) cmbSplits->addItem(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    // The stored choice is mapped to its item index through SplitChoiceItemIndex, so the selection
    // follows SplitType's own list.
    cmbSplits->setCurrentIndex(SplitChoiceItemIndex(SplitType, Splits().choice()));
}

void TfrmTraining::UpdateSplits() {
    QRadioButton* buttons[] = {rbtStrokes, rbtDistance, rbtTime};
    // Each radio button is set with its signals blocked, so the one matching SplitType is checked
    // without running the button handlers; 0, 1 and 2 are strokes, distance and time.
    for (int type = 0; type < 3; ++type) {
        const QSignalBlocker block(buttons[type]);
        buttons[type]->setChecked(type == SplitType);
    }
    // The choice list is built only while it is empty; after that the current index the user
    // picked is kept.
    if (cmbSplits->count() == 0) FillSplitChoices();
    const SplitEntry entry = SplitEntryOf(SplitType, cmbSplits->currentIndex());
    // A custom entry shows the value with its unit label, a factor entry shows the value alone,
    // and any other entry hides both.
    if (entry == SplitEntry::Custom) {
        SetEditSilently(edtFactor, QString::number(SplitCustom));
        const std::string_view unit = SplitCustomUnit(SplitType);
        lblFactor->setText(QString::fromUtf8(unit.data(), static_cast<int>(unit.size())));
        edtFactor->show();
        lblFactor->show();
    } else if (entry == SplitEntry::Factor) {
        SetEditSilently(edtFactor, QString::number(SplitFactor));
        edtFactor->show();
        lblFactor->hide();
    } else {
        edtFactor->hide();
        lblFactor->hide();
    }
    bool shown = false;
    // FillSplitGridFor reports whether there is a split table to show; when there is none,
    // pnlSplits takes its place.
    sgdSplits.model->updateGrid([this, &shown](TextGrid& grid) { shown = FillSplitGridFor(grid, record_, Splits()); });
    sgdSplits.view->setVisible(shown);
    pnlSplits->setVisible(!shown);
}

}  // namespace pelm
