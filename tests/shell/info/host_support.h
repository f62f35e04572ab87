#pragma once
// Shared by the info-tip library's Windows test host: COM set up per test, fixtures
// copied into folders with awkward names, and small owning pointers.
#include <windows.h>
#include <objbase.h>

#include <string>

namespace pelm::test {

// Releases an interface pointer when it goes.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// A single-threaded apartment for the test's thread, as the shell's threads have.
class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// The tests' data folder (tests/data of the source tree) as a Windows path.
std::wstring TestData(const std::wstring& relative);
// The library under test, beside the test host.
std::wstring LibraryPath();

// A new folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    // Copies a fixture in under name, its last write 2024-03-05 14:30:15 UTC.
    std::wstring copy(const std::wstring& fixture, const std::wstring& name) const;

private:
    std::wstring path_;
};

std::string Utf8(const std::wstring& wide);
std::wstring Wide(const std::string& utf8);
std::wstring HResultText(HRESULT hr);

}  // namespace pelm::test
