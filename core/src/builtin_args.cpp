/*
 * Turns the JSON arguments of a built-in operation into plain C++ values, or into an Error that
 * names the key and the operation. A reader first settles whether the key is present, then checks
 * type and range, and refuses a bad value instead of clamping it. The required integer, boolean
 * and text readers call their optional forms and turn an empty result into an error, so the type
 * rules live in one place. The list readers accept either a whole array or nothing: one bad item
 * fails the call. No state is kept between calls. The remaining helpers convert Base64 and work
 * out the theme and package type from strings passed in.
 */
#include "ixel/builtin_args.hpp"

#include <cmath>
#include <limits>

namespace ixel::args {
namespace {

std::string range_text(std::int64_t min, std::int64_t max) {
    return "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

// Checks a string that has already been read, so that single texts and array items share the same
// limits. The key serves only the error message. Length is counted in bytes, so a text with
// multi-byte UTF-8 characters reaches the limit with fewer characters.
Result<void> check_text(const Arguments& args, const std::string& value, const char* key, bool allow_nul) {
    if (value.size() > kMaxTextBytes) {
        return invalid(args, key, "expected a string of at most " + std::to_string(kMaxTextBytes) + " bytes");
    }
    // std::string keeps embedded NULs, but a C interface would stop at the first one and see a
    // shorter text. Callers that can take such bytes pass allow_nul.
    if (!allow_nul && value.find('\0') != std::string::npos) return invalid(args, key, "the string contains a NUL byte");
    return {};
}

// Accepts a handle in whichever of the three number forms the JSON library holds it: unsigned,
// signed or floating point. Thus 7 and 7.0 both give 7, while 0, -1 and 7.5 give nullopt.
std::optional<std::uint64_t> as_id(const json& value) {
    if (!value.is_number()) return std::nullopt;
    // This test has to come before is_number_integer, which is also true for unsigned values.
    // Otherwise a large unsigned number would be read through a signed type.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v >= 1 && v <= kMaxId) return v;
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= 1 && static_cast<std::uint64_t>(v) <= kMaxId) return static_cast<std::uint64_t>(v);
        return std::nullopt;
    }
    const double v = value.get<double>();
    // All of these tests must pass before the cast below, because converting a double that is not
    // finite or does not fit the integer type is undefined behaviour.
    if (!std::isfinite(v) || v != std::floor(v) || v < 1 || v > static_cast<double>(kMaxId)) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte characters pass
// through untouched.
std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The position of a character in the alphabet is its 6-bit value: 'A' gives 0, 'a' gives 26 and
// '/' gives 63. '=' is not in the alphabet and gives -1, so the decoder has to handle padding
// before it calls this.
int base64_value(char c) {
    const auto at = kBase64.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The integer in `value`, when it is one from `min` to `max`.
std::optional<std::int64_t> as_integer(const json& value, std::int64_t min, std::int64_t max) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        // Without this test the cast would turn 2^63 into the most negative signed value, which a
        // low enough min would let through.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        const auto i = static_cast<std::int64_t>(v);
        if (i < min || i > max) return std::nullopt;
        return i;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max) return std::nullopt;
        return i;
    }
    if (!value.is_number()) return std::nullopt;
    // Only floating-point numbers get here. Integers were handled above without a detour through
    // double, which cannot hold every integer beyond 2^53. A whole number such as 3.0 is accepted
    // as 3, but 3.5 is refused and not rounded; rounded() is the reader for fractions.
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(min) ||
        number > static_cast<double>(max)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

}  // namespace

Error invalid(const Arguments& args, std::string_view key, std::string_view expected) {
    return fail("invalid argument '", key, "' for ", args.operation, ": ", expected);
}

Error failed(const Arguments& args, std::string_view message) { return fail(args.operation, ": ", message); }

// Tells whether the key is there at all, even with a null value. Readers call this or given()
// before they index args.values, because indexing a const JSON object with an absent key is
// undefined.
bool has(const Arguments& args, const char* key) { return args.values.is_object() && args.values.contains(key); }

// Treats an explicit null like an absent key. The choice between has() and given() decides whether
// a reader lets a page pass null.
bool given(const Arguments& args, const char* key) { return has(args, key) && !args.values[key].is_null(); }

// Falls back to the caller's own label when none is given or it is null, so an operation without a
// label acts on the window that called it.
Result<std::string> label(const Arguments& args, std::string_view caller) {
    if (!given(args, "label")) return std::string(caller);
    if (!args.values["label"].is_string()) return invalid(args, "label", "expected a window label (a string)");
    return args.values["label"].get<std::string>();
}

Result<std::int64_t> integer(const Arguments& args, const char* key, std::int64_t min, std::int64_t max) {
    IXEL_TRY_ASSIGN(const auto value, optional_integer(args, key, min, max));
    if (!value) return invalid(args, key, range_text(min, max));
    return *value;
}

