#pragma once
// The chart options dialog: the colour, pen style and pen width a training is drawn with in
// every chart and list. The program keeps one dialog and reuses it, so the chosen colour
// and pen button carry over from one showing to the next. What the dialog decides lives in
// ChartOptionsChoice (no display needed); the dialog is reached through a replaceable seam
// so that tests and callers never block on a modal window.
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/colornames.h"
#include "core/untTypes.h"
#include "ui/untDialog.h"

class QGroupBox;
class QRadioButton;

namespace pelm {

// The colour grid's sixteen colours in its order: four rows of four, left to right.
inline constexpr std::array<TColor, 16> ChartOptionColors = {
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
    clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

// One pen button: its caption and the pen style and width it stores.
struct ChartPenChoice {
    const char* name;
    const char* caption;
    std::uint8_t style;
    std::int32_t width;
};
inline constexpr std::array<ChartPenChoice, 8> ChartPenChoices = {{
    {"rbnDash", "&Dash", 1, 1},
    {"rbnDashDot", "D&ash dot", 3, 1},
    {"rbnDashDotDot", "Das&h dot dot", 4, 1},
    {"rbnDot", "Do&t", 2, 1},
    {"rbnSolid1", "Solid (&1)", 0, 1},
    {"rbnSolid2", "Solid (&2)", 0, 2},
    {"rbnSolid3", "Solid (&3)", 0, 3},
    {"rbnSolid4", "Solid (&4)", 0, 4},
}};

// The dialog's state: the selected grid colour and the checked pen button. Both stay as
// they are when the training's values have no place in the dialog.
struct ChartOptionsChoice {
    int colorIndex = 0;  // the grid starts on its first colour
    int penIndex = 0;    // "Dash" is checked when the dialog is made

    // Takes over the training's colour (compared as RGB, so system colours match the
    // colour they stand for) and its pen where the grid and the buttons have them.
    void Show(const TTraining& training);
    // OK: colour, pen style and pen width from the grid and the checked button.
    void Apply(TTraining& training) const;
};

// The sixteen-colour grid: a click selects a colour.
class ChartColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ChartColorGrid(QWidget* parent = nullptr);
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);
    // The index under a point of the widget (-1 outside the cells).
    int IndexAt(const QPoint& point) const;
    QRect CellRect(int index) const;

signals:
    void ColorChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int selected_ = 0;
};

// A 75-pixel sample line in the pen of one button.
class ChartPenSample : public QWidget {
    Q_OBJECT
public:
    ChartPenSample(std::uint8_t style, int width, QWidget* parent = nullptr);
    void SetPenColor(const QColor& color);
    void SetFillColor(const QColor& color);
    QColor PenColor() const { return pen_; }
    QColor FillColor() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint8_t style_;
    int width_;
    QColor pen_{Qt::black};
    QColor fill_;
};

class TfrmChartOptions : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmChartOptions(QWidget* parent = nullptr);

    // Shows the dialog modally for the training; OK writes its colour, pen style and pen
    // width, Cancel nothing. True on OK.
    bool Execute(TTraining& training);
    // The two halves of Execute: the training into the controls, the controls into it.
    void ShowTraining(const TTraining& training);
    void StoreTraining(TTraining& training) const;
    ChartOptionsChoice Choice() const;

    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    QGroupBox* gbxColor = nullptr;
    ChartColorGrid* clgColor = nullptr;
    QGroupBox* gbxStyle = nullptr;
    std::array<QRadioButton*, 8> rbnPens{};
    std::array<ChartPenSample*, 8> shpPens{};

private:
    void clgColorChange();
};

// The chart options dialog behind a seam: the program's dialog, or a test's answer.
class IChartOptionsDialog {
public:
    virtual ~IChartOptionsDialog() = default;
    // True on OK; only then the training's colour, pen style and width may change.
    virtual bool Execute(QWidget* parent, TTraining& training) = 0;
};

// The program's one TfrmChartOptions, made at the first use and kept for the next.
class QtChartOptionsDialog : public IChartOptionsDialog {
public:
    bool Execute(QWidget* parent, TTraining& training) override;
    TfrmChartOptions& Form();
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

private:
    TfrmChartOptions* form_ = nullptr;  // lives until the program ends; made at first use
    TPendingAppearance appearance_;
};

// The installed dialog (the program's until SetChartOptionsDialog; nullptr restores it).
// Not owned.
IChartOptionsDialog& ChartOptionsDialog();
void SetChartOptionsDialog(IChartOptionsDialog* dialog);

// The chart options of one training, as the main window's registry runs them for its
// chart windows. True on OK.
bool ExecuteChartOptions(TTraining& training, QWidget* parent = nullptr);

// The appearance of the program's chart options dialog, now or when it is made.
void UpdateChartOptionsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

}  // namespace pelm
