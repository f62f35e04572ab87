// Any bytes as a text for the fitness-logbook export: what comes out must stand in an
// attribute value or element text as it is, whatever went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "core/untFitlog.h"
#include "platform/cp1252.h"

namespace {

bool IsEntityAt(std::string_view text, std::size_t pos) {
    for (std::string_view entity : {"&amp;", "&lt;", "&gt;"})
        if (text.substr(pos, entity.size()) == entity) return true;
    return false;
}

void CheckEscaped(std::string_view text) {
    Check(pelm::IsValidUtf8(text));
    Check(text.find("\xEF\xBF\xBE") == std::string_view::npos);
    Check(text.find("\xEF\xBF\xBF") == std::string_view::npos);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        Check(c >= 0x20 || c == '\t');  // no line break, no control XML forbids
        Check(c != '<' && c != '>' && c != '"');
        if (c == '&') Check(IsEntityAt(text, i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckEscaped(pelm::EscapeXmlText(input));
    // The same bytes as a Windows-1252 header text inside a whole workbook.
    pelm::TTraining training;
    pelm::EmptyTraining(training);
    training.Header.Note.setBytes(input);
    const std::string text = pelm::FitlogText(training);
    Check(pelm::IsValidUtf8(text));
    const std::size_t open = text.find("<Notes>") + 7;
    CheckEscaped(std::string_view(text).substr(open, text.find("</Notes>") - open));
    return 0;
}
