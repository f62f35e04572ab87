// The calendar window: its controls, settings, appearance, navigation and the search.
#include "windows/files/untCalendar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "platform/inifile.h"
#include "ui/filenames.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "ui/untPlacement.h"

namespace pelm {

namespace {

constexpr int kTopHeight = 33;
constexpr int kBottomHeight = 80;
constexpr int kSearchDelayMs = 1000;
// How often the window looks at a running search's progress.
constexpr int kSearchPollMs = 100;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QWidget* Frame(QWidget* window) {
    QWidget* sub = TMDIMain::SubWindowOf(window);
    return sub != nullptr ? sub : window;
}

}  // namespace

// Construction order matters: BuildControls and BuildMenu create every widget that UpdateCalendar
// and the grid read. UpdateCalendar runs last, once the timers and model fields are set, because
// it reads searching_ and fills the labels and the grid.
TfrmCalendar::TfrmCalendar(TMDIMain* owner, ICalendarHost& host, QWidget* parent)
    : TMDIChild(owner, parent), host_(host) {
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setMinimumSize(500, 300);
    BuildControls();
    BuildMenu();
    // FormCreate: the dialog colour, today, idle, nothing copied, the grid.
    SetWidgetColor(this, host_.DialogColor());
    model_.ShownDate = Today();
    // Minus one means no session has been copied yet, so no paste item appears in the day menu
    // until a copy is made.
    model_.CopiedEntry = -1;
    tmrSearch = new QTimer(this);
    tmrSearch->setSingleShot(true);
    tmrSearch->setInterval(kSearchDelayMs);
    connect(tmrSearch, &QTimer::timeout, this, [this] { SearchFiles(); });
    // The single-shot timer runs the first folder search one second after construction, so the
    // window appears before the search begins.
    tmrSearch->start();
    // The poll timer repeats and is started only by SearchFiles; it stops in FinishSearch or
    // FormCloseQuery.
    searchPoll_ = new QTimer(this);
    searchPoll_->setInterval(kSearchPollMs);
    connect(searchPoll_, &QTimer::timeout, this, [this] { PollSearch(); });
    UpdateCalendar();
}

TfrmCalendar::~TfrmCalendar() = default;

// The top and bottom panels have no layouts: their children get fixed geometries, and
// pnlTopResize, pnlBottomResize and FitButtons move them. Only the outer window and the days pane
// use layouts.
void TfrmCalendar::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kTopHeight);
    lblMonth = new QLabel(pnlTop);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblMonth->setAlignment(Qt::AlignCenter);
    btbPrevMonth = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QString(), pnlTop);
    btbPrevMonth->setObjectName(QStringLiteral("btbPrevMonth"));
    // This position is a starting value; FitButtons later widens the button to fit the name of the
    // previous month.
    btbPrevMonth->setGeometry(4, 4, 100, 25);
    btnToday = new QPushButton(QStringLiteral("&Today"), pnlTop);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnToday->setGeometry(108, 4, 75, 25);
    btbNextMonth = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QString(), pnlTop);
    btbNextMonth->setObjectName(QStringLiteral("btbNextMonth"));
    btbNextMonth->setLayoutDirection(Qt::RightToLeft);  // the glyph on the right
    // Only the size is set here; pnlTopResize places the button against the panel's right edge
    // once the panel's width is known.
    btbNextMonth->resize(100, 25);
    // The event filter sends the panel's resize events to pnlTopResize.
    pnlTop->installEventFilter(this);
    layout->addWidget(pnlTop);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    pnlDays = new QWidget(splitter);
    pnlDays->setObjectName(QStringLiteral("pnlDays"));
    auto* days = new QVBoxLayout(pnlDays);
    days->setContentsMargins(0, 0, 0, 0);
    scrDays = new QScrollArea(pnlDays);
    scrDays->setObjectName(QStringLiteral("scrDays"));
    scrDays->setFrameShape(QFrame::NoFrame);
    scrDays->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget keeps the grid as wide as the viewport. The minimum height set in
    // UpdateCalendar decides when a vertical scroll bar appears.
    scrDays->setWidgetResizable(true);
    // The grid is created without a parent; setWidget takes it into the scroll area.
    sgdDays = new TCalendarGrid(*this, nullptr);
    sgdDays->setObjectName(QStringLiteral("sgdDays"));
    scrDays->setWidget(sgdDays);
    // The day names are drawn over the top of what is in sight: a scroll redraws them.
    connect(scrDays->verticalScrollBar(), &QScrollBar::valueChanged, sgdDays, qOverload<>(&QWidget::update));
    days->addWidget(scrDays);
    sgdDays->installEventFilter(this);
    setFocusProxy(sgdDays);  // the window's keys go to the grid first

    pnlBottom = new QWidget(splitter);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setMinimumHeight(kBottomHeight);
    lblDate = new QLabel(pnlBottom);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->move(8, 8);
    lblSearch = new QLabel(QStringLiteral("Searching ..."), pnlBottom);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btbSearch = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("&Search"), pnlBottom);
    btbSearch->setObjectName(QStringLiteral("btbSearch"));
    btbSearch->resize(90, 25);
    lbxTrainings = new QListWidget(pnlBottom);
    lbxTrainings->setObjectName(QStringLiteral("lbxTrainings"));
    pnlBottom->installEventFilter(this);
    splitter->addWidget(pnlDays);
    splitter->addWidget(pnlBottom);
    // Extra height goes to the days pane, and the bottom panel keeps its size when the window
    // grows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, kBottomHeight});
    layout->addWidget(splitter, 1);

    connect(btbPrevMonth, &QPushButton::clicked, this, [this] { btbPrevMonthClick(); });
    connect(btbNextMonth, &QPushButton::clicked, this, [this] { btbNextMonthClick(); });
    connect(btnToday, &QPushButton::clicked, this, [this] { btnTodayClick(); });
    connect(btbSearch, &QPushButton::clicked, this, [this] { btbSearchClick(); });
    connect(lbxTrainings, &QListWidget::itemDoubleClicked, this, [this] { lbxTrainingsDblClick(); });
}

