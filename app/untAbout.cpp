/*
 * Builds the About dialog: a tab widget with a picture-and-name page and three two-column grids
 * for version, credits and statistics, each made by NewGrid under a bold heading. The version and
 * credit rows are filled the first time the box is shown, and every show widens the box until the
 * longest value fits, within the primary screen, then centres it. RowAddress links the version
 * grid's Email and Website rows to two behaviours: a double click opens the address, and the
 * viewport's event filter shows a pointing hand over those rows. UpdateAppearance applies the
 * chosen font and colours to the box and all three grids.
 */
#include "app/untAbout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untIcons.h"

namespace pelm {

namespace {

// The version-block keys asked for, in the order their rows appear.
constexpr const char* kVersionKeys[] = {
    "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "SpecialBuild",
    "Comments", "Website", "Email"};

// One credit row: who goes in the name column and what in the value column, both read as UTF-8.
struct Credit {
    const char* who;
    const char* what;
};
constexpr Credit kCredits[] = {
    // Only what the program itself links or ships.
    {"Qt", "Windows, widgets and networking"},
    {"QCustomPlot", "Charts"},
    {"Adwaita icon theme (GNOME)", "Menu and toolbar pictures"},
    {"... all our users", "Feedback and advice"},
};

}  // namespace

QString WebsiteUrl(const std::string& website) {
    const QString text = QString::fromStdString(website).trimmed();
    if (text.isEmpty()) return {};
    if (text.contains(QStringLiteral("://")) || text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        return text;
    }
    return QStringLiteral("http://") + text;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    InitAppResources();
    DesignColor = static_cast<TColor>(0xFF00000Fu);
    DesignFont = font();
    SetWidgetColor(this, IsVisualStyleActive() ? GetDialogColor() : DesignColor);

    // Without the picture, the box is sized as if the picture were 400 by 220 pixels.
    const QPixmap picture = ReadPngPicture(QStringLiteral(":/pelm/splash.png"));
    const int pictureWidth = picture.isNull() ? 400 : picture.width();
    const int pictureHeight = picture.isNull() ? 220 : picture.height();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    pgcAbout = new QTabWidget(this);
    layout->addWidget(pgcAbout, 1);

    auto* general = new QWidget(pgcAbout);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addStretch(1);
    imgSplash = new QLabel(general);
    imgSplash->setPixmap(picture);
    imgSplash->setAlignment(Qt::AlignCenter);
    generalLayout->addWidget(imgSplash);
    auto* nameRow = new QHBoxLayout();
    auto* icon = new QLabel(general);
    icon->setPixmap(ReadPngPicture(QStringLiteral(":/pelm/pelm-32.png")));
    pnlName = new QLabel(QString::fromStdString(GetFileDescription()), general);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    pnlName->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(icon);
    nameRow->addWidget(pnlName, 1);
    generalLayout->addLayout(nameRow);
    generalLayout->addStretch(1);
    // The first tab gets no text here; showEvent sets it to "General" on every show.
    pgcAbout->addTab(general, QString());

    // NewGrid returns the grid, so its parent page, which also holds the heading, is what goes
    // into the tab.
    stgVersion = NewGrid(pgcAbout, QStringLiteral("Version information"));
    pgcAbout->addTab(stgVersion->parentWidget(), QStringLiteral("&Version"));
    stgCredits = NewGrid(pgcAbout, QStringLiteral("This software has been built with the help of"));
    pgcAbout->addTab(stgCredits->parentWidget(), QStringLiteral("&Credits"));
    stgStatistics = NewGrid(pgcAbout, QStringLiteral("Program usage statistics"));
    pgcAbout->addTab(stgStatistics->parentWidget(), QStringLiteral("&Statistics"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);

    // Mouse tracking makes the viewport send move events with no button pressed, which eventFilter
    // needs to change the cursor.
    stgVersion->viewport()->setMouseTracking(true);
    stgVersion->viewport()->installEventFilter(this);
    // RowAddress is empty for every row except a filled Email or Website row, so only those rows
    // open anything; an error box appears when no program takes the address.
    connect(stgVersion, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QString address = RowAddress(row);
        if (!address.isEmpty() && !OpenDocument(address.toStdString()))
            Host().showError("Unable to open \"" + address.toStdString() + "\": no program to show it was found.");
    });
    // The box is 26 pixels wider and 220 taller than the picture, for example 426 by 440 when the
    // picture is missing; showEvent may widen it later.
    resize(pictureWidth + 26, pictureHeight + 220);
}

QTableWidget* TfrmAbout::NewGrid(QWidget* pageParent, const QString& header) {
    auto* page = new QWidget(pageParent);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(header, page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // Each grid starts with one row and no items, and AddRow fills that row first.
    auto* grid = new QTableWidget(1, 2, page);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setColumnWidth(0, 130);
    // The value column takes the rest of the row; the viewport already leaves out the
    // scroll bar when the rows do not fit.
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid, 1);
    return grid;
}

void TfrmAbout::AddRow(const QString& name, const QString& value, QTableWidget* grid) {
    // On a fresh grid the last row has no item, so first is null, nothing is inserted and row 0 is
    // filled. After that the last row's name cell has text, so each call appends a row. A grid
    // with no rows at all also gets one.
    const int last = grid->rowCount() - 1;
    const QTableWidgetItem* first = last >= 0 ? grid->item(last, 0) : nullptr;
    if (last < 0 || (first != nullptr && !first->text().isEmpty())) grid->insertRow(grid->rowCount());
    const int row = grid->rowCount() - 1;
    grid->setItem(row, 0, new QTableWidgetItem(name));
    grid->setItem(row, 1, new QTableWidgetItem(value));
}

// Looks only at the version grid and matches the name cell exactly; a row past the end has no
// items and gives "".
QString TfrmAbout::RowAddress(int row) const {
    const QTableWidgetItem* name = stgVersion->item(row, 0);
    const QTableWidgetItem* value = stgVersion->item(row, 1);
    if (name == nullptr || value == nullptr || value->text().isEmpty()) return {};
    if (name->text() == QLatin1String("Email")) return QStringLiteral("mailto:") + value->text();
    if (name->text() == QLatin1String("Website")) return WebsiteUrl(value->text().toStdString());
    return {};
}

void TfrmAbout::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    setFont(font);
    SetWidgetColor(this, IsVisualStyleActive() ? formColor : DesignColor, fontColor);
    SetBlackButtonText(btnOk);
    for (QTableWidget* grid : {stgVersion, stgCredits, stgStatistics}) {
        SetListColors(grid, listColor, fontColor);
        grid->setFont(font);
        // The row height is at least twice the point size and at least the line height plus 2. A
        // font sized in pixels has no point size, so 9 is used. For example, 10 pt with 16-pixel
        // lines gives max(20, 18) = 20.
        const int points = font.pointSize() > 0 ? font.pointSize() : 9;
        grid->verticalHeader()->setDefaultSectionSize(std::max(2 * points, QFontMetrics(font).height() + 2));
    }
    QFont bold = font;
    bold.setBold(true);
    pnlName->setFont(bold);
}

