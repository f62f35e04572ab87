/*
 * Implements the chart options dialog. ChartOptionsChoice turns a training's colour and pen into a
 * grid index and a pen-button index and back again. ChartColorGrid paints the sixteen colours as a
 * 4x4 grid of 30-pixel cells and reports clicks, and ChartPenSample draws each button's line.
 * TfrmChartOptions ties them together: a grid change recolours every sample, ShowTraining loads a
 * training on top of the controls' present state, and Execute writes back only on OK.
 * QtChartOptionsDialog builds the form at first use and centres it over the asking window, and the
 * free functions go through an installable seam that falls back to that single instance.
 */
#include "windows/charts/untChartOptions.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include "core/chartmodel.h"
#include "core/qdUtils.h"
#include "ui/chartrenderer.h"
#include "ui/untColors.h"
#include "ui/untFormMain.h"

namespace pelm {

// ---- The choice -----------------------------------------------------------------------

void ChartOptionsChoice::Show(const TTraining& training) {
    // The colour is compared as RGB; when no grid colour matches, colorIndex keeps the value it
    // came in with.
    const TColor rgb = ColorToRGB(training.Header.Color);
    for (std::size_t i = 0; i < ChartOptionColors.size(); ++i)
        if (ChartOptionColors[i] == rgb) colorIndex = static_cast<int>(i);
    const std::uint8_t style = training.Header.PenStyle;
    const std::int32_t width = training.Header.PenWidth;
    // Example: style 0, width 3 matches only "Solid (&3)" (index 6); style 2 with any width
    // matches "Do&t" (index 3); style 0, width 7 matches nothing, so penIndex stays as it was.
    for (std::size_t i = 0; i < ChartPenChoices.size(); ++i) {
        const ChartPenChoice& pen = ChartPenChoices[i];
        // Only the solid buttons tell widths apart; a dashed pen is one of its own kind.
        if (pen.style == style && (style != 0 || pen.width == width)) penIndex = static_cast<int>(i);
    }
}

void ChartOptionsChoice::Apply(TTraining& training) const {
    // Both indexes index the tables unchecked; they come from Choice, whose grid index is kept in
    // 0..15 by SetSelectedIndex. The grid's own colour is written back, so a system colour that
    // matched by RGB returns as the named colour.
    const ChartPenChoice& pen = ChartPenChoices[static_cast<std::size_t>(penIndex)];
    training.Header.Color = ChartOptionColors[static_cast<std::size_t>(colorIndex)];
    training.Header.PenStyle = pen.style;
    training.Header.PenWidth = pen.width;
}

// ---- The colour grid ------------------------------------------------------------------

namespace {
constexpr int kGridSide = 120;
// Four 30-pixel cells per row fill the 120-pixel square.
constexpr int kCell = kGridSide / 4;
}  // namespace

ChartColorGrid::ChartColorGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(kGridSide, kGridSide);
    setFocusPolicy(Qt::StrongFocus);
}

void ChartColorGrid::SetSelectedIndex(int index) {
    // Out-of-range indexes, including IndexAt's -1 for a click outside the cells, are ignored, and
    // so is the present index, so ColorChanged fires only on a real change.
    if (index < 0 || index >= static_cast<int>(ChartOptionColors.size()) || index == selected_) return;
    selected_ = index;
    update();
    emit ColorChanged(index);
}

// Row-major cells: index 6 is column 2, row 1, giving the rect (60, 30, 30, 30).
QRect ChartColorGrid::CellRect(int index) const { return {(index % 4) * kCell, (index / 4) * kCell, kCell, kCell}; }

int ChartColorGrid::IndexAt(const QPoint& point) const {
    if (point.x() < 0 || point.y() < 0 || point.x() >= 4 * kCell || point.y() >= 4 * kCell) return -1;
    // Example: point (75, 40) gives row 1, column 2, so 1*4 + 2 = 6.
    return point.y() / kCell * 4 + point.x() / kCell;
}

void ChartColorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < static_cast<int>(ChartOptionColors.size()); ++i) {
        const QRect cell = CellRect(i);
        // The fill is inset by one pixel and the frame is drawn inside it, which leaves a gap
        // between neighbouring cells.
        painter.fillRect(cell.adjusted(1, 1, -1, -1), PaintColor(ChartOptionColors[static_cast<std::size_t>(i)]));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    // The selected cell gets a frame in the colour that stands out against it.
    const QRect cell = CellRect(selected_);
    const QColor color = PaintColor(ChartOptionColors[static_cast<std::size_t>(selected_)]);
    // Lightness above 128 gets a black frame, anything darker a white one; yellow gets black, navy
    // gets white.
    painter.setPen(QPen(color.lightness() > 128 ? Qt::black : Qt::white, 2));
    painter.drawRect(cell.adjusted(4, 4, -4, -4));
}

void ChartColorGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    SetSelectedIndex(IndexAt(event->position().toPoint()));
}

// ---- The pen samples ------------------------------------------------------------------

ChartPenSample::ChartPenSample(std::uint8_t style, int width, QWidget* parent)
    : QWidget(parent), style_(style), width_(width) {
    setFixedSize(75, 16);
}

void ChartPenSample::SetPenColor(const QColor& color) {
    pen_ = color;
    update();
}

void ChartPenSample::SetFillColor(const QColor& color) {
    fill_ = color;
    update();
}

void ChartPenSample::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until SetFillColor is called the fill is an invalid QColor, so the background is left
    // unpainted.
    if (fill_.isValid()) painter.fillRect(rect(), fill_);
    painter.setPen(QPen(pen_, width_, QtPenStyle(PenStyleFromByte(style_))));
    painter.drawLine(0, height() / 2, width() - 1, height() / 2);
}

// ---- The dialog -----------------------------------------------------------------------

TfrmChartOptions::TfrmChartOptions(QWidget* parent) : TFormDialog(parent) {
    setWindowTitle(QStringLiteral("Chart options"));
    auto* row = new QHBoxLayout(ClientArea);
    row->setContentsMargins(8, 8, 8, 8);

    gbxColor = new QGroupBox(QStringLiteral("Colou&r"), ClientArea);
    SetHint(gbxColor, "Select curve colour");
    // Sized by hand to match the move(8, 18) below: 8-pixel margins around the grid and 18 at the
    // top for the title.
    gbxColor->setFixedSize(8 + kGridSide + 8, 18 + kGridSide + 8);
    clgColor = new ChartColorGrid(gbxColor);
    clgColor->move(8, 18);
    connect(clgColor, &ChartColorGrid::ColorChanged, this, [this] { clgColorChange(); });
    row->addWidget(gbxColor, 0, Qt::AlignTop);

    gbxStyle = new QGroupBox(QStringLiteral("&Style"), ClientArea);
    SetHint(gbxStyle, "Select curve style");
    auto* pens = new QGridLayout(gbxStyle);
    // One row per table entry, with the button in column 0 and its sample in column 1; rbnPens and
    // shpPens have exactly the table's eight slots.
    for (std::size_t i = 0; i < ChartPenChoices.size(); ++i) {
        const ChartPenChoice& pen = ChartPenChoices[i];
        rbnPens[i] = new QRadioButton(QString::fromLatin1(pen.caption), gbxStyle);
        rbnPens[i]->setObjectName(QString::fromLatin1(pen.name));
        shpPens[i] = new ChartPenSample(pen.style, pen.width, gbxStyle);
        pens->addWidget(rbnPens[i], static_cast<int>(i), 0);
        pens->addWidget(shpPens[i], static_cast<int>(i), 1);
    }
    // Matches ChartOptionsChoice's default penIndex of 0.
    rbnPens[0]->setChecked(true);
    row->addWidget(gbxStyle, 1);
    // Colours the samples for the grid's starting colour, since SetSelectedIndex never emits for
    // the index already selected.
    clgColorChange();
}

