#pragma once
// The exports of one training's intervals, stroke data or force curves as an Excel
// 97-2003 workbook (.xls) or a tab-separated text file (.txt), and the full stroke data
// export: every visible stroke parameter beside the force curve of each stroke.
//
// Each creates or replaces its file in one step: on failure the previous file stays as
// it was, nothing half-written is left, the result is false and, when showErrors, the
// system's error is shown through the host. Text files are Windows-1252, lines end with
// CR LF, fields are separated by tabs.
#include <string>

#include "core/untTypes.h"
#include "platform/format.h"

namespace pelm {

// Force-curve samples lie this far apart along the handle path, in cm: 2.2 with the big
// sprocket, else 2.0.
double ExportSampleSpacing(const TTraining& training);

bool ExportIntervalsXls(const std::string& fileName, const TTraining& training, bool showErrors);
bool ExportStrokeDataXls(const std::string& fileName, const TTraining& training, bool showErrors);
bool ExportForceCurvesXls(const std::string& fileName, const TTraining& training, bool showErrors);

bool ExportIntervalsText(const std::string& fileName, const TTraining& training, bool showErrors);
// Decimal numbers use the settings' decimal separator (the program's when not given).
bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors);
bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors,
                          const FormatSettings& settings);
bool ExportForceCurvesText(const std::string& fileName, const TTraining& training, bool showErrors);

// The stroke parameters in the order of the stroke catalogue's order index, each in its
// display format (which follows the program's format settings), then the 80 samples.
// Only strokes whose curve has data get a line.
bool ExportFullStrokeData(const std::string& fileName, const TTraining& training, bool showErrors);

}  // namespace pelm
