#pragma once
// The user's number, date and time conventions for texts the core formats inside the
// shell, read from the Windows locale on every call (nothing is kept between calls).
#include <string>

#include "platform/format.h"

namespace pelm::shell {

// A Windows locale pattern ("M/d/yyyy", "h:mm:ss tt") in the core's FormatDateTime
// notation ("m/d/yyyy", "h:nn:ss AMPM"); separator is the locale's date or time
// separator, which becomes "/" or ":" so the settings' separator is shown.
std::string WindowsPatternToFormat(std::wstring_view pattern, std::wstring_view separator, bool time);

// The user's default locale; the US defaults for whatever the locale does not answer.
FormatSettings UserFormatSettings();

}  // namespace pelm::shell
