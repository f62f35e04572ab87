// The formatters, the number parsers and the parameter catalogues' display formats and
// axis settings. Input: a flags byte (separators), a double, a 64-bit integer, two bytes
// of precision and digits, then texts ended by a NUL: a pattern and a text to parse.
// Formatters must give some text or raise their documented error; numbers they write
// must read back; axis settings written must read back the same Single.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/inifile.h"

namespace {

// Reads fixed-size values from the front of the input; zeros once it runs out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T>
    T take() {
        T value{};
        const std::size_t n = std::min(sizeof value, size_);
        if (n > 0) std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    // The text up to the next NUL (consumed).
    std::string_view text() {
        const std::string_view rest(reinterpret_cast<const char*>(data_), size_);
        const std::size_t nul = rest.find('\0');
        const std::string_view part = rest.substr(0, nul);
        const std::size_t used = nul == std::string_view::npos ? size_ : nul + 1;
        data_ += used;
        size_ -= used;
        return part;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

pelm::FormatSettings SettingsFor(std::uint8_t flags) {
    static const char* const decimal[] = {".", ",", "\xD9\xAB", ""};
    static const char* const thousand[] = {",", ".", "\xC2\xA0", ""};
    static const char* const time[] = {":", ".", "h", ""};
    pelm::FormatSettings fs = pelm::FormatSettings::Default();
    fs.DecimalSeparator = decimal[flags & 3];
    fs.ThousandSeparator = thousand[(flags >> 2) & 3];
    fs.TimeSeparator = time[(flags >> 4) & 3];
    if (flags & 0x40) fs.ShortDateFormat = "dddddd yyyy-mm-dd c";
    if (flags & 0x80) fs.LongTimeFormat = "tt hh:nn:ss.zzz ampm";
    return fs;
}

// Format with each kind of argument; a bad pattern raises FormatError and nothing else.
void FuzzFormat(std::string_view pattern, double value, std::int64_t whole, std::string_view text,
                const pelm::FormatSettings& fs) {
    const pelm::FormatArg args[] = {pelm::FormatArg(whole), pelm::FormatArg(value),
                                    pelm::FormatArg(text), pelm::FormatArg(static_cast<int>(whole))};
    for (std::size_t first = 0; first < 4; ++first) {
        try {
            (void)pelm::FormatList(pattern, std::span(args).subspan(first), fs);
        } catch (const pelm::FormatError&) {
        }
    }
    Check(pelm::Format("%d", {whole}, fs) == pelm::IntToStr(whole));
}

void FuzzFloatText(std::string_view pattern, double value, int precision, int digits,
                   const pelm::FormatSettings& fs) {
    (void)pelm::FormatFloat(pattern, value, fs);
    Check(pelm::FormatFloat("", value, fs) == pelm::FloatToStr(value, fs));
    for (auto format : {pelm::FloatFormat::General, pelm::FloatFormat::Exponent,
                        pelm::FloatFormat::Fixed, pelm::FloatFormat::Number}) {
        (void)pelm::FloatToStrF(value, format, precision, digits, fs);
    }
    (void)pelm::FormatDateTime(pattern, value, fs);
    (void)pelm::DateTimeToStr(value, fs);

    // What FloatToStr writes reads back, and a second trip changes nothing.
    if (!std::isfinite(value) || fs.DecimalSeparator.empty()) return;
    const std::string shown = pelm::FloatToStr(value, fs);
    double back = 0;
    // Known limit: near the largest double 15 digits round up past it, a text the
    // parser refuses as out of range (corpus float_text_beyond_max).
    if (!pelm::TryStrToFloat(shown, back, fs)) {
        Check(std::fabs(value) >= 1.797693134862315e308);
        return;
    }
    Check(pelm::FloatToStr(back, fs) == shown);
}

void FuzzParsers(std::string_view text, std::int64_t whole, const pelm::FormatSettings& fs) {
    std::int64_t v64 = 0;
    const bool ok64 = pelm::TryStrToInt64(text, v64);
    int v32 = 0;
    const bool ok32 = pelm::TryStrToInt(text, v32);
    Check(ok32 == (ok64 && v64 >= std::numeric_limits<int>::min() &&
                   v64 <= std::numeric_limits<int>::max()));
    if (ok32) Check(v32 == v64);
    Check(pelm::StrToIntDef(text, 7) == (ok32 ? v32 : 7));
    double d = 0;
    if (pelm::TryStrToFloat(text, d, fs)) Check(!std::isnan(d) && !std::isinf(d));
    try {
        (void)pelm::HexToInt(text);
    } catch (const std::out_of_range&) {
    }
    try {
        (void)pelm::StrToFloatAnySeparator(text);
    } catch (const pelm::ConvertError&) {
    }
    try {
        (void)pelm::StrToIntDigitsOnly(text);
    } catch (const pelm::ConvertError&) {
    } catch (const std::out_of_range&) {
    }

    // Whole numbers written read back.
    Check(pelm::TryStrToInt64(pelm::IntToStr(whole), v64) && v64 == whole);
    if (whole >= 0) {
        const int width = static_cast<int>(static_cast<std::uint64_t>(whole) % 20);
        Check(pelm::TryStrToInt64("$" + pelm::IntToHex(whole, width), v64) && v64 == whole);
        Check(pelm::TryStrToInt64("0x" + pelm::IntToHex(whole, width), v64) && v64 == whole);
        if (whole <= std::numeric_limits<std::int32_t>::max())
            Check(pelm::HexToInt(pelm::IntToHex(whole, width)) == whole);
    }
}

// The catalogues' display formats: any format shows some text; one accepted as valid
// reaches the number formatter as it stands and must not make it fail.
void FuzzParameterFormat(std::string_view format, std::string_view text, float value) {
    (void)pelm::FormatParameterValue(format, value);
    const bool valid = pelm::IsValidParameterFormat(format);
    if (valid && !format.empty() && !pelm::IsTimeFormat(format)) {
        const std::string_view numeric = pelm::IsRatioFormat(format) ? format.substr(1) : format;
        if (!numeric.empty()) {
            try {
                (void)pelm::Format(numeric, {static_cast<double>(value)});
            } catch (const pelm::FormatError&) {
                Check(false);
            }
        }
    }
    const pelm::TDateTime time = pelm::ParseTimeValue(text);
    Check(time >= 0 && time < 1);
    try {
        (void)pelm::ParseParameterValue(format, text);
    } catch (const pelm::ConvertError&) {
    }
    // One built-in format per input: each costs an exact decimal expansion.
    const auto pick = static_cast<std::size_t>(text.size() + format.size());
    (void)pelm::FormatParameterValue(pelm::StrokeParameters[pick % pelm::StrokeParameters.size()].Format, value);
    (void)pelm::FormatParameterValue(pelm::SplitParameters[pick % pelm::SplitParameters.size()].Format, value);
}

// Axis settings: any settings text reads without harm; written entries read back.
void FuzzAxisSettings(std::string_view text, float min, float max, float increment, std::uint8_t mode) {
    pelm::IniFile ini;
    ini.loadFromString("[Axis]\r\nParameter0=" + std::string(text) + "\r\nParameter1=" +
                       std::string(text.substr(text.size() / 2)) + "\r\n");
    std::array<pelm::ParameterType, 3> read{};
    pelm::ReadAxisSettings(ini, "Axis", read);
    for (const pelm::ParameterType& p : read) Check(p.AxisMode <= pelm::AxisModeRange);

    std::array<pelm::ParameterType, 1> written{};
    written[0].AxisMode = mode % 4;
    written[0].Min = min;
    written[0].Max = max;
    written[0].Increment = increment;
    pelm::IniFile out;
    pelm::WriteAxisSettings(out, "Axis", written);
    std::array<pelm::ParameterType, 1> back{};
    back[0].Min = back[0].Max = back[0].Increment = 12.5f;
    pelm::ReadAxisSettings(out, "Axis", back);
    Check(back[0].AxisMode == written[0].AxisMode);
    // A number that is no finite Single keeps the value the entry had.
    const auto same = [](float got, float put) {
        return std::isfinite(put) ? std::memcmp(&got, &put, sizeof got) == 0 : got == 12.5f;
    };
    Check(same(back[0].Min, min));
    Check(same(back[0].Max, max));
    Check(same(back[0].Increment, increment));

    pelm::FormPlacement defaults{1, 2, 3, 4};
    (void)pelm::GetFormPlacement(ini, "Axis", defaults, {"Parameter0", "Parameter1", "x", "y"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool built = [] {
        pelm::BuildStrokeParameters();
        pelm::BuildSplitParameters();
        return true;
    }();
    (void)built;
    Input in(data, size);
    const auto flags = in.take<std::uint8_t>();
    const auto value = in.take<double>();
    const auto whole = in.take<std::int64_t>();
    const int precision = in.take<std::int8_t>();
    const int digits = in.take<std::int8_t>();
    const std::string_view pattern = in.text();
    const std::string_view text = in.text();

    const pelm::FormatSettings fs = SettingsFor(flags);
    pelm::SetCurrentFormatSettings(fs);

    FuzzFormat(pattern, value, whole, text, fs);
    FuzzFloatText(pattern, value, precision, digits, fs);
    FuzzParsers(text, whole, fs);
    float single = 0;
    std::memcpy(&single, &value, sizeof single);
    FuzzParameterFormat(pattern, text, single);
    float extra = 0;
    std::memcpy(&extra, reinterpret_cast<const char*>(&value) + 4, sizeof extra);
    float third = 0;
    std::memcpy(&third, &whole, sizeof third);
    FuzzAxisSettings(text, single, extra, third, static_cast<std::uint8_t>(whole >> 56));
    return 0;
}
