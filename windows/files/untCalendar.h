#pragma once
// TfrmCalendar ("Calendar"): the sessions stored under the calendar folder as a grid of
// weeks, one column per weekday, each day listing its sessions. A day's session opens in
// a training window, an empty day gets a new session, a session is copied to another day
// and session files are deleted. The window exists at most once.
//
// The folder is searched on a thread of its own, a second after the window opens and on
// "Search"; closing the window during a search cancels it.
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/qdSettings.h"
#include "ui/untMDIChild.h"
#include "ui/untWindowInterfaces.h"
#include "windows/files/calendar_host.h"
#include "windows/files/calendar_logic.h"
#include "windows/files/calendar_search.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;

namespace pelm {

class TfrmCalendar;

// The week grid: draws the calendar model's texts and reports clicks; its current cell is
// always a day cell.
class TCalendarGrid : public QWidget {
    Q_OBJECT
public:
    TCalendarGrid(TfrmCalendar& window, QWidget* parent);

    std::vector<int> ColWidths;
    std::vector<int> RowHeights;
    int Col = 1;
    int Row = 1;
    QColor LineColor;

    // The cell rectangle (without its grid line); an empty one outside the grid.
    QRect CellRect(int col, int row) const;
    // The cell at a point; false outside the cells.
    bool CellAt(const QPoint& point, int& col, int& row) const;
    // Moves the current cell to a day cell and reports the click.
    void SetCurrent(int col, int row);
    // Whether the cell's text does not fit it (the red corner mark).
    bool Overflows(int col, int row) const;
    // Whether text, word-wrapped in rect as a cell draws it, does not fit: it needs more
    // lines than the rect holds, or a word is wider than the rect. A long text that wraps
    // into the rect fits, however wide it would be on one line.
    static bool TextOverflows(const QFontMetrics& metrics, const QRect& rect, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DrawCell(QPainter& painter, int col, int row);
    // How much of the grid is scrolled out of sight above.
    int HiddenTop() const;
    TfrmCalendar& window_;
};

class TfrmCalendar : public TMDIChild, public ICalendarWindow {
    Q_OBJECT
public:
    // host: the main window's options and training windows; must outlive the window.
    TfrmCalendar(TMDIMain* owner, ICalendarHost& host, QWidget* parent = nullptr);
    ~TfrmCalendar() override;

    // Reads no key of its own; places the window: by file maximises (the remembered
    // bounds are all -1), the client-area fill lets the main window arrange it, full
    // maximises.
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) override;
    // Keeps the placement and erases the "Calendar" section of a writable file.
    void SaveSettings(const std::string& iniFile) override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    void FormActivate() override;

    // Starts a search of the calendar folder (a running one starts over).
    void SearchFiles();
    bool Searching() const { return searching_; }
    // Rebuilds the grid from the options, the shown date and the sessions found.
    void UpdateCalendar();

    CalendarModel& Model() { return model_; }
    const CalendarModel& Model() const { return model_; }
    TDateTime CurrentDate() const;

    // ---- Handlers ----
    void btbPrevMonthClick();
    void btbNextMonthClick();
    void btnTodayClick();
    void btbSearchClick() { SearchFiles(); }
    void sgdDaysClick();
    void sgdDaysDblClick();
    void lbxTrainingsDblClick();
    // Fills the context menu for the cell (col, row) (none for a fixed cell).
    void pmnCopyDataPopup(int col, int row);
    void CopyDayClick(int index);
    void PasteDayClick();
    void DeleteFileClick(int index);
    void CopyDataExecute(int mode);
    void CopyDataNewExecute();

    // The OK/Cancel questions (create a session, delete a file); tests answer them.
    using Question = std::function<bool(const QString& text)>;
    void SetQuestion(Question question) { question_ = std::move(question); }

    QWidget* pnlTop = nullptr;
    QPushButton* btbPrevMonth = nullptr;
    QPushButton* btnToday = nullptr;
    QPushButton* btbNextMonth = nullptr;
    QLabel* lblMonth = nullptr;
    QWidget* pnlDays = nullptr;
    TCalendarGrid* sgdDays = nullptr;
    // Holds the grid; it scrolls when the weeks need more rows of a text line than fit.
    QScrollArea* scrDays = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblSearch = nullptr;
    QListWidget* lbxTrainings = nullptr;
    QPushButton* btbSearch = nullptr;
    QTimer* tmrSearch = nullptr;
    QMenu* pmnCopyData = nullptr;
    QAction* CopyDataNew = nullptr;
    QAction* CopyDataAll = nullptr;
    QAction* CopyDataData = nullptr;
    QAction* CopyDataRow = nullptr;
    // The items added for the last popup day.
    QList<QAction*> PopupItems;
    TDateTime PopupDay = 0;

protected:
    bool FormCloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenu();
    void pnlTopResize();
    void FitButtons();
    void pnlBottomResize();
    // The texts of lblDate and lblSearch (a null text keeps the one there was).
    void SetLabels(const QString& date, const QString& search);
    void PollSearch();
    void FinishSearch();
    void OpenSession(int index);
    bool Ask(const QString& text);
    QString FileText(const std::string& path) const;

    ICalendarHost& host_;
    CalendarModel model_;
    CalendarSearch search_;
    QTimer* searchPoll_ = nullptr;
    bool searching_ = false;
    FormPlacement bounds_{-1, -1, -1, -1};
    Question question_;
    QString dateText_;
    QString searchText_ = QStringLiteral("Searching ...");
};

}  // namespace pelm
