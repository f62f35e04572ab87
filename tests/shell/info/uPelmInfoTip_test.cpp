// The info-tip object as the shell drives it: created through the registry, handed a
// file name, asked for its tip, released. Run under wine with the library registered.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "host_support.h"
#include "shell/info/PelmInfo_TLB.h"

namespace pelm::test {
namespace {

using shell::CLSID_PelmInfoTip;
using shell::IID_IPelmInfoTip;

constexpr const wchar_t* Heading = L"PELM : Remivo - FileInfo\r\r";
// Both date lines of a copied foreign file show this, taken from the fixed write time
// TempFolder::copy sets.
constexpr const wchar_t* CopiedAt = L"3/5/2024 2:30:15 PM";  // the copies' last write, in UTC

// What one shell-style query produced, kept after the tip's memory has been freed.
struct TipResult {
    HRESULT hr = E_FAIL;
    std::wstring text;
    bool allocated = false;  // a block came back, even for an empty text
};

// Create, Load, QueryInterface, GetInfoTip, release: the shell's order.
TipResult TipOf(const std::wstring& fileName, bool load = true) {
    TipResult result;
    Ref<IPersistFile> file;
    // IPersistFile is asked for first, as the shell does; a failure returns with hr set and no
    // text.
    result.hr = CoCreateInstance(CLSID_PelmInfoTip, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.putVoid());
    if (FAILED(result.hr)) return result;
    // With load false the object never gets a file name, for the "never loaded" case.
    if (load) {
        result.hr = file->Load(fileName.c_str(), STGM_READ);
        if (FAILED(result.hr)) return result;
    }
    Ref<IQueryInfo> info;
    // IQueryInfo comes from the same object, so the name given to Load is the one the tip reads.
    result.hr = file->QueryInterface(IID_IQueryInfo, info.putVoid());
    if (FAILED(result.hr)) return result;
    WCHAR* tip = nullptr;
    result.hr = info->GetInfoTip(0, &tip);
    // The text is copied before CoTaskMemFree. A null tip leaves allocated false and text empty,
    // which the empty-tip test tells apart from an empty block.
    if (tip != nullptr) {
        result.allocated = true;
        result.text = tip;
        CoTaskMemFree(tip);
    }
    // info is released before file, the reverse of their declaration.
    return result;
}

// The made-up header of a foreign file copied in at CopiedAt.
std::wstring ForeignTip(const std::wstring& title, const std::wstring& name, const std::wstring& original,
                        const std::wstring& size, const std::wstring& kind) {
    // Original Filename is the path given to Load, and both dates are CopiedAt because the copy's
    // last write supplies them.
    return std::wstring(Heading) +
           L"Recording Title: " + title + L"\r\n"
           L"Recording Name: " + name + L"\r\n"
           L"Recording Date/Time: " + CopiedAt + L"\r\n"
           L"\r\n"
           L"Original Filename: " + original + L"\r\n"
           L"Original Date/Time: " + CopiedAt + L"\r\n"
           L"Original Size: " + size + L" bytes\r\n"
           L"Original Filetype: " + kind + L"\r\n"
           L"\r\n"
           L"Application name: PELM\r\n";
}

class PelmInfoTip : public testing::Test {
protected:
    // apartment_ is built before SetUp runs, so a failed CoInitializeEx stops the test before any
    // COM call.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(apartment_.result()); }
    Apartment apartment_;
};

struct ForeignCase {
    const wchar_t* fixture;
    const wchar_t* title;
    const wchar_t* name;
    const wchar_t* size;
    const wchar_t* kind;
};

TEST_F(PelmInfoTip, ForeignFilesOfEveryFormatShowTheirMadeUpHeaders) {
    // The title is the file name without its extension; the .qlo formats also use it as the
    // recording name, the others give Anyone; size is the fixture's byte count.
    const ForeignCase cases[] = {
        {L"session.ves", L"session", L"Anyone", L"22696", L"Training (VES)"},
        {L"stroke.vtr", L"stroke", L"Anyone", L"218", L"Stroke (VTR)"},
        {L"user.ini", L"user", L"Anyone", L"106", L"User (INI)"},
        {L"user.mki", L"user", L"Anyone", L"76", L"User (MKI)"},
        {L"session.mks", L"session", L"Anyone", L"652", L"Training (MKS)"},
        {L"stroke.mkr", L"stroke", L"Anyone", L"200", L"Stroke (MKR)"},
        {L"strokes.qlo", L"strokes", L"strokes", L"666", L"Stroke Data (QLO)"},
        {L"intervals.qlo", L"intervals", L"intervals", L"154", L"Intervals (QLO)"},
    };
    TempFolder folder(L"pelm-info-foreign");
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(Utf8(c.fixture));
        // The copy is loaded, not the fixture, so its path and its fixed write time are known.
        const std::wstring path = folder.copy(std::wstring(L"legacy\\") + c.fixture, c.fixture);
        const TipResult tip = TipOf(path);
        ASSERT_HRESULT_SUCCEEDED(tip.hr);
        EXPECT_EQ(tip.text, ForeignTip(c.title, c.name, path, c.size, c.kind));
    }
}

TEST_F(PelmInfoTip, TrainingFilesShowTheirOwnHeaders) {
    const std::wstring saved = std::wstring(Heading) +
                               L"Training Filename: Evening row.vtg\r\n"
                               L"Training Date/Time: 3/5/2024 2:30:15 PM\r\n"
                               L"Training Size: 2395 bytes\r\n"  // saved elsewhere: still this file's size
                               L"Training Filetype: Training (VTG)\r\n"
                               L"\r\n"
                               L"Recording Title: Evening row\r\n"
                               L"Recording Name: \u00C5sa Rower\r\n"
                               L"Recording Description: Intervals 4x500\r\n"
                               L"Recording Date/Time: 3/4/2024 9:00:00 AM\r\n"
                               L"Recording Type: Interval\r\n"
                               L"Recording Event: Club race\r\n"
                               L"\r\n"
                               L"Interface type: DV3 Interface\r\n"
                               L"Interface protocol: DV3W\r\n"
                               L"\r\n"
                               L"Application name: PELM\r\n"
                               L"Application version: 1.1.3.1\r\n";
    // 252 and 40 repeated characters check that long fields come through whole.
    const std::wstring old = std::wstring(Heading) +
                             L"Training Filename: " + std::wstring(252, L'x') + L"\r\n"
                             L"Training Date/Time: 7/24/1998 6:00:00 AM\r\n"
                             L"Training Size: 1024 bytes\r\n"
                             L"Training Filetype: Training (VTG)\r\n"
                             L"\r\n"
                             L"Recording Title: Old session\r\n"
                             L"Recording Name: " + std::wstring(40, L'R') + L"\r\n"
                             L"Recording Description: Described\r\n"
                             L"Recording Date/Time: 7/23/1998 12:00:00 PM\r\n"
                             L"Recording Type: Steady\r\n"
                             L"Recording Event: Club race\r\n"
                             L"\r\n"
                             L"Original Filename: D:\\orig.ves\r\n"
                             L"Original Date/Time: 10/28/1995\r\n"
                             L"Original Size: 12345 bytes\r\n"
                             L"Original Filetype: Training (VES)\r\n"
                             L"\r\n"
                             L"\r\n"  // the device group has no line but still ends
                             L"Application version: 0.8.4.0\r\n";
    // The desktop fixture yields only a kind and a count of windows and trainings.
    const std::wstring desktop = std::wstring(Heading) +
                                 L"Training Filetype: Desktop (VED)\r\n"
                                 L"Recording Description: 4 window(s), 2 training(s)\r\n";
    const struct {
        const wchar_t* fixture;
        std::wstring tip;
    } cases[] = {
        {L"vtg\\saved_device.vtg", saved},
        {L"vtg\\old_080400.vtg", old},
        {L"legacy\\listed.ved", desktop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.fixture));
        // These fixtures are read in place, without a copy, so their dates and sizes come from
        // what each file holds.
        const TipResult tip = TipOf(TestData(c.fixture));
        ASSERT_HRESULT_SUCCEEDED(tip.hr);
        EXPECT_EQ(tip.text, c.tip);
    }
}

