// Images that pages create from pixels, encoded bytes or a file, and read
// back. Every image is 8-bit RGBA with straight alpha; the desktop decodes
// encoded ones.
#include "page_tables.hpp"

namespace ixel::builtins {
namespace {

// The two limits apply together: 16384 x 1024 is exactly 16777216 pixels and meets both, while
// 16384 x 1025 meets only the limit on a side.
constexpr ImageLimits kLimits{kMaxImageSide, kMaxImagePixels};

// An image whose bytes count against its page's budget for as long as
// anything holds it.
struct ChargedImage final : Image {
    // The base is initialised before the body runs, so `rgba` here is this object's own member,
    // already filled, and not the moved-from parameter's.
    ChargedImage(Image image, const std::shared_ptr<ImageBudget>& budget) : Image(std::move(image)), budget_(budget) {
        budget->bytes += rgba.size();
    }
    // Takes off the size that the constructor added, so `rgba` must not change its size in
    // between. Once the budget is gone, lock() gives null and there is nothing left to correct.
    ~ChargedImage() {
        if (auto budget = budget_.lock()) budget->bytes -= rgba.size();
    }
    // A copy would take its bytes off the budget when destroyed without ever having added them.
    ChargedImage(const ChargedImage&) = delete;
    ChargedImage& operator=(const ChargedImage&) = delete;

private:
    std::weak_ptr<ImageBudget> budget_;  // gone with the page
};

CallReply keep(BuiltinState& state, const Call& call, Image image) {
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    // Checked before the image is charged. With 250 MiB already held, an image of 6 MiB just fits
    // and one of 7 MiB is refused.
    if (page.images->bytes + image.rgba.size() > kMaxImageBytesPerPage) {
        return args::failed(call.args, "the page's images would exceed " +
                                           std::to_string(kMaxImageBytesPerPage >> 20) +
                                           " MiB (an image counts while a handle, menu item or tray icon holds "
                                           "it); release some with resources.close");
    }
    // The charge starts when the ChargedImage is built; if no handle is given out, its destruction
    // takes the charge back. The table stores it as a shared_ptr<Image>, which still destroys it
    // as a ChargedImage, so the destructor above runs either way.
    IXEL_TRY_ASSIGN(const Handle handle,
                    add_handle(state, call, page, std::make_shared<ChargedImage>(std::move(image), page.images)));
    return reply(handle);
}

// Decodes the bytes; null for bytes that are no image. Images larger than
// the limits are refused as soon as their header is read, before the pixels
// are.
Result<std::optional<Image>> decode(BuiltinState& state, const Call& call, std::span<const std::uint8_t> bytes) {
    DecodedImage decoded = state.context.platform.decode_image(bytes, kLimits);
    switch (decoded.outcome) {
    case DecodedImage::Outcome::decoded:
        return std::optional<Image>(std::move(decoded.image));
    case DecodedImage::Outcome::too_large:
        return args::failed(call.args, "the image is larger than " + std::to_string(kMaxImageSide) +
                                           " pixels a side or " + std::to_string(kMaxImagePixels) + " pixels");
    case DecodedImage::Outcome::not_an_image:
        break;
    }
    // An empty optional rather than an error, so that each caller can word this case itself.
    return std::optional<Image>();
}

CallReply new_rgba(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::int64_t width, args::integer(call.args, "width", 1, kMaxImageSide));
    IXEL_TRY_ASSIGN(const std::int64_t height, args::integer(call.args, "height", 1, kMaxImageSide));
    // Each side can be within its limit and the product still too large: 8192 x 4096 is 33554432
    // pixels, twice what is allowed.
    if (!kLimits.hold(width, height)) {
        return args::invalid(call.args, "height",
                             "width x height must be at most " + std::to_string(kMaxImagePixels) + " pixels");
    }
    // The product is computed in 64 bits and, after the check above, is at most 67108864, so it
    // cannot overflow.
    const std::size_t expected = static_cast<std::size_t>(width * height * 4);
    IXEL_TRY_ASSIGN(std::vector<std::uint8_t> rgba, args::bytes(call.args, "rgba", expected));
    // Keeps width, height and pixel data in agreement: an image of 2 x 3 needs 24 bytes, and 23
    // are refused here.
    if (rgba.size() != expected) {
        return args::invalid(call.args, "rgba",
                             "expected width x height x 4 = " + std::to_string(expected) + " bytes, got " +
                                 std::to_string(rgba.size()));
    }
    return keep(state, call, Image{static_cast<int>(width), static_cast<int>(height), std::move(rgba)});
}

CallReply from_bytes(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::uint8_t> encoded, args::bytes(call.args, "bytes", kMaxEncodedImageBytes));
    IXEL_TRY_ASSIGN(auto image, decode(state, call, encoded));
    if (!image) return args::failed(call.args, "the bytes are not an image in a supported format");
    return keep(state, call, std::move(*image));
}

CallReply from_path(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string path, args::text(call.args, "path", false));
    // empty() has to be asked first, since front() on an empty string is undefined.
    if (path.empty() || path.front() != '/') return args::invalid(call.args, "path", "expected an absolute path");
    // One answer for every failure: a page learns nothing about the files it
    // cannot load (one too large included).
    std::optional<Image> image;
    if (auto contents = state.context.platform.read_regular_file(path, kMaxEncodedImageBytes)) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(contents->data());
        // A true `decoded` only means that there was no error; the optional inside may still be
        // empty, and then `image` stays empty for the check below.
        if (auto decoded = decode(state, call, {data, contents->size()})) image = std::move(*decoded);
    }
    if (!image) return args::failed(call.args, "cannot load an image from that path");
    return keep(state, call, std::move(*image));
}

Result<std::shared_ptr<Image>> image_arg(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const Handle handle, args::id(call.args, "image"));
    IXEL_TRY_ASSIGN(PageState& page, page_of(state, call));
    return find_handle<Image>(call.args, page, handle, "an image");
}

json size_of(const Image& image) { return {{"width", image.width}, {"height", image.height}}; }

CallReply rgba(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const auto image, image_arg(state, call));
    json answer = size_of(*image);
    // Base64 lets the pixels travel as a JSON string, a third longer than the data: 3000 bytes
    // become 4000 characters.
    answer["rgba"] = args::base64_encode(image->rgba.data(), image->rgba.size());
    return reply(std::move(answer));
}

CallReply size(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const auto image, image_arg(state, call));
    return reply(size_of(*image));
}

constexpr OperationEntry kOperations[] = {
    {"image.new_rgba", new_rgba},   {"image.from_bytes", from_bytes},
    {"image.from_path", from_path}, {"image.rgba", rgba},
    {"image.size", size},
};

}  // namespace

// The span only points at kOperations, which has static storage and so stays valid for the whole
// run.
OperationTable image_operations() { return kOperations; }

}  // namespace ixel::builtins
