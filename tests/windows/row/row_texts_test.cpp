/*
 * These tests cover the row window's two-language texts. Index 1 picks the Dutch text of a pair,
 * and every other index picks the English. They also check the stored-value-to-language mapping,
 * the renaming of the stroke and training catalogues, the scroll-edit captions, the "0"/"1" flag
 * strings and the lines of the text page.
 */
#include "windows/row/row_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/untCharts.h"
#include "core/untTypes.h"

namespace pelm {
namespace {

TEST(LanguageTexts, PickTheLanguageAndTakeTheFirstForAnyOtherIndex) {
    struct Row {
        int index;
        std::string text;
    };
    const LangText pair{"&Scale factor", "&Schaal factor"};
    const std::vector<Row> rows = {{0, "&Scale factor"}, {1, "&Schaal factor"}, {2, "&Scale factor"},
                                   {255, "&Scale factor"}, {-1, "&Scale factor"}};
    for (const Row& r : rows) EXPECT_EQ(PickLanguageText(pair, r.index), r.text) << r.index;
    struct Stored {
        long long value;
        int language;
    };
    // Only a stored 1 gives language 1. Since 257 gives 0, the value is not reduced to its low
    // byte.
    for (const Stored& s : std::vector<Stored>{{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {256, 0}, {257, 0}})
        EXPECT_EQ(LanguageIndex(s.value), s.language) << s.value;
}

TEST(LanguageTexts, RenameEveryShortNameOfTheCataloguesAndBackAndNeverToAPlaceholder) {
    BuildStrokeParameters();
    BuildTrainingParameters();
    struct Row {
        int language;
        std::array<const char*, 5> stroke;    // parameters 0, 11, 20, 22, 41
        std::array<const char*, 3> training;  // parameters 0, 5, 6
    };
    const std::vector<Row> rows = {
        {1, {"Haal", "Energie totaal", "Haal recover verhouding", "Weerstandsfactor", "Gemiddeld haaltempo"},
         {"Afstand", "500 meter tijd", "Haaltempo"}},
        {0, {"Stroke", "Energy total", "Drive : Recover", "K", "Avg. stroke rate"},
         {"Distance", "500m time", "Stroke rate"}},
        {2, {"Stroke", "Energy total", "Drive : Recover", "K", "Avg. stroke rate"},
         {"Distance", "500m time", "Stroke rate"}},
    };
    const std::array<int, 5> strokeIndex{0, 11, 20, 22, 41};
    const std::array<int, 3> trainingIndex{0, 5, 6};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        // Language 1 then 0 checks that the names go back to English. Language 2, like any other
        // index, also gives English.
        ApplyCatalogueLanguage(r.language);
        for (std::size_t i = 0; i < strokeIndex.size(); ++i)
            EXPECT_EQ(StrokeParameters[static_cast<std::size_t>(strokeIndex[i])].ShortName, r.stroke[i]);
        for (std::size_t i = 0; i < trainingIndex.size(); ++i)
            EXPECT_EQ(TrainingParameters[static_cast<std::size_t>(trainingIndex[i])].ShortName, r.training[i]);
        for (std::size_t i = 0; i < StrokeParameters.size(); ++i) {
            // Every stroke short name must match the pick from StrokeShortNames, and none may be
            // "?" or empty.
            EXPECT_EQ(StrokeParameters[i].ShortName, PickLanguageText(StrokeShortNames()[i], r.language));
            EXPECT_NE(StrokeParameters[i].ShortName, "?");
            EXPECT_FALSE(StrokeParameters[i].ShortName.empty());
        }
    }
    // Every Dutch name differs from its English one except where both languages agree.
    int same = 0;
    for (const LangText& t : StrokeShortNames()) same += std::string(t.en) == t.nl ? 1 : 0;
    EXPECT_EQ(same, 0);
    // Both catalogues are built again so that later tests don't start from the renamed short
    // names.
    BuildStrokeParameters();
    BuildTrainingParameters();
}

TEST(LanguageTexts, ScrollEditTextsInBothLanguages) {
    EXPECT_EQ(ScaleText(15, 0), "x 15 (use up and down arrows)");
    EXPECT_EQ(ScaleText(1, 1), "x 1 (gebruik pijltes omhoog en omlaag)");
    EXPECT_EQ(UpdateText(30, 0), "30 seconds (use up and down arrows)");
    EXPECT_EQ(UpdateText(1, 1), "1 seconden (gebruik pijltes omhoog en omlaag)");
    // A language index out of range gives the English caption.
    EXPECT_EQ(UpdateText(7, 9), "7 seconds (use up and down arrows)");
}

// Each character up to count becomes one flag. Only '1' is true, so 'x' and missing characters are
// false, and characters past count are dropped. The reverse writes '1' or '0' for each flag.
TEST(DisplayFlags, TextRoundTripAndMissingCharactersGiveFalse) {
    struct Row {
        std::string text;
        std::size_t count;
        std::vector<bool> flags;
        std::string back;
    };
    const std::vector<Row> rows = {
        {"", 3, {false, false, false}, "000"},
        {"1", 3, {true, false, false}, "100"},
        {"101", 3, {true, false, true}, "101"},
        {"1x1", 3, {true, false, true}, "101"},
        {"11111", 3, {true, true, true}, "111"},
        {"1", 0, {}, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TextToFlags(r.text, r.count), r.flags) << r.text;
        EXPECT_EQ(FlagsToText(TextToFlags(r.text, r.count)), r.back) << r.text;
    }
}

TEST(TextPageLine, NameAloneWithoutAStrokeThenTheValueOrWhatIsLeftOfTheLimit) {
    BuildStrokeParameters();
    TTraining t;
    InitTraining(t);
    // The record holds three strokes, so lastStroke 3 is beyond it and lastStroke 2 reads
    // Strokes[2].
    t.Strokes.resize(3);
    t.Strokes[2].Power = 250.4f;
    t.Strokes[2].Distance = 500;
    struct Row {
        const char* what;
        int param;
        int lastStroke;
        int limitKind;
        int limitDistance;
        bool warmingUp;
        float power;
        std::string line;
    };
    // With a distance limit, parameter 7 shows what is left: 2000 − 500 = 1500, and 400 − 500 is
    // held at 0. Under a limit a negative value shows as 0, while without one it stays. The value
    // is shown whole, so 250.4 gives 250.
    const std::vector<Row> rows = {
        {"no stroke yet", 1, 0, 0, 0, false, 250.4f, "power"},
        {"stroke beyond the record", 1, 3, 0, 0, false, 250.4f, "power"},
        {"value", 1, 2, 0, 0, false, 250.4f, "power 250"},
        {"no limit: negative stays", 1, 2, 0, 0, false, -5.0f, "power -5"},
        {"limit: rest", 7, 2, 2, 2000, false, 250.4f, "distance 1500"},
        {"limit reached exactly", 7, 2, 2, 500, false, 250.4f, "distance 0"},
        {"limit passed: 0", 7, 2, 2, 400, false, 250.4f, "distance 0"},
        {"limit: other parameter negative gives 0", 1, 2, 2, 2000, false, -5.0f, "power 0"},
        {"warming up: the plain value", 7, 2, 2, 2000, true, 250.4f, "distance 500"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        t.Ini.LimitKind = r.limitKind;
        t.Ini.LimitDistance = r.limitDistance;
        t.Ini.LimitStrokes = 0;
        t.Strokes[2].Power = r.power;
        EXPECT_EQ(TextPageLine(r.param, &t, r.lastStroke, r.warmingUp), r.line);
    }
    // A null training gives the name alone. A parameter index of StrokeParameterCount gives an
    // empty line.
    EXPECT_EQ(TextPageLine(1, nullptr, 2, false), "power");
    EXPECT_EQ(TextPageLine(StrokeParameterCount, &t, 2, false), "");
}

}  // namespace
}  // namespace pelm