// Names that no ANSI code page holds, and paths past the old 260-character limit,
// reach the file as they are.
TEST_F(PelmInfoTip, WideAndLongPathsAreReadAsTheyAre) {
    // With the temporary path in front, 15 + 120 + 1 + 120 characters and the file name take the
    // full path past 260.
    const std::wstring longFolder = L"pelm-info-long\\" + std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b');
    // The first name has only Windows-1252 letters; the second mixes in characters that code page
    // lacks.
    const std::wstring folders[] = {L"pelm-info \u00C6r\u00F8", L"pelm-info \u6F22\u5B57 \u0416", longFolder};
    for (const std::wstring& name : folders) {
        SCOPED_TRACE(Utf8(name));
        // Each folder is made and removed within its own iteration.
        TempFolder folder(name);
        const std::wstring path = folder.copy(L"legacy\\session.ves", L"session.ves");
        const TipResult tip = TipOf(path);
        ASSERT_HRESULT_SUCCEEDED(tip.hr);
        // The header keeps the original name in Windows-1252, at most 255 characters.
        std::wstring stored = path.substr(0, 255);
        for (wchar_t& ch : stored) {
            if (ch == L'\u6F22' || ch == L'\u5B57' || ch == L'\u0416') ch = L'?';
        }
        EXPECT_EQ(tip.text, ForeignTip(L"session", L"Anyone", stored, L"22696", L"Training (VES)"));
    }
}

