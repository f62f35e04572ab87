/*
 * Holds the English and Dutch short names of the stroke and training parameters and turns them,
 * the Text page captions and the display flags into the strings the row window shows. A language
 * pick falls back to the first language when the index is out of range or its text is null.
 * ApplyCatalogueLanguage writes the chosen names into the shared StrokeParameters and
 * TrainingParameters catalogues, and TextPageLine reads them back from there, so lines follow the
 * language applied last.
 */
#include "windows/row/row_texts.h"

#include <algorithm>
#include <cctype>

#include "core/untCompute.h"

namespace pelm {

namespace {

// Row i renames StrokeParameters[i] in ApplyCatalogueLanguage, so the rows must keep catalogue
// order; a row left out would hold two null texts and pick as an empty name.
constexpr std::array<LangText, StrokeParameterCount> kStrokeNames{{
    {"Stroke", "Haal"},
    {"Power", "Vermogen"},
    {"Avg. power", "Gemiddeld vermogen"},
    {"Stroke rate", "Haaltempo"},
    {"Target", "Doel"},
    {"Time", "Tijd"},
    {"Stroke length", "Haallengte"},
    {"Distance", "Afstand"},
    {"Distance / stroke", "Afstand per haal"},
    {"Est. 500m time", "500 meter tijd"},
    {"Energy / stroke", "Energie per haal"},
    {"Energy total", "Energie totaal"},
    {"Pulse", "Hartslag"},
    {"Work / pulse", "Inspanning"},
    {"Peak force", "Piekkracht"},
    {"Peak force pos.", "Piekkracht positie"},
    {"Rel. peak force pos.", "Relatieve piekkracht positie"},
    {"Drive time", "Haal tijd"},
    {"Recover time", "Recover tijd"},
    {"Stroke time", "Cyclus tijd"},
    {"Drive : Recover", "Haal recover verhouding"},
    {"Speed mps", "Snelheid in meter per seconde"},
    {"K", "Weerstandsfactor"},
    {"Interval number", "Interval nummer"},
    {"Interval countdown", "Interval waarde"},
    {"Interval power", "Interval vermogen"},
    {"Time elapsed", "Tijd verstreken"},
    {"Time remaining", "Tijd te gaan"},
    {"Time projected", "Tijdsduur totaal"},
    {"Distance elapsed", "Afstand afgelegd"},
    {"Distance remaining", "Afstand te gaan"},
    {"Distance projected", "Afstand totaal"},
    {"Strokes elapsed", "Halen gemaakt"},
    {"Strokes remaining", "Halen te gaan"},
    {"Strokes projected", "Halen totaal"},
    {"Speed KmpHr", "Snelheid in kilometer per uur"},
    {"Speed MpHr", "Snelheid in mijl per uur"},
    {"Avg. 500m time", "Gemiddelde 500 meter tijd"},
    {"Avg. speed mps", "Gemiddelde snelheid in meter per seconde"},
    {"Avg. speed KmpHr", "Gemiddelde snelheid in kilometer per uur"},
    {"Avg. speed MpHr", "Gemiddelde snelheid in mijl per uur"},
    {"Avg. stroke rate", "Gemiddeld haaltempo"},
}};

constexpr std::array<LangText, TrainingParameterCount> kTrainingNames{{
    {"Distance", "Afstand"},
    {"Time", "Tijd"},
    {"Energy", "Energie"},
    {"Avg. power", "Gemiddeld vermogen"},
    {"Strokes", "Halen"},
    {"500m time", "500 meter tijd"},
    {"Stroke rate", "Haaltempo"},
}};

// Replaces only the first %d, and a pattern without one comes back unchanged: "x %d (use up and
// down arrows)" with 3 gives "x 3 (use up and down arrows)".
std::string FillNumber(std::string pattern, int value) {
    const std::size_t at = pattern.find("%d");
    if (at != std::string::npos) pattern.replace(at, 2, std::to_string(value));
    return pattern;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Strips spaces only, not tabs; an empty or all-space text gives an empty string, and "  12.5 "
// gives "12.5".
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// An empty span gives an empty string. An index outside the span picks texts[0], and a null chosen
// text falls back to texts[0], then to an empty string; index 5 over two texts gives the first.
std::string PickLanguageText(std::span<const char* const> texts, int index) {
    if (texts.empty()) return {};
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < texts.size();
    const char* text = texts[inside ? static_cast<std::size_t>(index) : 0];
    return text != nullptr ? text : texts[0] != nullptr ? texts[0] : "";
}

std::string PickLanguageText(const LangText& text, int index) {
    const std::array<const char*, kLanguageCount> texts{text.en, text.nl};
    return PickLanguageText(texts, index);
}

std::uint8_t LanguageIndex(long long stored) {
    return stored >= 0 && stored < kLanguageCount ? static_cast<std::uint8_t>(stored) : 0;
}

const std::array<LangText, StrokeParameterCount>& StrokeShortNames() { return kStrokeNames; }
const std::array<LangText, TrainingParameterCount>& TrainingShortNames() { return kTrainingNames; }

// Later reads of ShortName, such as TextPageLine's, get the new names at once.
void ApplyCatalogueLanguage(int language) {
    for (std::size_t i = 0; i < kStrokeNames.size(); ++i)
        StrokeParameters[i].ShortName = PickLanguageText(kStrokeNames[i], language);
    for (std::size_t i = 0; i < kTrainingNames.size(); ++i)
        TrainingParameters[i].ShortName = PickLanguageText(kTrainingNames[i], language);
}

std::string ScaleText(int scale, int language) {
    return FillNumber(PickLanguageText(kTextPageCaptions.Scale, language), scale);
}

std::string UpdateText(int seconds, int language) {
    return FillNumber(PickLanguageText(kTextPageCaptions.Update, language), seconds);
}

std::string FlagsToText(const std::vector<bool>& flags) {
    std::string text;
    text.reserve(flags.size());
    // {true, false, true} gives "101", and TextToFlags of "101" with count 3 gives those flags
    // back.
    for (bool f : flags) text += f ? '1' : '0';
    return text;
}

std::vector<bool> TextToFlags(std::string_view text, std::size_t count) {
    std::vector<bool> flags(count, false);
    // Text "1x1" with count 4 gives {1, 0, 1, 0}: the 'x' and the missing fourth character leave
    // their flags clear.
    for (std::size_t i = 0; i < count && i < text.size(); ++i) flags[i] = text[i] == '1';
    return flags;
}

std::string TextPageLine(int param, const TTraining* training, int lastStroke, bool warmingUp) {
    if (param < 0 || param >= StrokeParameterCount) return {};
    const ParameterType& p = StrokeParameters[static_cast<std::size_t>(param)];
    const std::string name = LowerAscii(p.ShortName);
    // Stroke index 0 counts as no stroke stored yet, and an index past the stored strokes as none
    // too; both show the name alone.
    if (training == nullptr || lastStroke <= 0 || static_cast<std::size_t>(lastStroke) >= training->Strokes.size())
        return name;
    const TVtgIni& ini = training->Ini;
    double value = GetStrokeParamValue(training->Strokes[static_cast<std::size_t>(lastStroke)], param, ini);
    const int target = GetWorkoutTarget(ini);
    if (target > 0 && !warmingUp) {
        if (param == LimitParameter(ini.LimitKind)) {
            // For limit kind 3 the target is divided by 86400 before the subtraction; other kinds
            // subtract it as it is. With a target of 2000 and a value of 1500 the line shows 500;
            // a value of 2100 gives -100, shown as 0.
            const double limit = ini.LimitKind == 3 ? target / 86400.0 : static_cast<double>(target);
            value = limit - value;
        }
        // NaN fails the comparison too: it shows 0.
        if (!(value >= 0)) value = 0;
    }
    // The value is formatted as float and trimmed, so exactly one space separates name and value.
    return name + " " + Trim(FormatParameterValue(p.Format, static_cast<float>(value)));
}

}  // namespace pelm
