#pragma once
// The program's own COM objects over the declared interfaces, and an owner
// of a COM reference. A ComObject answers QueryInterface for IUnknown, its
// interface and the interfaces that interface derives from (`Bases`),
// counts its references and deletes itself at the last Release;
// live_com_objects() counts those alive, so a test can check that every
// reference handed out came back.
#include <atomic>
#include <cstddef>
#include <memory>

#include "webview2/com_interfaces.hpp"

namespace ixel::webview2 {

inline std::atomic<std::size_t> live_objects{0};
inline std::size_t live_com_objects() { return live_objects.load(); }

template <class Interface, class... Bases>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_of<Interface>()) ||
            (IsEqualIID(iid, iid_of<Bases>()) || ...)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() { ++live_objects; }
    virtual ~ComObject() { --live_objects; }

private:
    std::atomic<ULONG> references_{1};  // the creator's
};

struct ComReleaser {
    // Through the object's own type: an object of two interfaces has two
    // IUnknown bases.
    template <class Object>
    void operator()(Object* object) const {
        object->Release();
    }
};
// One COM reference, given back when it goes.
template <class Interface>
using ComRef = std::unique_ptr<Interface, ComReleaser>;

}  // namespace ixel::webview2
