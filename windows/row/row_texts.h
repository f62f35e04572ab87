#pragma once
// The row window's two-language texts (English and Dutch) and what the Text page shows:
// the short names of the stroke and training parameters in both languages, which a
// language choice writes into the program-wide catalogues, the Text page's captions, its
// display flags as a '0'/'1' text and one display line per parameter.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/untCharts.h"
#include "core/untTypes.h"

namespace pelm {

constexpr int kLanguageCount = 2;  // 0 English, 1 Dutch

// One text in both languages.
struct LangText {
    const char* en;
    const char* nl;
};

// texts[index]; an index outside the texts (a hand-edited layout file) gives the first
// language, never an empty or placeholder text.
std::string PickLanguageText(std::span<const char* const> texts, int index);
std::string PickLanguageText(const LangText& text, int index);
// The language a stored value stands for: 0 or 1 as given, anything else 0.
std::uint8_t LanguageIndex(long long stored);

// Short names by catalogue index.
const std::array<LangText, StrokeParameterCount>& StrokeShortNames();
const std::array<LangText, TrainingParameterCount>& TrainingShortNames();
// Renames the short names of every stroke and training parameter in the program-wide
// catalogues; every window shows them from its next refresh. GUI thread only.
void ApplyCatalogueLanguage(int language);

// Captions of the Text page.
struct TextPageCaptions {
    LangText Language{"&Language", "Taa&l"};
    LangText CheckParams{"C&heck parameters to display", "C&heck parameters om te tonen"};
    LangText ScaleParams{"&Scale factor", "&Schaal factor"};
    LangText UpdateParams{"&Update interval", "&Update interval"};
    LangText DisplayParams{"P&arameters", "P&arameters"};
    LangText Scale{"x %d (use up and down arrows)", "x %d (gebruik pijltes omhoog en omlaag)"};
    LangText Update{"%d seconds (use up and down arrows)", "%d seconden (gebruik pijltes omhoog en omlaag)"};
};
inline constexpr TextPageCaptions kTextPageCaptions{};
// Scale and Update with the number filled in.
std::string ScaleText(int scale, int language);
std::string UpdateText(int seconds, int language);

// Display flags as text: character i is '1' for a set flag i, else '0'.
std::string FlagsToText(const std::vector<bool>& flags);
// count flags from the text: character i = '1' sets flag i; missing or other characters
// leave it clear, characters beyond count are ignored.
std::vector<bool> TextToFlags(std::string_view text, std::size_t count);

// The Text page's ranges and defaults.
constexpr int kScaleParamsMin = 1, kScaleParamsMax = 15, kScaleParamsDefault = 1;
constexpr int kUpdateParamsMin = 1, kUpdateParamsMax = 30, kUpdateParamsDefault = 15;

// One line of the Text page for stroke parameter param: its lower-cased short name and,
// once a stroke is stored (lastStroke > 0), the value of that stroke in the parameter's
// display format. With a workout limit, outside warming up, the limit's parameter shows
// what is left and no value shows below 0.
std::string TextPageLine(int param, const TTraining* training, int lastStroke, bool warmingUp);

}  // namespace pelm
