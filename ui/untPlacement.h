#pragma once
// Window placement as the settings files keep it (FormPlacement of the core): four -1 for
// a maximised window, four 0 for a minimised one, otherwise left, top, width and height.
// A document window is placed through its MDI sub-window.
#include "core/qdSettings.h"

class QWidget;

namespace pelm {

// Four 0 for nullptr.
FormPlacement GetFormPlacement(const QWidget* form);
// Nothing for nullptr; four -1 maximise, four 0 minimise; otherwise the normal state
// with left, top, width and height (sizes below 1 are raised to 1).
void SetFormPlacement(QWidget* form, const FormPlacement& placement);

}  // namespace pelm
