#include "core/untTypes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <utility>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/unsaved_rowing.h"
#include "core/untCompute.h"
#include "core/untHost.h"
#include "core/untVtg.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

namespace {

// Unsigned 16 bits: the counter wraps at 65536, where the colour jumps back to Red.
std::atomic<std::uint16_t> g_colorCounter{0};

std::mutex g_templateMutex;
std::function<TrainingTemplateLocation()> g_templateProvider;

void SetMagicAndVersion(TTraining& training) {
    std::memcpy(training.Magic, VtgMagic, sizeof training.Magic);
    training.Version = GetProgramVersion();
}

// Strokes and curves to one zeroed element 0, no intervals.
void EmptyArrays(TTraining& training) {
    SetStrokeCount(training, 0);
    training.Intervals.clear();
}

// The header now stands for a recording of its own made here: dated now, no device yet.
void StampNewRecording(TVtgHeader& header) {
    header.Date = Now();
    header.InterfaceType = 0;
    header.Protocol = 0;
    header.Guid = CreateGuidOrDefault();
}

// The regular file in folder whose name equals name, the exact spelling first and then
// ignoring case (the template names come from a system that does not tell case apart).
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder,
                                           const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exact = folder / name;
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (SameTextAscii(it->path().filename().string(), name) &&
            std::filesystem::is_regular_file(it->path(), ec))
            return it->path();
    }
    return {};
}

std::filesystem::path FindTrainingTemplate() {
    std::function<TrainingTemplateLocation()> provider;
    {
        std::lock_guard lock(g_templateMutex);
        provider = g_templateProvider;
    }
    if (!provider) return {};
    const TrainingTemplateLocation location = provider();
    if (location.folder.empty()) return {};
    const std::string extension(FileTypeExtensions[FileTypeVtg]);
    std::filesystem::path folder(location.folder);
    if (!location.programFileName.empty()) {
        std::filesystem::path own = std::filesystem::path(location.programFileName).filename();
        own.replace_extension(extension);
        std::filesystem::path found = FindFileIgnoringCase(folder, own.string());
        if (!found.empty()) return found;
    }
    return FindFileIgnoringCase(folder, "Default." + extension);
}

// Reads the template into the emptied training; false leaves it in an unknown state.
bool ReadTrainingTemplate(TTraining& training) {
    try {
        const std::filesystem::path path = FindTrainingTemplate();
        if (path.empty()) return false;
        TVtgHeader header{};
        std::uint32_t version = 0;
        if (!ReadVtgHeader(path.string(), header, version, false) || !IsUserContent(header))
            return false;
        if (!ReadVtgFile(path.string(), training, false)) return false;
        ClearLargeCountdowns(training);  // as after every file read
        return true;
    } catch (const std::exception&) {
        return false;  // any problem with the template gives the default record
    }
}

}  // namespace

void EmptyTraining(TTraining& training) {
    training = TTraining{};
    EmptyArrays(training);
}

std::string WeightRangeText(std::string_view field) {
    return std::string(field) + " must be between " + std::to_string(MinRowerWeight) + " and " +
           std::to_string(MaxRowerWeight) + " kg.";
}

std::int32_t TypedRowerWeight(std::string_view text, std::string_view field) {
    const int kg = StrToInt(text);
    if (!IsRowerWeight(kg)) throw WeightRangeError(WeightRangeText(field));
    return kg;
}

void InitTrainingSettings(TVtgIni& settings) {
    settings = TVtgIni{};
    settings.Weight = 80;
    settings.Sprocket = 1;
    settings.LimitKind = 2;
    settings.StartValue = 150;
    settings.RestValue = 10;
    settings.IntervalBy = 3;
    settings.WorkTime = 60;
    settings.RestTime = 30;
}

TColor NextTrainingColor() {
    const std::uint16_t counter = g_colorCounter.fetch_add(1);
    return TrainingColors[counter % TrainingColors.size()];
}

void SetTrainingColorCounter(std::uint16_t value) { g_colorCounter.store(value); }