TEST_F(PelmInfoTip, MissingUnreadableOrUnnamedFilesGiveAnEmptyTip) {
    TempFolder folder(L"pelm-info-empty");
    const std::wstring broken = folder.copy(L"legacy\\short.qlo", L"short.qlo");
    // A folder given a data file's extension, loaded as if it were a file.
    const std::wstring directory = folder.path() + L"\\dir.vtg";
    CreateDirectoryW(directory.c_str(), nullptr);
    // "gone" is never created, and "never loaded" skips Load entirely.
    const struct {
        const char* what;
        std::wstring name;
        bool load;
    } cases[] = {
        {"gone", folder.path() + L"\\gone.vtg", true},
        {"no header", broken, true},
        {"not a data file", TestData(L"catalogues.csv"), true},
        {"a folder", directory, true},
        {"never loaded", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TipResult tip = TipOf(c.name, c.load);
        // Each of these failures still answers S_OK with an allocated empty string.
        EXPECT_EQ(tip.hr, S_OK);
        EXPECT_TRUE(tip.allocated) << "an empty text is still a block of the task allocator";
        EXPECT_EQ(tip.text, L"");
    }
}

TEST_F(PelmInfoTip, InfoFlagsAndEverythingButLoadAreNotImplemented) {
    Ref<IPersistFile> file;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_PelmInfoTip, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.putVoid()));
    Ref<IQueryInfo> info;
    ASSERT_HRESULT_SUCCEEDED(file->QueryInterface(IID_IQueryInfo, info.putVoid()));
    // Preset so that the check for 0 shows GetInfoFlags wrote the value while declining.
    DWORD flags = 0xFFFF;
    EXPECT_EQ(info->GetInfoFlags(&flags), E_NOTIMPL);
    EXPECT_EQ(flags, 0u);

    CLSID id{};
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetClassID(&id), E_NOTIMPL);
    EXPECT_EQ(file->IsDirty(), E_NOTIMPL);
    EXPECT_EQ(file->Save(L"x.vtg", TRUE), E_NOTIMPL);
    EXPECT_EQ(file->SaveCompleted(L"x.vtg"), E_NOTIMPL);
    EXPECT_EQ(file->GetCurFile(&current), E_NOTIMPL);
    // Load of a name that does not exist still succeeds, as in the "gone" case of the empty-tip
    // test.
    EXPECT_EQ(file->Load(L"x.vtg", STGM_READ), S_OK);

    Ref<IUnknown> unknown;
    // A declined QueryInterface must also leave the out pointer null, which operator bool checks.
    EXPECT_EQ(file->QueryInterface(IID_IShellExtInit, unknown.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(unknown);
}

TEST_F(PelmInfoTip, DispatchIsAnsweredFromTheTypeLibrary) {
    Ref<IDispatch> dispatch;
    // IID_IPelmInfoTip is asked for directly and held as IDispatch; the TKIND_DISPATCH check below
    // confirms that form.
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_PelmInfoTip, nullptr, CLSCTX_INPROC_SERVER, IID_IPelmInfoTip, dispatch.putVoid()));
    UINT count = 0;
    ASSERT_HRESULT_SUCCEEDED(dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(count, 1u);
    Ref<ITypeInfo> info;
    ASSERT_HRESULT_SUCCEEDED(dispatch->GetTypeInfo(0, 0x409, info.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IPelmInfoTip));
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // The attributes are returned before info.put() below releases the type info they belong to.
    info->ReleaseTypeAttr(attr);
    // Only index 0 exists, as the count of 1 says.
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0x409, info.put()), DISP_E_BADINDEX);

    wchar_t name[] = L"Anything";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    // Name lookup and Invoke are expected to fail with the standard dispatch errors for an unknown
    // name and an unknown member.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), DISP_E_UNKNOWNNAME);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0x409, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

