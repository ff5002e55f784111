#include "ixel/builtin_args.hpp"

#include <cmath>
#include <limits>

namespace ixel::args {
namespace {

std::string range_text(std::int64_t min, std::int64_t max) {
    return "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

void check_text(const std::string& value, const char* key, bool allow_nul) {
    if (value.size() > kMaxTextBytes) {
        throw BadArgument(key, "expected a string of at most " + std::to_string(kMaxTextBytes) + " bytes");
    }
    if (!allow_nul && value.find('\0') != std::string::npos) throw BadArgument(key, "the string contains a NUL byte");
}

std::optional<std::uint64_t> as_id(const json& value) {
    if (!value.is_number()) return std::nullopt;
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
    if (!std::isfinite(v) || v != std::floor(v) || v < 1 || v > static_cast<double>(kMaxId)) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
    const auto at = kBase64.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

bool has(const json& args, const char* key) { return args.is_object() && args.contains(key); }

std::string label(const json& args, std::string_view caller) {
    if (!has(args, "label") || args["label"].is_null()) return std::string(caller);
    if (!args["label"].is_string()) throw BadArgument("label", "expected a window label (a string)");
    return args["label"].get<std::string>();
}

std::int64_t integer(const json& args, const char* key, std::int64_t min, std::int64_t max) {
    auto value = optional_integer(args, key, min, max);
    if (!value) throw BadArgument(key, range_text(min, max));
    return *value;
}

std::optional<std::int64_t> optional_integer(const json& args, const char* key, std::int64_t min, std::int64_t max) {
    if (!has(args, key) || args[key].is_null()) return std::nullopt;
    const json& value = args[key];
    if (!value.is_number()) throw BadArgument(key, range_text(min, max));
    double number = 0;
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw BadArgument(key, range_text(min, max));
        }
        const auto i = static_cast<std::int64_t>(v);
        if (i < min || i > max) throw BadArgument(key, range_text(min, max));
        return i;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max) throw BadArgument(key, range_text(min, max));
        return i;
    }
    number = value.get<double>();
    if (!std::isfinite(number) || number != std::floor(number) || number < static_cast<double>(min) ||
        number > static_cast<double>(max)) {
        throw BadArgument(key, range_text(min, max));
    }
    return static_cast<std::int64_t>(number);
}

std::int64_t rounded(const json& args, const char* key, std::int64_t min, std::int64_t max) {
    const std::string expected = "expected a number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!has(args, key) || !args[key].is_number()) throw BadArgument(key, expected);
    const double value = std::round(args[key].get<double>());
    if (!std::isfinite(value) || value < static_cast<double>(min) || value > static_cast<double>(max)) {
        throw BadArgument(key, expected);
    }
    return static_cast<std::int64_t>(value);
}

bool boolean(const json& args, const char* key) {
    auto value = optional_boolean(args, key);
    if (!value) throw BadArgument(key, "expected a boolean");
    return *value;
}

std::optional<bool> optional_boolean(const json& args, const char* key) {
    if (!has(args, key) || args[key].is_null()) return std::nullopt;
    if (!args[key].is_boolean()) throw BadArgument(key, "expected a boolean");
    return args[key].get<bool>();
}

std::string text(const json& args, const char* key, bool allow_nul) {
    auto value = optional_text(args, key, allow_nul);
    if (!value) throw BadArgument(key, "expected a string");
    return *value;
}

std::optional<std::string> optional_text(const json& args, const char* key, bool allow_nul) {
    if (!has(args, key)) return std::nullopt;
    if (!args[key].is_string()) throw BadArgument(key, "expected a string");
    std::string value = args[key].get<std::string>();
    check_text(value, key, allow_nul);
    return value;
}

std::optional<std::string> text_or_null(const json& args, const char* key, bool allow_nul) {
    if (!has(args, key) || args[key].is_null()) return std::nullopt;
    if (!args[key].is_string()) throw BadArgument(key, "expected a string or null");
    std::string value = args[key].get<std::string>();
    check_text(value, key, allow_nul);
    return value;
}

std::vector<std::string> texts(const json& args, const char* key, std::size_t max_count) {
    const std::string expected = "expected an array of at most " + std::to_string(max_count) + " strings";
    if (!has(args, key) || !args[key].is_array() || args[key].size() > max_count) throw BadArgument(key, expected);
    std::vector<std::string> result;
    for (const json& item : args[key]) {
        if (!item.is_string()) throw BadArgument(key, expected);
        result.push_back(item.get<std::string>());
        check_text(result.back(), key, true);
    }
    return result;
}

std::vector<std::string> one_or_more_texts(const json& args, const char* key, std::size_t max_count) {
    if (has(args, key) && args[key].is_string()) return {text(args, key)};
    return texts(args, key, max_count);
}

std::uint64_t id(const json& args, const char* key) {
    auto value = has(args, key) ? as_id(args[key]) : std::nullopt;
    if (!value) throw BadArgument(key, "expected a handle (an integer from 1 to 2^53 - 1)");
    return *value;
}

std::optional<std::uint64_t> id_or_null(const json& args, const char* key) {
    if (!has(args, key) || args[key].is_null()) return std::nullopt;
    return id(args, key);
}

std::vector<std::uint64_t> one_or_more_ids(const json& args, const char* key, std::size_t max_count) {
    const std::string expected = "expected a handle or an array of at most " + std::to_string(max_count) + " handles";
    if (!has(args, key)) throw BadArgument(key, expected);
    if (!args[key].is_array()) return {id(args, key)};
    if (args[key].size() > max_count) throw BadArgument(key, expected);
    std::vector<std::uint64_t> result;
    for (const json& item : args[key]) {
        auto value = as_id(item);
        if (!value) throw BadArgument(key, expected);
        result.push_back(*value);
    }
    return result;
}

std::vector<std::uint8_t> bytes(const json& args, const char* key, std::size_t max_bytes) {
    const std::string expected = "expected bytes (an array of integers 0..255 or a Base64 string) of at most " +
                                 std::to_string(max_bytes) + " bytes";
    if (!has(args, key)) throw BadArgument(key, expected);
    const json& value = args[key];
    if (value.is_string()) {
        const auto& encoded = value.get_ref<const std::string&>();
        if (encoded.size() / 4 * 3 > max_bytes + 2) throw BadArgument(key, expected);
        auto decoded = base64_decode(encoded);
        if (!decoded || decoded->size() > max_bytes) throw BadArgument(key, expected);
        return std::move(*decoded);
    }
    if (!value.is_array() || value.size() > max_bytes) throw BadArgument(key, expected);
    std::vector<std::uint8_t> result;
    result.reserve(value.size());
    for (const json& item : value) {
        if (!item.is_number_integer() && !item.is_number_unsigned()) throw BadArgument(key, expected);
        const auto byte = item.get<std::int64_t>();
        if (byte < 0 || byte > 255) throw BadArgument(key, expected);
        result.push_back(static_cast<std::uint8_t>(byte));
    }
    return result;
}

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
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            if (padding) return std::nullopt;  // data after padding
            values[j] = base64_value(c);
            if (values[j] < 0) return std::nullopt;
        }
        const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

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

std::string_view theme_of(bool prefer_dark, std::string_view theme_name) {
    if (prefer_dark) return "dark";
    const std::string name = lower(theme_name);
    for (std::string_view suffix : {"-dark", ":dark", "_dark"}) {
        if (name.ends_with(suffix)) return "dark";
    }
    return name == "dark" ? "dark" : "light";
}

bool file_list_contains(std::string_view list, std::string_view executable) {
    if (executable.empty()) return false;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == executable) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace ixel::args