void InitTrainingHeader(TVtgHeader& header) {
    header = TVtgHeader{};
    header.Title.set("Anyone");
    header.Name.set("Anyone");
    header.Color = NextTrainingColor();
    header.PenStyle = 0;
    header.PenWidth = 2;
    header.Active = 1;
    header.DisplayMode = 0;
    header.Application = ApplicationPelm;
    StampNewRecording(header);
}

void SetTrainingTemplateProvider(std::function<TrainingTemplateLocation()> provider) {
    std::lock_guard lock(g_templateMutex);
    g_templateProvider = std::move(provider);
}

bool InitTraining(TTraining& training) {
    EmptyTraining(training);
    if (ReadTrainingTemplate(training)) {
        TVtgHeader& h = training.Header;
        SetMagicAndVersion(training);
        h.SaveTime = 0;
        h.DataSize = 0;
        h.FileName.set("");
        h.OrgFileName.set("");
        h.Application = ApplicationPelm;
        h.DeviceText.set("");
        StampNewRecording(h);
        return true;
    }
    // A template that failed half-way may have left data behind.
    EmptyTraining(training);
    SetMagicAndVersion(training);
    InitTrainingSettings(training.Ini);
    InitTrainingHeader(training.Header);
    training.Header.FileType = FileTypeVtg;
    training.Header.ContentType = ContentManual;
    training.Header.Date = Now();
    return false;
}

bool IsTrainingEmpty(const TTraining& training) {
    const TVtgWorkout& w = training.Workout;
    return training.Strokes.size() <= 1 && training.Curves.size() <= 1 &&
           training.Intervals.empty() && training.Raw.size() <= 1 && w.Distance == 0 &&
           w.Time == 0 && w.Energy == 0 && w.AveragePower == 0;
}

bool IsUserContent(const TVtgHeader& header) {
    return header.ContentType == ContentUser || header.ContentType == ContentManual ||
           header.OrgContentType == ContentUser;
}

bool IsUserContent(const TTraining& training) { return IsUserContent(training.Header); }

void ResetTraining(TTraining& training) {
    EmptyArrays(training);
    // A new session's raw samples start over: the last session's memory is given back.
    decltype(training.Raw)(1).swap(training.Raw);
    training.Workout = TVtgWorkout{};
    SetMagicAndVersion(training);
    TVtgHeader& h = training.Header;
    h.Modified = 1;
    h.Active = 1;
    h.CurrentStroke = 0;
    h.FileName.set("?");
    h.SaveTime = 0;
    h.DataSize = 0;
    h.FileType = 0;
    h.ContentType = ContentUser;
    StampNewRecording(h);
    training.Live = 0;
}

bool HoldsUnsavedRowing(const TTraining& training) {
    // Live stays set from the connect until the next reset; a save clears Modified, and
    // every stroke stored after it sets it again.
    return training.Live != 0 && training.Header.Modified != 0 && StrokeCount(training) > 0;
}

bool ConfirmDiscarding(const TTraining& training, const std::string& question) {
    return HoldsUnsavedRowing(training) ? Host().confirmDefaultNo(question) : Host().confirm(question);
}

bool ConfirmTrainingReset(TTraining& training, int reason, bool& wasReset, bool rowing) {
    wasReset = false;
    if (IsTrainingEmpty(training)) return true;
    std::string question;
    switch (reason) {
        case 0: question = "Changing this value will reset the training session.\r"; break;
        case 1: question = "Connecting again will reset the current training session.\r"; break;
        case 2: question = "Resetting the current training session will erase all recorded data.\r"; break;
        default: break;
    }
    question += "Do you wish to continue?";
    // Once the row window has gone, the strokes it rowed are still at stake until saved.
    if (!(rowing ? Host().confirmDefaultNo(question) : ConfirmDiscarding(training, question))) return false;
    ResetTraining(training);
    wasReset = true;
    return true;
}

std::int32_t TrainingDataSize(const TTraining& training) {
    const unsigned long long size =
        TrainingRecordSize + 84ull * training.Strokes.size() + 163ull * training.Curves.size() +
        259ull * training.Intervals.size() + 3ull * training.Raw.size();
    constexpr auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(size, limit));
}

}  // namespace pelm
