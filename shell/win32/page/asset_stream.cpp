#include "page/asset_stream.hpp"

#include <atomic>
#include <cstring>
#include <utility>

namespace ixel::win32 {
namespace {

class AssetStream final : public IStream {
public:
    AssetStream(AssetPieces pieces, std::uint64_t size) : pieces_(std::move(pieces)), size_(size) {
        ++webview2::live_objects;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
            *out = static_cast<IStream*>(this);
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

    // Fills `buffer` as far as the file goes: a short read means the end.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* read) override {
        if (read != nullptr) *read = 0;
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        if (failed_) return STG_E_READFAULT;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        ULONG done = 0;
        while (done < wanted && position_ < size_) {
            const auto piece = pieces_(std::span(bytes + done, wanted - done));
            if (!piece || *piece == 0) {
                failed_ = true;  // bad bytes, or a file shorter than its size
                if (read != nullptr) *read = done;
                return STG_E_READFAULT;
            }
            done += static_cast<ULONG>(*piece);
            position_ += *piece;
        }
        if (read != nullptr) *read = done;
        return done < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        // Only where the stream stands can be asked for.
        const bool stays = (origin == STREAM_SEEK_CUR && move.QuadPart == 0) ||
                           (origin == STREAM_SEEK_SET && static_cast<std::uint64_t>(move.QuadPart) == position_);
        if (!stays) return STG_E_INVALIDFUNCTION;
        if (position != nullptr) position->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~AssetStream() { --webview2::live_objects; }

    std::atomic<ULONG> references_{1};
    AssetPieces pieces_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

}  // namespace

webview2::ComRef<IStream> asset_stream(AssetPieces pieces, std::uint64_t size) {
    return webview2::ComRef<IStream>(new AssetStream(std::move(pieces), size));
}

}  // namespace ixel::win32
