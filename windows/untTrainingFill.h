#pragma once
// Filling the training window's tables and the small text rules of the window.
#include <QString>
#include <cstdint>
#include <string>

#include "core/qdUtils.h"
#include "core/untTypes.h"

class QGroupBox;
class QWidget;

namespace pelm {

// Rows 1.. of the interval table (its header row set): at least one row, emptied when
// the training has no intervals.
void FillIntervalGrid(const TTraining& training, TextGrid& grid);
// One row per stroke (element 0, the average, is never shown); one empty row without strokes.
void FillStrokeGrid(const TTraining& training, TextGrid& grid);
// As the stroke table; the sample positions as column headers.
void FillForceCurveGrid(const TTraining& training, TextGrid& grid);

// Removes a trailing " (*)" from the caption and appends one when modified.
void SetModifiedMark(QGroupBox* group, bool modified);
QString ModifiedCaption(const QString& caption, bool modified);

// The recording device as the General page shows it: empty for an empty training.
std::string TrainingDeviceText(const TTraining& training);

// The list index of a stored split choice: beyond the list it shows the fourth entry.
int SplitChoiceIndex(int splitType, int choice);

std::string Trim(const std::string& text);

// Applies a stored width list to columns 1..; items that are no integer are skipped.
void SetGridColumnWidthsSkippingBad(TextGrid& grid, const std::string& widths);

// Name itself when no such file exists; else name{n} with the first free n, counting on
// from a number already in braces. Empty when no free name is found within the bounded
// number of tries.
std::string MakeUniqueFileName(const std::string& name);

// A time of day typed as h[:nn[:ss]] in seconds, rounded; 0 for anything else.
std::int32_t ParseTimeText(const std::string& text);

}  // namespace pelm
