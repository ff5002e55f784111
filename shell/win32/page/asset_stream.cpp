#include "page/asset_stream.hpp"

#include <cstring>
#include <span>

#include "ixel/asset_reader.hpp"

// The system's stream interfaces, for the program's own stream object.
namespace ixel::webview2 {
template <>
constexpr GUID iid_of<IStream>() {
    return __uuidof(IStream);
}
template <>
constexpr GUID iid_of<ISequentialStream>() {
    return __uuidof(ISequentialStream);
}
}  // namespace ixel::webview2

namespace ixel::win32 {
namespace {

class AssetStream final : public webview2::ComObject<IStream, ISequentialStream> {
public:
    explicit AssetStream(const AssetEntry& entry) : reader_(entry) {}

    // Fills `buffer` as far as the file goes: a short read means the end,
    // which the reader has checked (the stored stream ends with the file).
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* read) override {
        if (read != nullptr) *read = 0;
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        auto* bytes = static_cast<std::uint8_t*>(buffer);
        ULONG done = 0;
        while (done < wanted) {
            const auto piece = reader_.read(std::span(bytes + done, wanted - done));
            if (!piece) {
                if (read != nullptr) *read = done;
                return STG_E_READFAULT;  // and again on every later read: the reader stays failed
            }
            if (*piece == 0) break;
            done += static_cast<ULONG>(*piece);
        }
        if (read != nullptr) *read = done;
        return done < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        // Only where the stream stands can be asked for.
        const bool stays = (origin == STREAM_SEEK_CUR && move.QuadPart == 0) ||
                           (origin == STREAM_SEEK_SET && static_cast<std::uint64_t>(move.QuadPart) == reader_.produced());
        if (!stays) return STG_E_INVALIDFUNCTION;
        if (position != nullptr) position->QuadPart = reader_.produced();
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
        stat->cbSize.QuadPart = reader_.size();
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    AssetReader reader_;
};

}  // namespace

webview2::ComRef<IStream> asset_stream(const AssetEntry& entry) {
    return webview2::ComRef<IStream>(new AssetStream(entry));
}

}  // namespace ixel::win32
