#pragma once
// The intervals window's chart in 3D: the bar series of a chart model painted as boxes
// with QPainter, with the back wall, the left and bottom walls, the value axis and its
// grid, the category labels under the front edge, the row numbers along the depth, the
// axis titles and the bars' marks. IntervalBarsGeometry says where everything lands.
#include <QFont>
#include <QImage>
#include <QWidget>

#include "core/chartmodel.h"
#include "windows/charts/interval_bars.h"

namespace pelm {

// Paints model into area of painter; returns the geometry it painted by.
IntervalBarsGeometry PaintIntervalBars(QPainter& painter, const QRect& area, const ChartModel& model,
                                       const QFont& font, const QColor& textColor);
// The frame the box is fitted into for an area: the area less the room of the labels
// and titles.
FrameRect IntervalBarsFrame(const QRect& area, const ChartModel& model, const QFont& font);

class IntervalBarsView : public QWidget {
    Q_OBJECT
public:
    explicit IntervalBarsView(QWidget* parent = nullptr);

    void SetModel(const ChartModel& model);
    const ChartModel& Model() const { return model_; }
    void SetTextColor(const QColor& color);
    // Where things land at the view's present size.
    IntervalBarsGeometry Geometry() const;
    // The view painted into an image of its size.
    QImage ToImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartModel model_;
    QColor textColor_ = Qt::black;
};

}  // namespace pelm
