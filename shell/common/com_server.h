#pragma once
// Hand-written COM plumbing for the in-process servers (no ATL in mingw-w64): the
// server's reference count behind DllCanUnloadNow, an object's own reference count and
// a class factory that makes a new object for every request.
#include <windows.h>
#include <unknwn.h>

#include <new>

namespace pelm::shell {

// Live objects, factory references and LockServer(TRUE) calls of this library. The shell
// may call from several apartment threads at once, so the count is interlocked.
void ServerAddRef() noexcept;
void ServerRelease() noexcept;
LONG ServerReferences() noexcept;
// The count itself, for a property sheet page's pcRefParent: comctl32 increments and
// decrements it with interlocked operations while the page lives, which keeps the library
// loaded as long as the page exists.
UINT* ServerReferenceCounter() noexcept;
// DllCanUnloadNow: S_OK when nothing of the server is alive, else S_FALSE.
HRESULT CanUnloadNow() noexcept;

// A member that holds one server reference for the lifetime of its object.
class ServerReference {
public:
    ServerReference() noexcept { ServerAddRef(); }
    ~ServerReference() { ServerRelease(); }
    ServerReference(const ServerReference&) = delete;
    ServerReference& operator=(const ServerReference&) = delete;
};

// An object's reference count; a new object starts with the one reference its creator holds.
class RefCount {
public:
    ULONG addRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
    // The count left; the caller deletes the object at 0.
    ULONG release() noexcept { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

private:
    LONG count_ = 1;
};

// A multi-instance class factory for T, which has a default constructor that cannot fail
// but for memory, starts with one reference and answers QueryInterface. The factory is a
// static object of the library: its references count as server references, so the
// library stays loaded while the shell holds the factory.
template <class T>
class ClassFactory final : public IClassFactory {
public:
    constexpr ClassFactory() = default;
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        ServerAddRef();
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        ServerRelease();
        return 1;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T();
        if (object == nullptr) return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();  // the caller's reference, or none: then the object is gone
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) {
            ServerAddRef();
        } else {
            ServerRelease();
        }
        return S_OK;
    }
};

// DllGetClassObject for a library with one class.
template <class T>
HRESULT GetClassObject(ClassFactory<T>& factory, REFCLSID served, REFCLSID rclsid, REFIID riid,
                       void** ppv) noexcept {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, served)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

}  // namespace pelm::shell
