#pragma once
// Outside readers of the workbooks we write: xlrd (through tests/tools/xls_check.py) and
// LibreOffice's headless converter. Each helper says when its reader is missing, so the
// test can skip rather than pass.
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace pelm::test {

// One expected cell for xls_check.py.
struct XlsCell {
    int row;
    int column;
    bool isText;
    double number;
    std::string text;
};

inline XlsCell TextCell(int row, int column, std::string text) { return {row, column, true, 0.0, std::move(text)}; }
inline XlsCell NumberCell(int row, int column, double value) { return {row, column, false, value, {}}; }

// A Python with xlrd: the system's first (a user's pyenv may shadow it without xlrd).
inline std::optional<std::string> PythonWithXlrd() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        int status = 0;
        CommandOutput(std::string(python) + " -c 'import xlrd' 2>/dev/null", status);
        if (status == 0) return std::string(python);
    }
    return std::nullopt;
}

// "OK" when xlrd finds exactly these cells in the one sheet of workbook, each in cell
// format cellFormat (counted from 0 among the formats that are not styles), else what differs.
inline std::string XlrdCheck(const std::string& python, const std::string& workbook,
                             const std::vector<XlsCell>& cells, const TempFolder& scratch,
                             int cellFormat = 0) {
    const std::string listPath = scratch.file("expected-cells.txt");
    std::string list;
    char number[64];
    for (const XlsCell& c : cells) {
        list += std::to_string(c.row) + "\t" + std::to_string(c.column) + (c.isText ? "\tT\t" : "\tN\t");
        if (c.isText) {
            list += c.text;
        } else {
            std::snprintf(number, sizeof number, "%.17g", c.number);
            list += number;
        }
        list += "\n";
    }
    PutText(listPath, list);
    int status = 0;
    std::string out = CommandOutput(python + " " PELM_SOURCE_DIR "/tests/tools/xls_check.py '" + workbook +
                                        "' '" + listPath + "' " + std::to_string(cellFormat) + " 2>&1",
                                    status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

inline bool HaveLibreOffice() {
    int status = 0;
    CommandOutput("command -v soffice >/dev/null 2>&1", status);
    return status == 0;
}

// Converts the workbooks to UTF-8 CSV (comma, double quotes) with LibreOffice in one
// run, under a profile of its own; the CSV texts by workbook path ("" when missing).
inline std::map<std::string, std::string> LibreOfficeCsv(const std::vector<std::string>& workbooks,
                                                         const TempFolder& scratch) {
    const std::string outDir = scratch.file("csv");
    const std::string profile = "file://" + scratch.file("lo-profile");
    std::string command = "soffice -env:UserInstallation=" + profile +
                          " --headless --norestore --convert-to "
                          "'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir '" + outDir + "'";
    for (const std::string& w : workbooks) command += " '" + w + "'";
    int status = 0;
    CommandOutput(command + " >/dev/null 2>&1", status);
    std::map<std::string, std::string> result;
    for (const std::string& w : workbooks) {
        const auto csv = std::filesystem::path(outDir) / std::filesystem::path(w).stem().concat(".csv");
        result[w] = FileText(csv);
    }
    return result;
}

}  // namespace pelm::test
