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
#include <cmath>
#include <cstdio>

#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untSplits.h"
#include "platform/format.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "windows/untTraining.h"
#include "windows/untTrainingGrid.h"
#include "windows/untTrainingHost.h"
#include "windows/untTrainingFill.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void SetLabel(QLabel* label, const std::string& text) { label->setText(Q(text)); }

void SetEditSilently(QLineEdit* edit, const QString& text) {
    // Equal text is left untouched, so an edit whose value did not change keeps its cursor
    // position and undo history.
    if (edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

void SetComboIndexSilently(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    // An index outside the item range selects no item instead of keeping the old selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The item equal to text, or none, then the text itself.
void SelectComboText(QComboBox* combo, const QString& text) {
    const QSignalBlocker block(combo);
    // Only an exact, case-sensitive match selects an item; otherwise findText returns -1 and no
    // item is selected. setEditText then still shows the stored text.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    combo->setEditText(text);
}

QString SecondsText(std::int32_t seconds) {
    // Seconds are converted to a fraction of a day for the date formatter. For example, 3725
    // seconds is about 0.0431 of a day and is shown as 1 hour, 2 minutes and 5 seconds.
    return Q(FormatDateTime("h:nn:ss", static_cast<double>(seconds) / 86400.0));
}

// Header dates count whole days from this date, with the time of day as the fractional part.
const QDate kDayZero(1899, 12, 30);

// The visible parameters of a catalogue, in display order.
std::vector<int> Visible(const std::vector<std::int32_t>& order, int count) {
    std::vector<int> params;
    // Entries outside 0..count-1 are dropped: the order {3, -1, 7} with count 5 gives {3}.
    for (std::int32_t p : order)
        if (p >= 0 && p < count) params.push_back(p);
    return params;
}

}  // namespace

void TfrmTraining::FillGridHeaders() {
    // Each table gets one column for the "#" column plus one per visible parameter, and two rows:
    // row 0 holds the captions and row 1 holds data.
    const auto header = [](TextGrid& grid, const std::vector<int>& params, auto caption) {
        grid.SetSize(static_cast<int>(params.size()) + 1, 2, 64);
        grid.colWidths[0] = 30;
        grid.SetCell(0, 0, "#");
        for (std::size_t k = 0; k < params.size(); ++k) grid.SetCell(static_cast<int>(k) + 1, 0, caption(params[k]));
    };
    header(sgdIntervals.grid, Visible(IntervalParameterOrder, IntervalParameterCount), GetIntervalParamCaption);
    header(sgdSplits.grid, Visible(SplitParameterOrder, SplitParameterCount), GetSplitParamCaption);
    header(sgdStrokeData.grid, Visible(StrokeParameterOrder, StrokeParameterCount), GetStrokeParamCaption);
    TextGrid& curves = sgdForceCurves.grid;
    // The force curve table has one column per curve sample plus the "#" and "Used" columns.
    curves.SetSize(CurveSampleCount + 2, 2, 30);
    curves.SetCell(0, 0, "#");
    curves.SetCell(1, 0, "Used");
}

void TfrmTraining::ShowGrid(TrainingGrid& table) {
    // The model is reset before the layout is applied, so the view already has the new column
    // count when widths are set and hidden columns are chosen.
    table.model->Reset();
    ApplyGridLayout(table.view, table.grid);
}

// Refreshes every page from record_. The enabling of controls is set before the workout values are
// written into them.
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
    // A single modified flag marks every group box of the general pages.
    const bool modified = h.Modified != 0;
    SetModifiedMark(gbxTraining, modified);
    SetLabel(lblTFile, FileNameOrDash(h.FileName.str()));
    SetLabel(lblTDateTime, FormatDateTimeOrDash(h.SaveTime));
    SetLabel(lblTSize, FormatFileSizeText("", h.DataSize));
    SetLabel(lblTType, FormatFileKind(h.ContentType, h.FileType));

    SetModifiedMark(gbxRecording, modified);
    const QString title = Q(h.Title.str());
    setWindowTitle(title);
    SetEditSilently(edtTitle, title);
    SelectComboText(cmbName, Q(h.Name.str()));
    SelectComboText(cmbDescription, Q(h.Description.str()));
    {
        const QSignalBlocker blockDate(dtpDate);
        const QSignalBlocker blockTime(dtpTime);
        // The integer part of the date is the day and the fraction is the time. A value that is
        // not finite shows day zero at midnight. For example, 45000.75 is 45000 days after day
        // zero at 18:00.
        const double days = std::isfinite(h.Date) ? std::floor(h.Date) : 0.0;
        dtpDate->setDate(kDayZero.addDays(static_cast<qint64>(days)));
        const double fraction = std::isfinite(h.Date) ? h.Date - days : 0.0;
        dtpTime->setTime(QTime::fromMSecsSinceStartOfDay(
            static_cast<int>(std::min(std::lround(fraction * 86400.0) * 1000L, 86399000L))));
    }
    SelectComboText(cmbType, Q(h.Type.str()));
    SelectComboText(cmbEvent, Q(h.Event.str()));
    // The note is replaced only when it differs, so an unchanged note keeps its cursor and scroll
    // position.
    if (memNote->toPlainText() != Q(h.Note.str())) {
        const QSignalBlocker block(memNote);
        memNote->setPlainText(Q(h.Note.str()));
    }
    SetLabel(pnlRecInterface, TrainingDeviceText(record_));

    const bool rights = host_->CanOpenUserFiles();
    // The recording fields can be edited only when the host grants user-file rights.
    for (QWidget* control : std::initializer_list<QWidget*>{edtTitle, cmbName, cmbDescription, dtpDate, dtpTime,
                                                            cmbType, cmbEvent, memNote})
        control->setEnabled(rights);
    SetModifiedMark(gbxNote, modified);
    SetModifiedMark(gbxChart, modified);
    UpdateLineSample();
    for (QGroupBox* group : {gbxOFile, gbxUser, gbxTotals, gbxAverages, gbxIntervals}) SetModifiedMark(group, modified);
    // The window title was just set from the header title, so the owner's window switcher is
    // refreshed to show it.
    if (Owner() != nullptr) Owner()->UpdateWindowSwitcher();
}

void TfrmTraining::UpdateLineSample() {
    const TVtgHeader& h = record_.Header;
    // The pixmap is at least 8 by 8 pixels, so a collapsed label still gets a drawable sample.
    QPixmap pixmap(imgLine->contentsRect().size().expandedTo(QSize(8, 8)));
    const QColor background = imgLine->palette().color(QPalette::Base);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    const QColor curve = ColorToQColor(h.Color);
    // The pen width is kept between 1 and the pixmap height: a width of 30 in a 20-pixel sample is
    // drawn 20 pixels wide.
    const int width = std::clamp(static_cast<int>(h.PenWidth), 1, pixmap.height());
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    const int middle = pixmap.height() / 2;
    // PenStyle values 0 to 4 index the table; any higher value draws a solid line.
    QPen pen(curve, width, h.PenStyle < 5 ? styles[h.PenStyle] : Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(2, middle, pixmap.width() - 3, middle);
    const int x = pixmap.width() / 2;
    // The vertical marker shows how the cursor will look: a bar in the inverted curve colour, as
    // wide as the pen, or otherwise a one-pixel line in the curve colour.
    if (host_->InverseColor()) {
        painter.fillRect(x - width / 2, 2, width, pixmap.height() - 4, ColorToQColor(InvertColor(ColorToRGB(h.Color))));
    } else {
        painter.setPen(QPen(curve, 1));
        painter.drawLine(x, 2, x, pixmap.height() - 3);
    }
    painter.end();
    imgLine->setPixmap(pixmap);
}

void TfrmTraining::UpdateOriginalFile() {
    const TVtgHeader& h = record_.Header;
    SetLabel(lblOFile, FileNameOrDash(h.OrgFileName.str()));
    SetLabel(lblODateTime, FormatDateTimeOrDash(h.OrgDate));
    SetLabel(lblOSize, FormatFileSizeText("", h.OrgSize));
    SetLabel(lblOType, FormatFileKind(h.OrgContentType, h.OrgFileType));
}

void TfrmTraining::UpdateEnabling() {
    const bool rights = host_->CanOpenUserFiles();
    const bool user = IsUserContent(record_) && rights;
    // Resetting requires a non-empty training, and the workout settings can be edited only for
    // user content, in both cases also requiring the host's rights.
    btnReset->setEnabled(!IsTrainingEmpty(record_) && rights);
    for (QWidget* control : std::initializer_list<QWidget*>{edtWeight, cmbGender, cmbBoat, cmbErgometer, cmbSprocket,
                                                            cmbSessionLimit, edtLimitValue, edtStartValue,
                                                            edtStepValue, edtRestValue, cmbDisplay})
        control->setEnabled(user);
    // Limit kind 4 switches to intervals: the interval controls and their labels are shown only
    // for that kind.
    const bool intervals = record_.Ini.LimitKind == 4;
    for (QWidget* control : std::initializer_list<QWidget*>{cmbIntervalBy, edtWorkPeriod, edtRestPeriod}) {
        control->setEnabled(user && intervals);
        control->setVisible(intervals);
    }
    for (QLabel* label : {lblIntervalBy, lblWorkPeriod, lblRestPeriod}) label->setVisible(intervals);
}

void TfrmTraining::UpdateWorkoutControls() {
    const TVtgIni& ini = record_.Ini;
    SetEditSilently(edtWeight, QString::number(ini.Weight));
    SetComboIndexSilently(cmbGender, ini.Gender);
    SetComboIndexSilently(cmbBoat, ini.BoatType);
    SetComboIndexSilently(cmbSprocket, ini.Sprocket);
    SetComboIndexSilently(cmbErgometer, ini.MachineModel);
    SetComboIndexSilently(cmbSessionLimit, ini.LimitKind);
    // The limit edit shows the field that matches the limit kind, with kind 3 shown as a time. Any
    // other kind leaves the edit unchanged.
    switch (ini.LimitKind) {
        case 0: SetEditSilently(edtLimitValue, QString::number(ini.LimitStrokes)); break;
        case 1: SetEditSilently(edtLimitValue, QString::number(ini.LimitEnergy)); break;
        case 2: SetEditSilently(edtLimitValue, QString::number(ini.LimitDistance)); break;
        case 3: SetEditSilently(edtLimitValue, SecondsText(ini.LimitTime)); break;
        case 4: SetEditSilently(edtLimitValue, QString::number(ini.LimitIntervals)); break;
        default: break;
    }
    SetComboIndexSilently(cmbIntervalBy, ini.IntervalBy);
    // The work and rest edits follow the interval unit in the same way, with unit 3 shown as
    // times.
    switch (ini.IntervalBy) {
        case 0: SetEditSilently(edtWorkPeriod, QString::number(ini.WorkStrokes));
                SetEditSilently(edtRestPeriod, QString::number(ini.RestStrokes)); break;
        case 1: SetEditSilently(edtWorkPeriod, QString::number(ini.WorkEnergy));
                SetEditSilently(edtRestPeriod, QString::number(ini.RestEnergy)); break;
        case 2: SetEditSilently(edtWorkPeriod, QString::number(ini.WorkDistance));
                SetEditSilently(edtRestPeriod, QString::number(ini.RestDistance)); break;
        case 3: SetEditSilently(edtWorkPeriod, SecondsText(ini.WorkTime));
                SetEditSilently(edtRestPeriod, SecondsText(ini.RestTime)); break;
        default: break;
    }
    SetEditSilently(edtStartValue, QString::number(ini.StartValue));
    SetEditSilently(edtStepValue, QString::number(ini.StepValue));
    SetEditSilently(edtRestValue, QString::number(ini.RestValue));
    SetComboIndexSilently(cmbDisplay, ini.Display);
}

void TfrmTraining::UpdateTotals() {
    // Each label is paired with the index of the training parameter it shows.
    const std::pair<QLabel*, int> totals[] = {{lblDistance, 0}, {lblTime, 1}, {lblEnergy, 2}, {lblPower, 3},
                                              {lblStrokes, 4}, {lbl500m, 5}, {lblStrokerate, 6}};
    for (const auto& [label, param] : totals) SetLabel(label, FormatTrainingParamWithUnit(record_, param));
    constexpr int kRatio = 20;  // drive : recover ratio
    float sum = 0.0f;
    // Stroke 0 is skipped, so the drive-to-recovery ratio averages strokes 1 to size-1. With three
    // entries, the sum of entries 1 and 2 is divided by 2.
    for (std::size_t i = 1; i < record_.Strokes.size(); ++i)
        sum += GetStrokeParamValue(record_.Strokes[i], kRatio, record_.Ini);
    const float strokes = record_.Strokes.empty() ? 0.0f : static_cast<float>(record_.Strokes.size() - 1);
    const std::string text = FormatParameterValue(GetStrokeParamFormat(kRatio), SafeDivide(sum, strokes)) + " " +
                             GetStrokeParamUnit(kRatio);
    // The text is trimmed because an empty unit would otherwise leave a trailing blank.
    SetLabel(lblDRRatio, Trim(text));
}

void TfrmTraining::UpdateIntervals() {
    // The interval grid is filled even when its box is hidden, which happens for every limit kind
    // other than 4.
    gbxIntervals->setVisible(record_.Ini.LimitKind == 4);
    FillIntervalGrid(record_, sgdIntervals.grid);
    ShowGrid(sgdIntervals);
}

void TfrmTraining::UpdateStrokeData() {
    FillStrokeGrid(record_, sgdStrokeData.grid);
    ShowGrid(sgdStrokeData);
}

void TfrmTraining::UpdateForceCurves() {
    FillForceCurveGrid(record_, sgdForceCurves.grid);
    ShowGrid(sgdForceCurves);
}

void TfrmTraining::FillSplitChoices() {
    // Signals stay blocked while the list is rebuilt, so clearing and re-adding items never
    // reaches a change handler.
    const QSignalBlocker block(cmbSplits);
    cmbSplits->clear();
    std::span<const std::string_view> choices = SplitStrokeChoices;
    // Type 1 uses the distance list and type 2 the time list; every other type uses the stroke
    // list.
    if (SplitType == 1) choices = SplitDistanceChoices;
    if (SplitType == 2) choices = SplitTimeChoices;
    for (std::string_view text : choices) cmbSplits->addItem(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    std::uint8_t& choice = SplitType == 0 ? SplitStrokes : SplitType == 1 ? SplitDistance : SplitTime;
    // The stored choice for the current split type selects the matching index in the list just
    // built.
    cmbSplits->setCurrentIndex(SplitChoiceIndex(SplitType, choice));
}

void TfrmTraining::UpdateSplits() {
    QRadioButton* buttons[] = {rbtStrokes, rbtDistance, rbtTime};
    for (int type = 0; type < 3; ++type) {
        const QSignalBlocker block(buttons[type]);
        buttons[type]->setChecked(type == SplitType);
    }
    // The choice list is built here only when cmbSplits is empty; otherwise its current items and
    // selection are kept.
    if (cmbSplits->count() == 0) FillSplitChoices();
    const int choice = cmbSplits->currentIndex();
    // The custom entry is at index 5 in the distance list and at index 6 in the other lists; the
    // entry after it is the factor.
    const int custom = SplitType == 1 ? 5 : 6;
    if (choice == custom) {
        SetEditSilently(edtFactor, QString::number(SplitCustom));
        const char* units[] = {"stroke(s)", "meter(s)", "second(s)"};
        // A custom split shows its value with a unit label. A split type above 2 uses the stroke
        // unit.
        lblFactor->setText(QString::fromLatin1(units[SplitType <= 2 ? SplitType : 0]));
        edtFactor->show();
        lblFactor->show();
    } else if (choice == custom + 1) {
        SetEditSilently(edtFactor, QString::number(SplitFactor));
        edtFactor->show();
        lblFactor->hide();
    } else {
        edtFactor->hide();
        lblFactor->hide();
    }
    TextGrid& grid = sgdSplits.grid;
    // The grid is cut back to its header row plus a single data row, and that row is blanked
    // before FillSplitGrid runs.
    grid.SetSize(grid.ColCount(), 2);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 1, {});
    const bool shown = FillSplitGrid(record_, grid, SplitType, SplitStrokes, SplitDistance, SplitTime, SplitCustom,
                                     SplitFactor);
    // When FillSplitGrid reports nothing to show, pnlSplits takes the place of the grid.
    sgdSplits.view->setVisible(shown);
    pnlSplits->setVisible(!shown);
    ShowGrid(sgdSplits);
}

}  // namespace pelm