void TfrmAbout::showEvent(QShowEvent* event) {
    pgcAbout->setCurrentIndex(0);
    pgcAbout->setTabText(0, QStringLiteral("General"));
    // Filled only while the version grid still has just its first empty row, so showing the box
    // again adds no duplicate version or credit rows.
    if (stgVersion->rowCount() <= 1 && stgVersion->item(0, 0) == nullptr) {
        // A key the version block leaves empty would only show its bare name.
        for (const char* key : kVersionKeys) {
            const std::string value = GetVersionInfoValue(key);
            if (!value.empty()) AddRow(QString::fromLatin1(key), QString::fromStdString(value), stgVersion);
        }
        for (const Credit& credit : kCredits) {
            AddRow(QString::fromUtf8(credit.who), QString::fromUtf8(credit.what), stgCredits);
        }
    }
    // The value column shows its longest text whole: the box grows (within the screen)
    // rather than cutting "Windows, widgets and networking" to "Windows, widgets and ...".
    // Only the page shown has its size yet; every page has the same.
    const int pageWidth = pgcAbout->currentWidget()->width();
    // For each grid: needed = name column + widest value + both frames + a scroll bar's width, and
    // the box grows by however much needed exceeds the page's inner room. For example, a 400-pixel
    // page with 9-pixel margins gives room 382, so needed 450 makes the box 68 pixels wider.
    int wanted = width();
    for (QTableWidget* grid : {stgVersion, stgCredits, stgStatistics}) {
        FitColumnsToHeaders(*grid, 0, 1);
        const QMargins margins = grid->parentWidget()->layout()->contentsMargins();
        const int room = pageWidth - margins.left() - margins.right();
        int values = 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            values = std::max(values, grid->sizeHintForIndex(grid->model()->index(row, 1)).width());
        const int needed = grid->columnWidth(0) + values + 2 * grid->frameWidth() +
                           grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        wanted = std::max(wanted, width() + needed - room);
    }
    // Capped at the screen's available width; this step only ever widens the box, never narrows
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    if (wanted > width()) resize(wanted, height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen's available area on every show, after any widening.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

// Below the last row, rowAt gives -1; RowAddress then finds no item, so the cursor returns to an
// arrow. The event is always passed on, never consumed.
bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgVersion->viewport() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const int row = stgVersion->rowAt(static_cast<int>(move->position().y()));
        stgVersion->viewport()->setCursor(RowAddress(row).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pelm