void TfrmChartOptions::clgColorChange() {
    const QColor color = PaintColor(ChartOptionColors[static_cast<std::size_t>(clgColor->SelectedIndex())]);
    for (ChartPenSample* sample : shpPens) sample->SetPenColor(color);
}

ChartOptionsChoice TfrmChartOptions::Choice() const {
    ChartOptionsChoice choice;
    choice.colorIndex = clgColor->SelectedIndex();
    for (std::size_t i = 0; i < rbnPens.size(); ++i)
        if (rbnPens[i]->isChecked()) choice.penIndex = static_cast<int>(i);
    return choice;
}

void TfrmChartOptions::ShowTraining(const TTraining& training) {
    setWindowTitle(QStringLiteral("Chart options for \"%1\"").arg(QString::fromStdString(training.Header.Title.str())));
    // Starting from the present controls lets an unmatched colour or pen keep the previous
    // showing's selection.
    ChartOptionsChoice choice = Choice();
    choice.Show(training);
    clgColor->SetSelectedIndex(choice.colorIndex);
    rbnPens[static_cast<std::size_t>(choice.penIndex)]->setChecked(true);
}

void TfrmChartOptions::StoreTraining(TTraining& training) const { Choice().Apply(training); }

bool TfrmChartOptions::Execute(TTraining& training) {
    ShowTraining(training);
    if (exec() != QDialog::Accepted) return false;
    StoreTraining(training);
    return true;
}

void TfrmChartOptions::UpdateAppearance(const QFont& font, TColor fontColor, TColor, TColor listColor) {
    // The form colour passed in is replaced by DesignColor, and the text is then forced to
    // clWindowText; the samples get the same DesignColor fill so they sit on the dialog's own
    // background.
    TFormDialog::UpdateAppearance(font, fontColor, DesignColor, listColor);
    SetWidgetTextColor(this, clWindowText);
    const QColor fill = PaintColor(DesignColor);
    for (ChartPenSample* sample : shpPens) sample->SetFillColor(fill);
    update();
}

// ---- The seam -------------------------------------------------------------------------

TfrmChartOptions& QtChartOptionsDialog::Form() {
    if (form_ == nullptr) {
        // Built lazily; an appearance recorded before this point is applied once the form exists.
        form_ = new TfrmChartOptions;
        appearance_.ApplyTo(*form_);
    }
    return *form_;
}

void QtChartOptionsDialog::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor,
                                            TColor listColor) {
    // form_ is null until Form() first runs; the pending appearance holds the values so Form can
    // apply them.
    appearance_.Update(form_, font, fontColor, formColor, listColor);
}

bool QtChartOptionsDialog::Execute(QWidget* parent, TTraining& training) {
    TfrmChartOptions& form = Form();
    // One dialog for the whole program: it is placed over the asking window, not owned by it.
    if (parent != nullptr) {
        // adjustSize first, so rect() has the final size before centring. A 300x200 form over a
        // window centred at (500, 400) lands at (351, 301).
        form.adjustSize();
        form.move(parent->window()->geometry().center() - form.rect().center());
    }
    return form.Execute(training);
}

namespace {
QtChartOptionsDialog& ProgramChartOptionsDialog() {
    // Function-local static, built on the first call.
    static QtChartOptionsDialog dialog;
    return dialog;
}
IChartOptionsDialog* g_chartOptions = nullptr;
}  // namespace

IChartOptionsDialog& ChartOptionsDialog() {
    // An installed dialog wins; with null installed, the program's own dialog is used.
    return g_chartOptions != nullptr ? *g_chartOptions : ProgramChartOptionsDialog();
}

void SetChartOptionsDialog(IChartOptionsDialog* dialog) { g_chartOptions = dialog; }

bool ExecuteChartOptions(TTraining& training, QWidget* parent) {
    return ChartOptionsDialog().Execute(parent, training);
}

void UpdateChartOptionsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Always the program's dialog, never the installed one, so a replacement never receives
    // appearance changes.
    ProgramChartOptionsDialog().UpdateAppearance(font, fontColor, formColor, listColor);
}

}  // namespace pelm