// Resizes of the three watched widgets lay out their contents again. Every event still reaches the
// base filter, so none is swallowed here.
bool TfrmCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == pnlTop) pnlTopResize();
        if (watched == pnlBottom) pnlBottomResize();
        if (watched == sgdDays) UpdateCalendar();  // pnlDaysResize
    }
    return TMDIChild::eventFilter(watched, event);
}

// FitButtons grows the buttons to their size hints, moves Today next to the wider previous-month
// button, and then lays out both panels again to match.
void TfrmCalendar::FitButtons() {
    // The design sizes, grown to hold a month's name or "Search" in a larger font.
    const auto fit = [](QPushButton* button, int width) {
        const QSize hint = button->sizeHint();
        button->resize(std::max(width, hint.width()), std::max(25, hint.height()));
    };
    fit(btbPrevMonth, 100);
    fit(btnToday, 75);
    fit(btbNextMonth, 100);
    fit(btbSearch, 90);
    btnToday->move(btbPrevMonth->x() + btbPrevMonth->width() + 4, 4);
    // The panel grows with the buttons. For example, a hint height of 30 gives 30 + 8 = 38;
    // heights up to 25 keep the panel at 33.
    pnlTop->setFixedHeight(std::max(kTopHeight, btbPrevMonth->height() + 8));
    pnlTopResize();
    pnlBottomResize();
}

// The next-month button sits 4 px from the right edge, and the month label fills the gap between
// Today and that button. The label's width is zero when the buttons overlap on a narrow window.
void TfrmCalendar::pnlTopResize() {
    btbNextMonth->move(pnlTop->width() - btbNextMonth->width() - 4, 4);
    const int left = btnToday->x() + btnToday->width() + 4;
    lblMonth->setGeometry(left, 0, std::max(0, btbNextMonth->x() - 4 - left), pnlTop->height());
}

void TfrmCalendar::pnlBottomResize() {
    const int w = pnlBottom->width();
    btbSearch->move(w - btbSearch->width() - 4, 4);
    // The day label takes what its text needs, at most half; the search text the rest.
    // A text that does not fit is cut in its middle and shown whole as the tip.
    const int room = std::max(0, btbSearch->x() - 8 - 8);
    const QFontMetrics metrics(pnlBottom->font());
    // Worked case: with w = 600, the button is at x = 506 and room = 490. A date text 100 px wide
    // gives dateWidth = 104, which is under half the room (245). The search label then starts at x
    // = 128 and is 370 px wide.
    const int dateWidth = std::min(metrics.horizontalAdvance(dateText_) + 4, room / 2);
    const int searchLeft = 8 + dateWidth + 16;
    const int searchWidth = std::max(0, btbSearch->x() - 8 - searchLeft);
    const int lineHeight = btbSearch->height();
    lblDate->setGeometry(8, 4, dateWidth, lineHeight);
    lblDate->setText(metrics.elidedText(dateText_, Qt::ElideRight, dateWidth));
    lblDate->setToolTip(dateText_);
    lblSearch->setGeometry(searchLeft, 4, searchWidth, lineHeight);
    lblSearch->setText(metrics.elidedText(searchText_, Qt::ElideMiddle, searchWidth));
    lblSearch->setToolTip(searchText_);
    // The list sits just below the label line and fills the rest of the panel, with a 4 px margin
    // on each side.
    const int listTop = 6 + lineHeight;
    lbxTrainings->setGeometry(4, listTop, std::max(0, w - 8), std::max(0, pnlBottom->height() - listTop - 4));
}

