// Decoding a page's encoded image with the Windows Imaging Component: the
// first frame (of a GIF, say), its size checked against the limits before
// any pixel is decoded, converted to 8-bit BGRA with straight alpha and
// handed on as RGBA.
#include <wincodec.h>

#include <utility>

#include "builtins/builtin_platform.hpp"
#include "system/com_apartment.hpp"
#include "webview2/com_object.hpp"

namespace ixel::win32 {
namespace {

using webview2::ComRef;

// The object a creating call hands out through `out`, held; null on failure.
template <class Interface, class Create>
ComRef<Interface> made(Create&& create) {
    Interface* object = nullptr;
    if (FAILED(create(&object))) object = nullptr;
    return ComRef<Interface>(object);
}

}  // namespace

DecodedImage decode_to_image(std::span<const std::uint8_t> bytes, ImageLimits limits) {
    DecodedImage decoded;  // not an image until shown otherwise
    if (bytes.empty() || bytes.size() > MAXDWORD) return decoded;
    const ComApartment apartment;
    const auto factory = made<IWICImagingFactory>([](IWICImagingFactory** out) {
        return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(out));
    });
    if (!factory) return decoded;
    const auto stream = made<IWICStream>([&](IWICStream** out) { return factory->CreateStream(out); });
    // WIC only reads the memory it is given.
    if (!stream || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                                       static_cast<DWORD>(bytes.size())))) {
        return decoded;
    }
    const auto decoder = made<IWICBitmapDecoder>([&](IWICBitmapDecoder** out) {
        return factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, out);
    });
    if (!decoder) return decoded;
    const auto frame = made<IWICBitmapFrameDecode>([&](IWICBitmapFrameDecode** out) { return decoder->GetFrame(0, out); });
    UINT width = 0;
    UINT height = 0;
    if (!frame || FAILED(frame->GetSize(&width, &height))) return decoded;
    if (!limits.hold(width, height)) {
        decoded.outcome = DecodedImage::Outcome::too_large;
        return decoded;
    }
    const auto converter =
        made<IWICFormatConverter>([&](IWICFormatConverter** out) { return factory->CreateFormatConverter(out); });
    if (!converter || FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                                   WICBitmapPaletteTypeCustom))) {
        return decoded;
    }
    Image image{static_cast<int>(width), static_cast<int>(height), {}};
    const std::size_t stride = std::size_t{width} * 4;
    image.rgba.resize(stride * height);
    if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(image.rgba.size()),
                                     image.rgba.data()))) {
        return decoded;
    }
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    decoded.outcome = DecodedImage::Outcome::decoded;
    decoded.image = std::move(image);
    return decoded;
}

}  // namespace ixel::win32