// An absent or null key gives an empty optional, which is a success. A value of the wrong type or
// outside min..max is still an error, so a mistake is not taken for an omission.
Result<std::optional<std::int64_t>> optional_integer(const Arguments& args, const char* key, std::int64_t min,
                                                     std::int64_t max) {
    if (!given(args, key)) return std::optional<std::int64_t>{};
    const auto value = as_integer(args.values[key], min, max);
    if (!value) return invalid(args, key, range_text(min, max));
    return value;
}

// Rounds first and checks the range afterwards, halves going away from zero. With a max of 100,
// 100.4 becomes 100 and passes, while 100.5 becomes 101 and fails. Unlike the optional readers,
// this one refuses null.
Result<std::int64_t> rounded(const Arguments& args, const char* key, std::int64_t min, std::int64_t max) {
    const std::string expected = "expected a number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!has(args, key) || !args.values[key].is_number()) return invalid(args, key, expected);
    const double value = std::round(args.values[key].get<double>());
    if (!std::isfinite(value) || value < static_cast<double>(min) || value > static_cast<double>(max)) {
        return invalid(args, key, expected);
    }
    return static_cast<std::int64_t>(value);
}

Result<bool> boolean(const Arguments& args, const char* key) {
    IXEL_TRY_ASSIGN(const auto value, optional_boolean(args, key));
    if (!value) return invalid(args, key, "expected a boolean");
    return *value;
}

Result<std::optional<bool>> optional_boolean(const Arguments& args, const char* key) {
    if (!given(args, key)) return std::optional<bool>{};
    if (!args.values[key].is_boolean()) return invalid(args, key, "expected a boolean");
    return std::optional<bool>(args.values[key].get<bool>());
}

Result<std::string> text(const Arguments& args, const char* key, bool allow_nul) {
    IXEL_TRY_ASSIGN(auto value, optional_text(args, key, allow_nul));
    if (!value) return invalid(args, key, "expected a string");
    return std::move(*value);
}

namespace {

// The text at `key` when `present` says it was given, else nullopt.
Result<std::optional<std::string>> text_if(const Arguments& args, const char* key, bool allow_nul, bool present,
                                           const char* expected) {
    if (!present) return std::optional<std::string>{};
    if (!args.values[key].is_string()) return invalid(args, key, expected);
    std::string value = args.values[key].get<std::string>();
    IXEL_TRY(check_text(args, value, key, allow_nul));
    return std::optional<std::string>(std::move(value));
}

}  // namespace

// Uses has(), so the key may be left out but an explicit null is an error. text_or_null() is the
// variant that accepts null.
Result<std::optional<std::string>> optional_text(const Arguments& args, const char* key, bool allow_nul) {
    return text_if(args, key, allow_nul, has(args, key), "expected a string");
}

Result<std::optional<std::string>> text_or_null(const Arguments& args, const char* key, bool allow_nul) {
    return text_if(args, key, allow_nul, given(args, key), "expected a string or null");
}

Result<std::vector<std::string>> texts(const Arguments& args, const char* key, std::size_t max_count) {
    const std::string expected = "expected an array of at most " + std::to_string(max_count) + " strings";
    // The count is checked before anything is copied, so an oversized array costs no allocation.
    // An empty array passes and gives an empty list.
    if (!has(args, key) || !args.values[key].is_array() || args.values[key].size() > max_count) {
        return invalid(args, key, expected);
    }
    std::vector<std::string> result;
    for (const json& item : args.values[key]) {
        if (!item.is_string()) return invalid(args, key, expected);
        result.push_back(item.get<std::string>());
        // NUL bytes are allowed in list items, but the byte limit applies to each item on its own
        // and not to their total.
        IXEL_TRY(check_text(args, result.back(), key, true));
    }
    return result;
}

// A lone string becomes a list of one. Anything else, a missing key included, goes to texts(),
// which reports the error.
Result<std::vector<std::string>> one_or_more_texts(const Arguments& args, const char* key, std::size_t max_count) {
    if (has(args, key) && args.values[key].is_string()) {
        IXEL_TRY_ASSIGN(std::string one, text(args, key));
        return std::vector<std::string>{std::move(one)};
    }
    return texts(args, key, max_count);
}

Result<std::uint64_t> id(const Arguments& args, const char* key) {
    auto value = has(args, key) ? as_id(args.values[key]) : std::nullopt;
    // The upper bound is spelled out in this text, so it has to be kept in step with kMaxId.
    if (!value) return invalid(args, key, "expected a handle (an integer from 1 to 2^53 - 1)");
    return *value;
}

Result<std::optional<std::uint64_t>> id_or_null(const Arguments& args, const char* key) {
    if (!given(args, key)) return std::optional<std::uint64_t>{};
    IXEL_TRY_ASSIGN(const std::uint64_t value, id(args, key));
    return std::optional<std::uint64_t>(value);
}

