#pragma once
// The race window's two views, drawn from a plain description of the field: the course
// (the whole race distance) and the zoom view (a split and a quarter around the field's
// middle). Both paint boxes call these; tests and the benchmark draw into images.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QStaticText>
#include <string>
#include <vector>

#include "core/untTypes.h"

class QPainter;

namespace pelm {

struct RaceBoatView {
    std::string caption;
    TColor color = 0;
    int distance = 0;   // whole metres, within the race distance
    double split = 0;   // race seconds at the split line just passed; 0 none
};

// The views' texts laid out once and kept between paints: laying text out is most of
// what a frame costs. Bounded: split times come and go.
class RaceTextCache {
public:
    const QStaticText& Text(const QString& text, const QFont& font);

private:
    QFont font_;
    QHash<QString, QStaticText> texts_;
};

struct RaceScene {
    int distance = 0;  // metres of the race
    int split = 0;     // metres between split lines
    std::vector<RaceBoatView> boats;  // the active sessions, lane 1 first
    QFont font;
    QColor text = Qt::black;
    RaceTextCache* texts = nullptr;  // nullptr: laid out for this paint only
};

// The green of the banks.
inline constexpr QRgb kRaceBank = qRgb(0, 128, 0);

// The course view's x of a distance; the start a sixth in, the finish 10 pixels short of
// the right edge.
int CourseX(int distance, int width, int raceDistance);
// The zoom view's metres across: a split and a quarter.
int ZoomWidthMetres(int split);
// The distance in the middle of the zoom view: the mean of the boats that left the start.
int ZoomCentre(const RaceScene& scene);
// The zoom view's x of a distance; far outside the view where it falls outside.
int ZoomX(int distance, int width, int metres, int centre);
// "mm:ss.t" of a split time.
std::string FormatSplitTime(double seconds);
// "Time : h:mm:ss.t" of a race time.
std::string FormatRaceClock(std::int64_t ms);

void PaintRaceCourse(QPainter& painter, const QSize& size, const RaceScene& scene);
void PaintRaceZoom(QPainter& painter, const QSize& size, const RaceScene& scene);

}  // namespace pelm
