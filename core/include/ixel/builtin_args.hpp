#pragma once
// Reading and checking the JSON arguments of built-in operations, and the
// small pure conversions the operations share (theme names, Base64).
//
// The readers return a Result whose failure is the call's reply as it
// stands, "invalid argument '<key>' for <operation>: <expected>", so an
// operation passes it up (IXEL_TRY_ASSIGN) and either runs with checked
// values or changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_protocol.hpp"
#include "ixel/result.hpp"
#include "nlohmann/json.hpp"

namespace ixel::args {

using nlohmann::json;

// The arguments of one call (a JSON object, or anything for none) and the
// operation they were given to, which the failure texts name.
struct Arguments {
    const json& values;
    std::string_view operation;
};

// An argument is missing or has the wrong type or range:
// "invalid argument '<key>' for <operation>: <expected>".
Error invalid(const Arguments& args, std::string_view key, std::string_view expected);
// The arguments are well formed but the call cannot run (unknown window,
// foreign handle ...): "<operation>: <message>".
Error failed(const Arguments& args, std::string_view message);

// Handles and listener ids are integers that JavaScript numbers hold exactly.
inline constexpr std::uint64_t kMaxId = kMaxSafeInteger;
// Longest text argument (titles, item texts, tooltips, paths).
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

bool has(const Arguments& args, const char* key);
// Whether `key` is given and not null.
bool given(const Arguments& args, const char* key);

// The window an operation acts on: the `label` argument, or the caller's own.
Result<std::string> label(const Arguments& args, std::string_view caller);

// An integral number (1.0 counts, 1.5 does not) from `min` to `max`.
Result<std::int64_t> integer(const Arguments& args, const char* key, std::int64_t min, std::int64_t max);
Result<std::optional<std::int64_t>> optional_integer(const Arguments& args, const char* key, std::int64_t min,
                                                     std::int64_t max);

// Any finite number, rounded to the nearest integer, from `min` to `max`.
Result<std::int64_t> rounded(const Arguments& args, const char* key, std::int64_t min, std::int64_t max);

Result<bool> boolean(const Arguments& args, const char* key);
Result<std::optional<bool>> optional_boolean(const Arguments& args, const char* key);

// A string of at most kMaxTextBytes; NUL bytes are refused when `allow_nul`
// is false.
Result<std::string> text(const Arguments& args, const char* key, bool allow_nul = true);
Result<std::optional<std::string>> optional_text(const Arguments& args, const char* key, bool allow_nul = true);
// A string, or null / absent for none.
Result<std::optional<std::string>> text_or_null(const Arguments& args, const char* key, bool allow_nul = true);
// An array of strings (at most `max_count`).
Result<std::vector<std::string>> texts(const Arguments& args, const char* key, std::size_t max_count);
// A single string or an array of strings under `key`.
Result<std::vector<std::string>> one_or_more_texts(const Arguments& args, const char* key, std::size_t max_count);

// A handle or listener id: an integer from 1 to kMaxId.
Result<std::uint64_t> id(const Arguments& args, const char* key);
Result<std::optional<std::uint64_t>> id_or_null(const Arguments& args, const char* key);
// One id or an array of ids under `key`.
Result<std::vector<std::uint64_t>> one_or_more_ids(const Arguments& args, const char* key, std::size_t max_count);

// Bytes given as an array of integers 0..255 or as a Base64 string; at most
// `max_bytes`.
Result<std::vector<std::uint8_t>> bytes(const Arguments& args, const char* key, std::size_t max_bytes);

// Strict Base64 (standard alphabet, '=' padding required): std::nullopt on
// anything else.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(const std::uint8_t* data, std::size_t size);

// "dark" when the desktop prefers a dark theme or the theme's name says
// dark ("Adwaita-dark", "Yaru:dark"), else "light".
std::string_view theme_of(bool prefer_dark, std::string_view theme_name);

// The Debian package carries a marker naming its kind beside the program, in
// its share folder: for /usr/bin/ixel-desktop /usr/share/ixel-desktop/bundle-type
// (written by the package build, packaging/bundle-marker.cmake). Empty for an
// executable path without a folder.
std::string bundle_marker_path(std::string_view executable, std::string_view package_name);

// "deb" when the marker's text is "deb" (a final newline allowed), else
// "plain build" (no marker: a build run from its folder or installed by hand).
std::string_view bundle_type_of(std::optional<std::string_view> marker);

}  // namespace ixel::args
