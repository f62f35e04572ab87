// The core's file layer built for Windows, run under wine: every question asked of a file
// before it is opened (is it there, what kind, how big, when written) goes through the
// file-information call with the same name form as the open, the long-path form from 260
// characters on. wine has no 260-character limit, so a stand-in for that call records the
// name it is given and answers as Windows without long-path support does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "core/uPelmInfoTip_text.h"
#include "core/untFiles.h"
#include "info/host_support.h"
#include "platform/binfile_os.h"

namespace {

using pelm::test::Utf8;
using pelm::test::Wide;

std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

std::vector<std::wstring> asked;
bool findNothing = false;

BOOL WINAPI StandInFileInformation(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
    const std::wstring given(name);
    asked.push_back(given);
    if (findNothing || (given.size() >= MAX_PATH && given.rfind(L"\\\\?\\", 0) != 0)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return GetFileAttributesExW(name, level, data);
}

// Copies of a training and a foreign file in a folder of the test's own, each under a
// name of an exact length, and the stand-in in place of the file-information call.
class FileLayerPaths : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::wstring(temp) + L"pelm-file-layer-paths";
        Remove(folder_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        pelm::fileos::GetFileInformation = &StandInFileInformation;
        asked.clear();
        findNothing = false;
    }
    void TearDown() override {
        pelm::fileos::GetFileInformation = &GetFileAttributesExW;
        Remove(folder_);
    }

    // The fixture copied to a name of exactly length characters ending in its extension.
    std::wstring Place(const std::wstring& fixture, std::size_t length) {
        std::wstring source = L"Z:" + Wide(PELM_TEST_DATA) + L"\\" + fixture;
        for (wchar_t& c : source) {
            if (c == L'/') c = L'\\';
        }
        const std::wstring ext = fixture.substr(fixture.find_last_of(L'.'));
        std::wstring folder = folder_;
        while (folder.size() + 1 + 100 + ext.size() < length) {
            folder += L"\\" + std::wstring(60, L'f');
            CreateDirectoryW(LongForm(folder).c_str(), nullptr);
        }
        const std::size_t stem = length - folder.size() - 1 - ext.size();
        const std::wstring path = folder + L"\\" + std::wstring(stem, L'n') + ext;
        EXPECT_EQ(path.size(), length);
        EXPECT_TRUE(CopyFileW(source.c_str(), LongForm(path).c_str(), FALSE)) << Utf8(path);
        return path;
    }

    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(LongForm(folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    Remove(folder + L"\\" + name);
                } else {
                    DeleteFileW(LongForm(folder + L"\\" + name).c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(LongForm(folder).c_str());
    }

    std::wstring folder_;
};

TEST_F(FileLayerPaths, EveryCallOnAFileGetsTheFormOfTheOpen) {
    struct Case {
        const wchar_t* fixture;
        std::size_t length;
        bool longForm;
    };
    const Case cases[] = {
        {L"vtg\\zero_counts.vtg", MAX_PATH - 1, false},
        {L"vtg\\zero_counts.vtg", MAX_PATH, true},
        {L"legacy\\strokes.qlo", MAX_PATH - 1, false},
        {L"legacy\\strokes.qlo", MAX_PATH, true},
        {L"legacy\\strokes.qlo", 400, true},
    };
    for (const Case& c : cases) {
        const std::wstring path = Place(c.fixture, c.length);
        const std::string name = Utf8(path);
        SCOPED_TRACE(Utf8(c.fixture) + " at " + std::to_string(c.length) + " characters");
        asked.clear();
        const std::string tip = pelm::FileInfoTipText(name);
        const std::int64_t size = pelm::GetFileSizeByName(name);
        const pelm::FileFacts facts = pelm::GetFileFacts(name);
        EXPECT_NE(tip.find("Recording Title"), std::string::npos) << tip;
        EXPECT_GT(size, 0);
        EXPECT_EQ(facts.size, size);
        EXPECT_GT(facts.lastWrite, 1.0);
        const std::wstring form = c.longForm ? LongForm(path) : path;
        ASSERT_FALSE(asked.empty());
        for (const std::wstring& given : asked) EXPECT_EQ(Utf8(given), Utf8(form));
    }
}

// What the file-information call cannot find is not there for any question: no tip, no
// size, no facts, and the open is never tried on it.
TEST_F(FileLayerPaths, AFileTheCallCannotFindIsNotThere) {
    for (const wchar_t* fixture : {L"vtg\\zero_counts.vtg", L"legacy\\strokes.qlo"}) {
        const std::string name = Utf8(Place(fixture, 120));
        SCOPED_TRACE(Utf8(fixture));
        findNothing = true;
        EXPECT_EQ(pelm::FileInfoTipText(name), "");
        EXPECT_EQ(pelm::GetFileSizeByName(name), -1);
        EXPECT_FALSE(pelm::GetFileFacts(name).exists);
        findNothing = false;
    }
}

}  // namespace
