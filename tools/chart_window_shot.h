#pragma once
// The chart windows' screenshot tools: a window opened as the main window opens it, and
// the made-up force curves they draw.
#include <QApplication>
#include <cmath>

#include "core/untCompute.h"
#include "core/untTypes.h"
#include "windows/charts/untChart.h"

namespace pelm::tools {

// The size an analysis window opens with in the main window of a first start (800 x 600).
inline const QSize kFirstMainWindowChild(790, 500);

// The window at the documentation's size (or the given one) with its default settings and
// the program's default colours, its list filled with the first training selected, shown.
inline void ShowAsOpened(TfrmChart& window, QSize size = QSize(900, 640)) {
    window.resize(size);
    window.LoadSettings("", TWindowSizeMode{});
    window.UpdateAppearance(QApplication::font(), clWindowText, clBtnFace, clWindow);
    window.FillTrainings(true);
    window.show();
    QApplication::processEvents();
}

// A rounded curve of `samples` samples: it peaks near `peak` N a little before the middle
// and falls off towards the finish, as a real drive does.
inline void RoundedCurve(TVtgForceCurve& curve, double peak, int samples) {
    for (int k = 0; k < samples && k < CurveSampleCount; ++k) {
        const double x = k / static_cast<double>(samples);
        curve.Samples[k] = static_cast<std::uint16_t>(peak * std::pow(std::sin(3.14159265 * x), 1.4) * (1.0 - 0.25 * x));
    }
}

// Stroke 0 and curve 0: the average of every stroke, as a recorded training keeps it.
inline void StoreAverageStroke(TTraining& training) {
    TVtgStrokeData average{};
    TVtgForceCurve averageCurve{};
    ComputeAverageStroke(training.Strokes, training.Curves, false, average, averageCurve);
    training.Strokes[0] = average;
    training.Curves[0] = averageCurve;
}

}  // namespace pelm::tools
