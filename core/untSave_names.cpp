// The open dialogs' filter text and the shortening of long paths for menus.
#include "core/qdVersion.h"
#include "core/untSave.h"

namespace pelm {

namespace {

// One entry of the open dialogs' list; fileType is the bit number tested in the kinds mask.
struct OpenKind {
    std::uint8_t fileType;
    std::string_view description;
    std::string_view pattern;
};

// In the order the dialogs list them.
constexpr OpenKind kOpenKinds[] = {
    {1, "QiLo files (*.qlo)", "*.qlo"},          {3, "Desktop files (*.ved)", "*.ved"},
    {4, "Session files (*.ves)", "*.ves"},       {5, "Training files (*.vtg)", "*.vtg"},
    {6, "Stroke files (*.vtr)", "*.vtr"},        {2, "User files (*.ini)", "*.ini"},
    {10, "MkIV Session files (*.mks)", "*.mks"}, {11, "MkIV Stroke files (*.mkr)", "*.mkr"},
    {9, "MkIV User files (*.mki)", "*.mki"},
};

// Clamps at empty rather than underflowing, so trimming separators after an empty list leaves an
// empty text.
void DropTail(std::string& text, std::size_t n) { text.resize(text.size() >= n ? text.size() - n : 0); }

}  // namespace

// filterIndex counts the entries appended, so it ends on the combined entry or else the last type;
// "All files" is never counted. Example: kinds 0x24 with patterns and nothing added gives
// "Training files (*.vtg)|*.vtg|User files (*.ini)|*.ini" and index 2, Training first by table
// order.
OpenFilterText BuildOpenFilter(std::uint16_t kinds, bool addCombined, bool addAll, bool withPatterns) {
    OpenFilterText result;
    std::string display;   // "*.qlo, *.ved"
    std::string patterns;  // "*.qlo;*.ved"
    for (const OpenKind& kind : kOpenKinds) {
        if ((kinds & (1u << kind.fileType)) == 0) continue;
        result.filter.append(kind.description).append("|");
        if (withPatterns) result.filter.append(kind.pattern).append("|");
        ++result.filterIndex;
        display.append(kind.pattern).append(", ");
        patterns.append(kind.pattern).append(";");
    }
    // Strip the ", " and ";" left after the last pattern.
    if (addCombined) {
        DropTail(display, 2);
        DropTail(patterns, 1);
        result.filter += GetProductName() + " compatible files (" + display + ")|";
        if (withPatterns) result.filter += patterns + "|";
        ++result.filterIndex;
    }
    if (addAll) {
        result.filter += "All files (*.*)";
        if (withPatterns) result.filter += "|*.*";
    } else {
        // Without the "All files" entry, drop the trailing "|" so the filter never ends in a
        // separator.
        DropTail(result.filter, 1);
    }
    return result;
}

void ShortenFolderOnce(std::string& folder, char separator) {
    const std::string sep(1, separator);
    if (folder == sep) {
        folder.clear();
        return;
    }
    // The leading separator is set aside and restored, so a rooted folder stays rooted. Example:
    // "/a/b/" gives "/.../b/", then "/.../", then "/", then empty.
    const bool rooted = !folder.empty() && folder.front() == separator;
    std::string rest = rooted ? folder.substr(1) : folder;
    const std::string dots = "..." + sep;
    // An existing "..." prefix is removed first so the next folder is folded into it, not added
    // beside it.
    if (rest.compare(0, dots.size(), dots) == 0) rest.erase(0, dots.size());
    const std::size_t first = rest.find(separator);
    rest = first == std::string::npos ? std::string() : dots + rest.substr(first + 1);
    folder = rooted ? sep + rest : rest;
}

std::string ShortenPathToWidth(std::string_view path, const TextWidthFn& textWidth, int maxWidth,
                               PathStyle style) {
    std::string drive;
    if (style.drives && path.size() >= 2 && path[1] == ':') {
        drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::size_t last = path.rfind(style.separator);
    std::string folder = last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
    const std::string name(last == std::string_view::npos ? path : path.substr(last + 1));
    const std::string sep(1, style.separator);
    const std::string rootDots = sep + "..." + sep;
    // Stops once drive and folder are gone even if the file name alone is still too wide.
    while ((!drive.empty() || !folder.empty()) && textWidth(drive + folder + name) > maxWidth) {
        // At "\...\" the drive and the root go together: "C:\...\" becomes "...\", and the next
        // step removes that too.
        if (folder == rootDots) {
            drive.clear();
            folder = "..." + sep;
        } else if (!folder.empty()) {
            ShortenFolderOnce(folder, style.separator);
        } else {
            drive.clear();
        }
    }
    return drive + folder + name;
}

}  // namespace pelm