void TfrmCalendar::SetLabels(const QString& date, const QString& search) {
    // An empty but non-null string does replace the text; only a default-constructed QString keeps
    // the old one.
    if (!date.isNull()) dateText_ = date;
    if (!search.isNull()) searchText_ = search;
    // The panel is laid out again on every call, so the elided texts and tooltips always match the
    // current widths.
    pnlBottomResize();
}

// ---- Settings and appearance -------------------------------------------------------------

void TfrmCalendar::LoadSettings(const std::string& iniFile, TWindowSizeMode placement) {
    // The calendar keeps no keys of its own; the file is only opened.
    std::error_code ec;
    if (!iniFile.empty() && std::filesystem::exists(iniFile, ec)) {
        IniFile ini;
        ini.load(iniFile);
    }
    QWidget* frame = Frame(this);
    switch (static_cast<int>(placement)) {
        case wsmByFile: SetFormPlacement(frame, bounds_); break;
        case wsmMaximized: if (Owner() != nullptr) Owner()->FillClientArea(frame); break;
        case wsmFull: frame->showMaximized(); break;
        default: break;
    }
}

void TfrmCalendar::SaveSettings(const std::string& iniFile) {
    bounds_ = GetFormPlacement(Frame(this));
    if (iniFile.empty() || !IsFileWritable(iniFile)) return;
    IniFile ini;
    if (!ini.load(iniFile)) return;
    ini.eraseSection("Calendar");
    ini.updateFile();
}

void TfrmCalendar::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    setFont(font);
    SetWidgetColor(this, formColor, fontColor);
    for (QPushButton* button : {btbPrevMonth, btbNextMonth}) {
        button->setFont(font);
        SetBlackButtonText(button);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{sgdDays, lbxTrainings}) {
        w->setFont(font);
        SetFieldColors(w, listColor, fontColor);
    }
    UpdateCalendar();
    update();
}

// ---- The grid --------------------------------------------------------------------------

TDateTime TfrmCalendar::CurrentDate() const { return model_.CellDate(sgdDays->Col, sgdDays->Row); }

void TfrmCalendar::UpdateCalendar() {
    // Whatever the host returns, the grid shows between 4 and 26 weeks.
    model_.Weeks = std::clamp(host_.CalendarWeeks(), 4, 26);
    model_.Legend = host_.CalendarLegend();
    model_.SetFormatSettings(CurrentFormatSettings());

    const QFontMetrics metrics(sgdDays->font());
    const int weekWidth = metrics.horizontalAdvance(Q(model_.WeekColumnSample())) + 10;
    // The preferred row height is two and a half times the font's point size; for example, 10 pt
    // gives 25 px.
    const int dayRowHeight = static_cast<int>(std::nearbyint(QFontInfo(sgdDays->font()).pointSizeF() * 2.5));
    const int rowCount = model_.RowCount();
    const auto widths = CalendarColumnWidths(sgdDays->width(), weekWidth);
    sgdDays->ColWidths.assign(widths.begin(), widths.end());
    // The week rows fill the visible height, but each holds at least one line of text.
    const int visible = scrDays->viewport()->height();
    sgdDays->RowHeights = CalendarRowHeights(visible, dayRowHeight, rowCount, metrics.height() + 2);
    // The sum starts at rowCount - 1 so it counts the one-pixel line between rows, the same lines
    // CellRect adds.
    const int total = std::accumulate(sgdDays->RowHeights.begin(), sgdDays->RowHeights.end(), rowCount - 1);
    // When the rows are taller than the viewport, the grid gets their full height and the scroll
    // area scrolls. Otherwise a minimum of 1 lets the grid simply fill the viewport.
    sgdDays->setMinimumHeight(total > visible ? total : 1);

    lblMonth->setText(Q(model_.MonthCaption()));
    btbPrevMonth->setText(Q(model_.PreviousMonthName()));
    btbNextMonth->setText(Q(model_.NextMonthName()));
    FitButtons();

    // The shown date's cell becomes the current one.
    const int offset = static_cast<int>(std::floor(model_.ShownDate) - std::floor(model_.FirstDate()));
    if (offset >= 0 && offset < 7 * model_.Weeks) {
        sgdDays->Col = offset % 7 + 1;
        sgdDays->Row = offset / 7 + 1;
    } else {
        // When the shown date lies outside the grid, the current cell stays where it was, kept
        // within the day cells.
        sgdDays->Col = std::clamp(sgdDays->Col, 1, 7);
        sgdDays->Row = std::clamp(sgdDays->Row, 1, model_.Weeks);
    }
    sgdDays->update();
    // Calling sgdDaysClick refreshes the day list and the date label for the cell chosen above.
    sgdDaysClick();
    // During a search the label shows the running file count; otherwise it shows the model's
    // summary for the calendar folder.
    SetLabels({}, searching_ ? QStringLiteral("%1 file(s) ...").arg(search_.Count())
                             : Q(model_.FoundLabel(host_.CalendarPath())));
}

