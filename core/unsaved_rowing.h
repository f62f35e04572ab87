#pragma once
// Strokes rowed and not saved: a question whose Yes would throw them away asks with No
// as its default, so that a hasty Enter keeps what was rowed.
#include <string>

namespace pelm {

struct TTraining;

// The training holds strokes rowed in a live session that no save has written since (a
// training read from a file, or saved after its last stroke, does not).
bool HoldsUnsavedRowing(const TTraining& training);

// A Yes/No question whose Yes discards the training's unsaved state (its close, its
// reset); true for Yes. Enter answers No while the training holds unsaved rowing, Yes
// otherwise.
bool ConfirmDiscarding(const TTraining& training, const std::string& question);

}  // namespace pelm
