#pragma once
// COM on the calling thread as a single-threaded apartment, for as long as
// the object lives. The web engine's objects are made and called on the
// thread that runs the message loop, which must have joined such an
// apartment first; other COM users on that thread (image decoding) join
// the same one again, which only counts up.
#include <objbase.h>

namespace ixel::win32 {

class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // Whether the thread is in a single-threaded apartment now; the failure
    // (the thread already in the multithreaded one) otherwise.
    bool joined() const { return SUCCEEDED(result_); }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace ixel::win32
