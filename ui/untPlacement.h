#pragma once
// Window placement as the settings files keep it (FormPlacement of the core): four -1 for
// a maximised window, four 0 for a minimised one, otherwise left, top, width and height.
// A document window is placed through its MDI sub-window.
#include "core/qdSettings.h"

#include <QRect>
#include <QSize>

class QWidget;

namespace pelm {

// The smallest size a placed window is given, so that a damaged or hostile file cannot
// open one too small to read or to grab.
inline constexpr QSize kMinimumPlacedSize{200, 120};

// `wanted` made at least `minimum` (no larger than `area`) and no larger than `area`,
// then moved inside `area`.
QRect FitBounds(const QRect& wanted, const QRect& area, const QSize& minimum = kMinimumPlacedSize);

// What a window may cover: a document window its document area, a top-level window the
// available part of the screen under `wanted` (the primary screen when none is).
QRect VisibleArea(const QWidget* form, const QRect& wanted);

// A top-level window's bounds when nothing is stored: `fraction` of the screen's
// available area, centred in it.
QRect CentredBounds(const QRect& available, double fraction);

// Four 0 for nullptr.
FormPlacement GetFormPlacement(const QWidget* form);
// Nothing for nullptr; four -1 maximise, four 0 minimise; otherwise the normal state
// with left, top, width and height fitted into the visible area (FitBounds).
void SetFormPlacement(QWidget* form, const FormPlacement& placement);

}  // namespace pelm