// A value that is not an array goes through id(), so a wrong type there gets the single-handle
// message. Duplicates in an array are kept, in the order given.
Result<std::vector<std::uint64_t>> one_or_more_ids(const Arguments& args, const char* key, std::size_t max_count) {
    const std::string expected = "expected a handle or an array of at most " + std::to_string(max_count) + " handles";
    if (!has(args, key)) return invalid(args, key, expected);
    if (!args.values[key].is_array()) {
        IXEL_TRY_ASSIGN(const std::uint64_t one, id(args, key));
        return std::vector<std::uint64_t>{one};
    }
    if (args.values[key].size() > max_count) return invalid(args, key, expected);
    std::vector<std::uint64_t> result;
    for (const json& item : args.values[key]) {
        auto value = as_id(item);
        if (!value) return invalid(args, key, expected);
        result.push_back(*value);
    }
    return result;
}

Result<std::vector<std::uint8_t>> bytes(const Arguments& args, const char* key, std::size_t max_bytes) {
    const std::string expected = "expected bytes (an array of integers 0..255 or a Base64 string) of at most " +
                                 std::to_string(max_bytes) + " bytes";
    if (!has(args, key)) return invalid(args, key, expected);
    const json& value = args.values[key];
    if (value.is_string()) {
        const auto& encoded = value.get_ref<const std::string&>();
        // Refuses an oversized string before decoding it. Padding can make the result up to two
        // bytes shorter than this estimate, hence the + 2. With max_bytes 4, 8 characters estimate
        // 6 and go on, since they may hold just 4 bytes; 12 characters estimate 9 and are refused.
        // The exact size is checked after decoding.
        if (encoded.size() / 4 * 3 > max_bytes + 2) return invalid(args, key, expected);
        auto decoded = base64_decode(encoded);
        if (!decoded || decoded->size() > max_bytes) return invalid(args, key, expected);
        return std::move(*decoded);
    }
    if (!value.is_array() || value.size() > max_bytes) return invalid(args, key, expected);
    std::vector<std::uint8_t> result;
    result.reserve(value.size());
    for (const json& item : value) {
        // Stricter than the integer readers: a floating-point 7.0 is refused here. An unsigned
        // value too large for the signed type reads as negative below and fails the range test.
        if (!item.is_number_integer() && !item.is_number_unsigned()) return invalid(args, key, expected);
        const auto byte = item.get<std::int64_t>();
        if (byte < 0 || byte > 255) return invalid(args, key, expected);
        result.push_back(static_cast<std::uint8_t>(byte));
    }
    return result;
}

// Decodes padded Base64 in groups of four characters. White space, a missing '=' and characters
// outside the alphabet all give nullopt, while an empty text gives an empty vector.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding counts only as the third or fourth character of the last group. Anywhere
            // else '=' falls through to base64_value(), which rejects it.
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            if (padding) return std::nullopt;  // data after padding
            values[j] = base64_value(c);
            if (values[j] < 0) return std::nullopt;
        }
        // Four 6-bit values make 24 bits, or three bytes. "TWFu" is 19, 22, 5, 46 and yields 77,
        // 97, 110. "TQ==" is 19, 16 and two zeros, and only the first byte, 77, is kept.
        const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

// The inverse of base64_decode(). Missing bytes in the last group count as zero and their
// characters become '=', so the single byte 77 gives "TQ==". With size 0 the data pointer is not
// read.
std::string base64_encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        std::uint32_t group = data[i] << 16;
        if (left > 1) group |= data[i + 1] << 8;
        if (left > 2) group |= data[i + 2];
        out += kBase64[(group >> 18) & 63];
        out += kBase64[(group >> 12) & 63];
        out += left > 1 ? kBase64[(group >> 6) & 63] : '=';
        out += left > 2 ? kBase64[group & 63] : '=';
    }
    return out;
}

// The preference flag wins over the name. Otherwise the name has to be "dark" or end in one of the
// suffixes, in any ASCII case: "Adwaita-dark" is dark, "darkness" and an empty name are light.
std::string_view theme_of(bool prefer_dark, std::string_view theme_name) {
    if (prefer_dark) return "dark";
    const std::string name = lower(theme_name);
    for (std::string_view suffix : {"-dark", ":dark", "_dark"}) {
        if (name.ends_with(suffix)) return "dark";
    }
    return name == "dark" ? "dark" : "light";
}

// Finds the marker relative to the program, so it works under any install prefix: "/usr/bin/demo"
// with package "demo" gives "/usr/bin/../share/demo/bundle-type". An executable path without a
// slash gives an empty string, which the caller has to handle.
std::string bundle_marker_path(std::string_view executable, std::string_view package_name) {
    const std::size_t slash = executable.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(executable.substr(0, slash)) + "/../share/" + std::string(package_name) + "/bundle-type";
}

std::string_view bundle_type_of(std::optional<std::string_view> marker) {
    // Drops one final newline, so "deb\n" matches but "deb\n\n" does not. No marker, or any other
    // content, counts as a plain build.
    if (marker && marker->ends_with('\n')) marker->remove_suffix(1);
    return marker == std::string_view("deb") ? "deb" : "plain build";
}

}  // namespace ixel::args
