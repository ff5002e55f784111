#pragma once
// A GUID from its registry text form ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx",
// either case), at compile time: a malformed text does not compile.
#include <guiddef.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ixel::win32 {

namespace guid_detail {

constexpr std::uint32_t hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    throw "a GUID holds hexadecimal digits only";  // not a constant expression: stops the build
}

constexpr std::uint32_t hex(std::string_view text, std::size_t at, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 16 + hex_digit(text[at + i]);
    return value;
}

}  // namespace guid_detail

constexpr GUID guid_from_text(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        throw "a GUID is written xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    }
    using guid_detail::hex;
    GUID guid{};
    guid.Data1 = static_cast<unsigned long>(hex(text, 0, 8));
    guid.Data2 = static_cast<unsigned short>(hex(text, 9, 4));
    guid.Data3 = static_cast<unsigned short>(hex(text, 14, 4));
    guid.Data4[0] = static_cast<unsigned char>(hex(text, 19, 2));
    guid.Data4[1] = static_cast<unsigned char>(hex(text, 21, 2));
    for (std::size_t i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<unsigned char>(hex(text, 24 + 2 * i, 2));
    return guid;
}

}  // namespace ixel::win32
