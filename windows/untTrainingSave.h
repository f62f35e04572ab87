#pragma once
// Saving a training from its window. One entry point, so that the full save and export
// dispatch can take its place: today it writes training files (.vtg) only and says so
// plainly for any other format.
#include <string>

#include "core/untTypes.h"

class QWidget;

namespace pelm {

// The empty text when the header's file name is "?"; the header's file name when it is
// not empty; else the original file name.
std::string GetTrainingFileName(const TTraining& training);

// Saves training under fileName, asking for a name through the save dialog (starting in
// lastDir) when it is empty. The header is made to describe the written file and its
// modified byte cleared; on failure the header is left as it was, marked modified, and
// the error has been shown. fileName becomes the written name, or empty on failure or
// Cancel. The file is replaced atomically, so a failed save leaves any old file intact.
bool SaveTrainingToFile(std::string& fileName, const std::string& lastDir, TTraining& training,
                        QWidget* parent = nullptr);

}  // namespace pelm