// When the grid is scrolled, the day-name row is painted over the top of the viewport. The
// vertical margin of half a cell plus the header row's height keeps the current cell from hiding
// under it.
void TfrmCalendar::sgdDaysClick() {
    const QRect current = sgdDays->CellRect(sgdDays->Col, sgdDays->Row);
    // In sight below the day names.
    if (!current.isEmpty())
        scrDays->ensureVisible(current.center().x(), current.center().y(), 0,
                               current.height() / 2 + sgdDays->RowHeights.front() + 1);
    const TDateTime day = CurrentDate();
    lbxTrainings->clear();
    for (const std::string& line : model_.DayList(day)) lbxTrainings->addItem(Q(line));
    // The first session of the day is selected; on a day with no sessions the list stays empty
    // with nothing selected.
    lbxTrainings->setCurrentRow(0);
    SetLabels(Q(model_.DayLabel(day)), {});
}

// ---- Navigation ------------------------------------------------------------------------

void TfrmCalendar::btbPrevMonthClick() {
    // IncMonth moves the shown date by one month, and UpdateCalendar then moves the current cell
    // to the new date.
    model_.ShownDate = IncMonth(model_.ShownDate, -1);
    UpdateCalendar();
}

void TfrmCalendar::btbNextMonthClick() {
    model_.ShownDate = IncMonth(model_.ShownDate, 1);
    UpdateCalendar();
}

void TfrmCalendar::btnTodayClick() {
    model_.ShownDate = Today();
    UpdateCalendar();
}

// ---- Activation ------------------------------------------------------------------------

void TfrmCalendar::FormActivate() {
    // Every session visible in the grid is read again from its file before the rebuild. The read's
    // result is not checked, and each entry is updated in place.
    TMDIChild::FormActivate();
    // The shown weeks' files may have changed in a training window meanwhile.
    for (int index : model_.VisibleEntries()) {
        CalendarEntry& entry = model_.Found[static_cast<std::size_t>(index)];
        ReadCalendarEntry(entry.path, entry);
    }
    UpdateCalendar();
}

// ---- Search ----------------------------------------------------------------------------

void TfrmCalendar::SearchFiles() {
    // Stopping the delay timer first keeps a pending delayed start from starting the search a
    // second time.
    tmrSearch->stop();
    searching_ = true;
    btbSearch->setEnabled(false);
    SetLabels({}, QStringLiteral("Searching ..."));
    search_.Start(host_.CalendarPath());
    searchPoll_->start();
}

void TfrmCalendar::PollSearch() {
    // Once the worker is done, FinishSearch takes its results; until then, each tick only
    // refreshes the count.
    if (search_.Done()) {
        FinishSearch();
        return;
    }
    SetLabels({}, QStringLiteral("%1 file(s) ...").arg(search_.Count()));
}

void TfrmCalendar::FinishSearch() {
    // The poll timer stops before Take, so a later tick cannot take the results a second time.
    searchPoll_->stop();
    // The found entries replace the model's list as a whole, and the grid is rebuilt from them.
    model_.Replace(search_.Take());
    searching_ = false;
    btbSearch->setEnabled(true);
    UpdateCalendar();
}

// Closing is never refused. Both timers stop before the cancel so that no tick starts or polls a
// search on a window that is closing, and the placement is then saved to the ini file with number
// 1.
bool TfrmCalendar::FormCloseQuery() {
    // A search in progress is given up rather than waited for.
    searchPoll_->stop();
    tmrSearch->stop();
    search_.Cancel();
    searching_ = false;
    SaveSettings(GetIniFileName(1));
    return true;
}

// ---- Questions -------------------------------------------------------------------------

bool TfrmCalendar::Ask(const QString& text) {
    // A question handler set through SetQuestion answers in place of the dialog. With the dialog,
    // only OK gives true, and OK is the default button.
    if (question_) return question_(text);
    return QMessageBox::question(this, QApplication::applicationName(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

QString TfrmCalendar::FileText(const std::string& path) const { return FileNameToQString(path); }

}  // namespace pelm