// The shell creates tip objects on several threads; each object reads its own file.
TEST_F(PelmInfoTip, ObjectsOnSeveralThreadsReadTheirOwnFiles) {
    TempFolder folder(L"pelm-info-threads");
    struct Job {
        std::wstring path;
        std::wstring expected;
        int wrong = 0;
    };
    std::vector<Job> jobs = {
        {folder.copy(L"legacy\\session.ves", L"a.ves"), {}},
        {folder.copy(L"legacy\\strokes.qlo", L"b.qlo"), {}},
        {folder.copy(L"legacy\\stroke.mkr", L"c.mkr"), {}},
        {TestData(L"vtg\\saved_device.vtg"), {}},
    };
    // Each expected tip is taken once on this thread before any worker starts, so the workers only
    // compare.
    for (Job& job : jobs) job.expected = TipOf(job.path).text;
    // Captureless, so it converts to the function pointer CreateThread takes; each worker builds
    // its own Apartment because COM is set up per thread.
    auto run = [](void* parameter) -> DWORD {
        auto* job = static_cast<Job*>(parameter);
        Apartment apartment;
        for (int k = 0; k < 25; ++k) {
            // Each worker touches only its own Job, so wrong needs no lock; jobs is not resized
            // after the threads start, so the pointers passed to them stay valid.
            if (TipOf(job->path).text != job->expected) ++job->wrong;
        }
        return 0;
    };
    std::vector<HANDLE> threads;
    for (Job& job : jobs) threads.push_back(CreateThread(nullptr, 0, run, &job, 0, nullptr));
    // TRUE waits for all four threads, so the counters are read only after every worker has
    // finished.
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    for (const Job& job : jobs) {
        // A baseline of more than 30 characters rules out two empty tips matching each other.
        EXPECT_GT(job.expected.size(), 30u);
        EXPECT_EQ(job.wrong, 0) << Utf8(job.path);
    }
}

// Run by itself with a German user locale: the tip's dates are the user's, not the
// program's US defaults (wine's German short date is d.M.yyyy).
TEST_F(PelmInfoTip, LocaleDatesFollowTheUsersLocale) {
    // Stops at once unless the user locale is the German one these expectations are written for.
    ASSERT_EQ(GetUserDefaultLCID(), 0x0407u) << "run with LC_ALL=de_DE.UTF-8";
    TempFolder folder(L"pelm-info-locale");
    const std::wstring path = folder.copy(L"legacy\\stroke.vtr", L"stroke.vtr");
    const TipResult tip = TipOf(path);
    ASSERT_HRESULT_SUCCEEDED(tip.hr);
    // The same fixed write time as CopiedAt, now day first and in 24-hour form.
    EXPECT_NE(tip.text.find(L"Recording Date/Time: 5.3.2024 14:30:15\r\n"), std::wstring::npos) << Utf8(tip.text);
    const TipResult saved = TipOf(TestData(L"vtg\\old_080400.vtg"));
    // The old fixture's 10/28/1995 in the German order, still without a time.
    EXPECT_NE(saved.text.find(L"Original Date/Time: 28.10.1995\r\n"), std::wstring::npos) << Utf8(saved.text);
}

}  // namespace
}  // namespace pelm::test
