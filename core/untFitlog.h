#pragma once
// Fitness-logbook workbooks (.fitlog): one activity per file in the logbook's
// version-2 XML schema, with the summary, one lap per interval, the machine as the
// equipment and one track point per stroke. Written only; the program never reads them.
#include <string>
#include <string_view>

#include "core/untTypes.h"

namespace pelm {

// The default namespace of the workbook: the one the logbook's importer expects for
// its version-2 schema.
inline constexpr std::string_view FitlogNamespace =
    "http://www.zonefivesoftware.com/xmlschemas/FitnessLogbook/v2";
inline constexpr std::string_view XmlSchemaInstanceNamespace =
    "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view XmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

// A UTF-8 text made safe for an attribute value or element text, on one line: a
// double quote becomes a single quote; CR LF, LF CR, then a lone CR or LF each become
// ";"; & < > become their entities. Characters XML 1.0 does not allow (controls other
// than tab, U+FFFE, U+FFFF) are dropped, and a byte that starts no valid UTF-8
// sequence becomes "?", so that any input gives well-formed text.
std::string EscapeXmlText(std::string_view text);

// The whole workbook as UTF-8, lines ending in CR LF.
std::string FitlogText(const TTraining& training);

// Creates or replaces the file, all or nothing: on failure the previous file stays, no
// partial file is left, false is returned and, when showErrors, the error is shown.
bool ExportFitlog(const std::string& fileName, const TTraining& training, bool showErrors = true);

}  // namespace pelm
