#pragma once
// The row window's layout as plain data: which areas and charts its Action page shows,
// their sizes, the chart choices, the device tuning and the Text page settings. It lives
// in section [Row] of the settings file and in ".vrl" layout files (the same INI syntax).
//
// A layout file may come from anywhere (the command line, the Layout menu, a mail), so
// every value read is checked: an index outside its list, a size or tuning value outside
// its sane range, a flag text of the wrong length or alphabet is refused with a message
// and the value held before stays.
#include <string>
#include <vector>

#include "core/qdSettings.h"
#include "windows/row/row_connect.h"

namespace pelm {

class IniFile;

struct RowLayout {
    // Limits of the values a file may set.
    static constexpr int MinWidthRightValues = 140;
    static constexpr int MinHeightBottomValues = 100;
    static constexpr int MaxAreaSize = 16384;   // pixels; beyond any screen
    static constexpr int MaxPlacement = 100000; // pixels, either sign
    static constexpr int MinInertia = -99999;   // the flywheel keeps a positive inertia
    static constexpr int MaxInertia = 100000000;
    static constexpr int MaxForceTuning = 5000; // N: trigger, tension, threshold

    FormPlacement Placement{-1, -1, -1, -1};
    bool LeftChart = true;
    bool RightChart = true;
    bool RightValues = false;
    int WidthRightValues = 300;
    bool BottomValues = true;
    int HeightBottomValues = 200;
    int LeftIndex = 0;        // -1 empty, 0 force curve
    bool LeftReference = true;
    bool LeftPrevious = true;
    int RightIndex = -2;      // -1 empty, -2 stroke data, -3 video
    int RightX = 0;           // stroke parameters; -1 none for Y and Z
    int RightY = 1;
    int RightZ = 12;
    RowTuning Tuning;
    std::string CheckParams;  // '0'/'1' per visible stroke parameter
    int ScaleParams = 1;      // 1..15
    int UpdateParams = 15;    // 1..30
    int LanguageParams = 0;   // 0 English, 1 Dutch

    bool operator==(const RowLayout&) const = default;

    // What every load starts from, whatever the file: the tuning and Text page values.
    void ResetTransient();
};

// Reads [Row] of ini over layout: keys missing from the file keep the layout's values,
// the two sizes are read only while their area's flag is on. Call ResetTransient first
// (the tuning and Text page values never carry over from an earlier load).
// parameterCount: the number of visible stroke parameters (CheckParams' longest text);
// strokeParams: the size of the stroke catalogue (axis indexes below it).
// Returns one message per value refused.
std::vector<std::string> ReadRowLayout(const IniFile& ini, RowLayout& layout, int parameterCount,
                                       int strokeParams);

// Loads a layout or settings file into ini. A missing file gives an empty ini and no
// message, as the Windows functions read defaults then. A file that exists but cannot
// serve as one (a folder, pipe or device, one too large, an unreadable one, one holding
// bytes no INI text has, as UTF-16 text and binary data do) also leaves ini empty and
// returns why, for the Log page.
std::string LoadLayoutFile(const std::string& path, IniFile& ini);

// Writes [Row]: placement, areas, charts and Text page values in a fixed order; the
// tuning values are never written. Sizes only while their area is shown.
void WriteRowLayout(IniFile& ini, const RowLayout& layout);

}  // namespace pelm
