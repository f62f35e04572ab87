#include "core/uPelmInfoTip_text.h"

#include <cstdint>
#include <filesystem>

#include "core/qdVersion.h"
#include "core/untFiles.h"
#include "core/untTypes.h"
#include "platform/asciicase.h"

namespace pelm {

namespace {

// A code beyond the end of its table counts as 0: no line, or an empty value with ShowAll.
template <std::size_t N>
std::string_view TableRow(const std::array<std::string_view, N>& table, std::uint8_t code) {
    return code < N ? table[code] : std::string_view();
}
template <std::size_t N>
std::uint8_t TableCode(const std::array<std::string_view, N>& table, std::uint8_t code) {
    return code < table.size() ? code : 0;
}

// Size of a file named in the header: only when that name is the described file itself
// may the disk be asked, else the size stored in the header stands. A crafted header
// must not make the shell's process touch another path or a network share.
std::string SizeText(const std::string& fileName, const std::string& namedFile, std::int32_t storedSize) {
    return FormatFileSizeText(IsSameFileName(fileName, namedFile) ? fileName : std::string(), storedSize);
}

// The training's own size is that of the file the tip describes, wherever the header
// says it was saved: a copied, renamed or moved file keeps its old name inside. Only that
// file is asked, as the file list and the training window do.
std::string OwnSizeText(const std::string& fileName, const TVtgHeader& h) {
    return FormatFileSizeText(h.FileName.empty() ? std::string() : fileName, h.DataSize);
}

class LineBuilder {
public:
    LineBuilder(bool withLabels, bool showAll) : withLabels_(withLabels), showAll_(showAll) {}

    void add(bool condition, std::string_view label, const std::string& value) {
        if (!showAll_ && !condition) return;
        lines_.push_back(withLabels_ ? std::string(label) + ": " + value : value);
    }
    void groupEnd(bool condition) {
        if (!showAll_ && condition) lines_.emplace_back();
    }
    std::vector<std::string> finish() {
        while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
        return std::move(lines_);
    }

private:
    bool withLabels_;
    bool showAll_;
    std::vector<std::string> lines_;
};

}  // namespace

bool IsSameFileName(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    auto normal = [](const std::string& name) {
        std::string text = name;
#if defined(_WIN32)
        for (char& c : text) {
            if (c == '/') c = '\\';
        }
        text = UpperCaseAscii(text);
#endif
        const std::u8string u8(text.begin(), text.end());
        return std::filesystem::path(u8).lexically_normal();
    };
    return normal(a) == normal(b);
}

std::optional<std::vector<std::string>> BuildFileInfoLines(const std::string& fileName, bool withLabels,
                                                           bool showAll, const DateTimeText& dateText) {
    TVtgHeader h;
    std::uint32_t version = 0;
    if (!ReadFileHeader(fileName, h, version, false)) return std::nullopt;
    auto date = [&](TDateTime value) { return dateText ? dateText(value) : FormatDateTimeOrDash(value); };

    const std::string trainingFile = h.FileName.str();
    const std::string originalFile = h.OrgFileName.str();
    const bool hasFileName = !h.FileName.empty();
    LineBuilder b(withLabels, showAll);
    b.add(hasFileName, "Training Filename", FileNameOrDash(trainingFile));
    b.add(h.SaveTime > 1.0, "Training Date/Time", date(h.SaveTime));
    b.add(h.DataSize > 0, "Training Size", OwnSizeText(fileName, h));
    b.add(h.FileType != 0, "Training Filetype", FormatFileKind(h.ContentType, h.FileType));
    b.groupEnd(hasFileName);
    b.add(!h.Title.empty(), "Recording Title", h.Title.str());
    b.add(!h.Name.empty(), "Recording Name", h.Name.str());
    b.add(!h.Description.empty(), "Recording Description", h.Description.str());
    b.add(h.Date > 1.0, "Recording Date/Time", date(h.Date));
    b.add(!h.Type.empty(), "Recording Type", h.Type.str());
    b.add(!h.Event.empty(), "Recording Event", h.Event.str());
    b.groupEnd(!h.Title.empty());
    b.add(!h.OrgFileName.empty(), "Original Filename", originalFile);
    b.add(h.OrgDate > 1.0, "Original Date/Time", date(h.OrgDate));
    b.add(h.OrgSize > 0, "Original Size", SizeText(fileName, originalFile, h.OrgSize));
    b.add(h.OrgFileType != 0, "Original Filetype", FormatFileKind(h.OrgContentType, h.OrgFileType));
    b.groupEnd(!h.OrgFileName.empty());
    b.add(TableCode(InterfaceTypeNames, h.InterfaceType) != 0, "Interface type",
          std::string(TableRow(InterfaceTypeNames, h.InterfaceType)));
    b.add(TableCode(ProtocolNames, h.Protocol) != 0, "Interface protocol",
          std::string(TableRow(ProtocolNames, h.Protocol)));
    b.groupEnd(hasFileName);
    b.add(TableCode(ApplicationNames, h.Application) != 0, "Application name",
          std::string(TableRow(ApplicationNames, h.Application)));
    b.add(version != 0, "Application version", VersionIntToStr(version));
    b.groupEnd(hasFileName);
    return b.finish();
}

std::string FileInfoTipText(const std::string& fileName, const DateTimeText& dateText) {
    if (fileName.empty()) return {};
    const std::optional<std::vector<std::string>> lines = BuildFileInfoLines(fileName, true, false, dateText);
    if (!lines) return {};
    std::string text(FileInfoTipHeading);
    text += "\r\r";
    for (const std::string& line : *lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace pelm
