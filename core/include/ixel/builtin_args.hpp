#pragma once
// Reading and checking the JSON arguments of built-in operations, and the
// small pure conversions the operations share (theme names, Base64).
//
// The readers throw BadArgument / CallFailed; the dispatcher turns them into
// an error reply, so an operation either runs with checked values or changes
// nothing.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/bridge_protocol.hpp"
#include "nlohmann/json.hpp"

namespace ixel::args {

using nlohmann::json;

// An argument is missing or has the wrong type or range. The reply reads
// "invalid argument '<key>' for <operation>: <expected>".
struct BadArgument : std::exception {
    BadArgument(std::string key_, std::string expected_) : key(std::move(key_)), expected(std::move(expected_)) {}
    const char* what() const noexcept override { return expected.c_str(); }
    std::string key;
    std::string expected;
};

// The arguments are well formed but the call cannot run (unknown window,
// foreign handle ...); the reply is the message as it is.
struct CallFailed : std::exception {
    explicit CallFailed(std::string message_) : message(std::move(message_)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

// Handles and listener ids are integers that JavaScript numbers hold exactly.
inline constexpr std::uint64_t kMaxId = kMaxSafeInteger;
// Longest text argument (titles, item texts, tooltips, paths).
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

bool has(const json& args, const char* key);

// The window an operation acts on: the `label` argument, or the caller's own.
std::string label(const json& args, std::string_view caller);

// An integral number (1.0 counts, 1.5 does not) from `min` to `max`.
std::int64_t integer(const json& args, const char* key, std::int64_t min, std::int64_t max);
std::optional<std::int64_t> optional_integer(const json& args, const char* key, std::int64_t min, std::int64_t max);

// Any finite number, rounded to the nearest integer, from `min` to `max`.
std::int64_t rounded(const json& args, const char* key, std::int64_t min, std::int64_t max);

bool boolean(const json& args, const char* key);
std::optional<bool> optional_boolean(const json& args, const char* key);

// A string of at most kMaxTextBytes; NUL bytes are refused when `allow_nul`
// is false.
std::string text(const json& args, const char* key, bool allow_nul = true);
std::optional<std::string> optional_text(const json& args, const char* key, bool allow_nul = true);
// A string, or null / absent for none.
std::optional<std::string> text_or_null(const json& args, const char* key, bool allow_nul = true);
// An array of strings (at most `max_count`).
std::vector<std::string> texts(const json& args, const char* key, std::size_t max_count);
// A single string or an array of strings under `key`.
std::vector<std::string> one_or_more_texts(const json& args, const char* key, std::size_t max_count);

// A handle or listener id: an integer from 1 to kMaxId.
std::uint64_t id(const json& args, const char* key);
std::optional<std::uint64_t> id_or_null(const json& args, const char* key);
// One id or an array of ids under `key`.
std::vector<std::uint64_t> one_or_more_ids(const json& args, const char* key, std::size_t max_count);

// Bytes given as an array of integers 0..255 or as a Base64 string; at most
// `max_bytes`.
std::vector<std::uint8_t> bytes(const json& args, const char* key, std::size_t max_bytes);

// Strict Base64 (standard alphabet, '=' padding required): std::nullopt on
// anything else.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);
std::string base64_encode(const std::uint8_t* data, std::size_t size);

// "dark" when the desktop prefers a dark theme or the theme's name says
// dark ("Adwaita-dark", "Yaru:dark"), else "light".
std::string_view theme_of(bool prefer_dark, std::string_view theme_name);

// Whether a package manager's file list (one path a line) holds `executable`.
bool file_list_contains(std::string_view list, std::string_view executable);

}  // namespace ixel::args
