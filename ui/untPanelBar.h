#pragma once
// The status bar's row of panels: fixed-width panels side by side, the last one taking
// what is left of the width, some drawn by their owner. Kept as one widget (not a row of
// labels) so that the panel widths, the hover hit test and click/double-click work the
// way the window switcher needs them.
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace pelm {

enum class TPanelBevel { None, Raised, Lowered };

struct TStatusPanel {
    QString text;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
    TPanelBevel bevel = TPanelBevel::Lowered;
    bool ownerDraw = false;  // drawn by the bar's drawPanel callback, text not painted
};

class TPanelBar : public QWidget {
    Q_OBJECT
public:
    explicit TPanelBar(QWidget* parent = nullptr);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    const TStatusPanel& Panel(int index) const;  // index must be valid
    int AddPanel(const TStatusPanel& panel);     // returns its index
    void SetPanelText(int index, const QString& text);  // ignored for a bad index
    void SetPanelWidth(int index, int width);
    void SetPanelOwnerDraw(int index, bool ownerDraw);
    void SetPanel(int index, const TStatusPanel& panel);
    // Removes every panel from index on.
    void DeletePanelsFrom(int index);

    // The rectangle of a panel; the last panel reaches the right edge.
    QRect PanelRect(int index) const;
    // The panel whose span holds x strictly inside (the edges belong to no panel), or -1.
    int PanelAt(int x) const;

    // Space kept free on each side of a panel's own text.
    static constexpr int kTextMargin = 2;
    // The smallest pixel size a centred text is shrunk to before it is cut with "...".
    static constexpr int kMinFitPixelSize = 7;
    // The font a panel's own text is drawn with. Panel widths are fixed (the window
    // switcher computes from them), so a centred text that is wider than its panel, such
    // as the version text in the 75 px panel 0, is drawn with a font made smaller pixel by
    // pixel until it fits; every other text uses the bar's font and is cut with "...".
    QFont PanelTextFont(int index) const;

    // Draws owner-drawn panels; without it they are left empty.
    std::function<void(QPainter& painter, int index, const QRect& rect)> drawPanel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A double click gives one click (its first press) and then one double click.
    void mouseMoved(int x, int y);
    void clicked(int x, int y);
    void doubleClicked(int x, int y);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TStatusPanel> panels_;
    // The second press of a double click is under way: its release is no further click.
    bool doubleClicking_ = false;
};

}  // namespace pelm
