// Page-supplied text made plain for the desktop.
#include "ixel/shown_text.hpp"

#include <algorithm>
#include <array>

namespace ixel {
namespace {

// The length of the character at the start of `rest` that is dropped, or 0
// to keep its first byte.
std::size_t control_length(std::string_view rest) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the "< 0x20" test, so
    // text beyond ASCII would be dropped.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    if (byte(0) < 0x20 || byte(0) == 0x7F) return 1;
    // The size checks come before the reads of later bytes; a sequence cut short at the end of the
    // text is kept.
    if (rest.size() < 2) return 0;
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;  // C1
    if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;                     // U+061C
    if (rest.size() < 3 || byte(0) != 0xE2) return 0;
    const unsigned second = byte(1), third = byte(2);
    const bool marks = second == 0x80 && (third == 0x8E || third == 0x8F);                // U+200E, U+200F
    const bool embeddings = second == 0x80 && third >= 0xAA && third <= 0xAE;             // U+202A-U+202E
    const bool isolates = second == 0x81 && third >= 0xA6 && third <= 0xA9;               // U+2066-U+2069
    return marks || embeddings || isolates ? 3 : 0;
}

}  // namespace

std::string without_controls(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    while (!text.empty()) {
        const std::size_t dropped = control_length(text);
        // Copying one byte at a time keeps longer characters whole, since their continuation bytes
        // (0x80 to 0xBF) never match a first byte tested in control_length.
        if (dropped == 0) plain += text.front();
        text.remove_prefix(dropped == 0 ? 1 : dropped);
    }
    return plain;
}

// Reads the input once and never its own output, so the ampersand of a written entity is not
// escaped again. Quotes pass unchanged: the result suits element text, not attribute values.
std::string markup_escaped(std::string_view text) {
    struct Entity {
        char character;
        std::string_view written;
    };
    constexpr std::array kEntities{Entity{'&', "&amp;"}, Entity{'<', "&lt;"}, Entity{'>', "&gt;"}};
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto* entity = std::find_if(kEntities.begin(), kEntities.end(),
                                          [c](const Entity& e) { return e.character == c; });
        if (entity == kEntities.end()) {
            escaped += c;
        } else {
            escaped += entity->written;
        }
    }
    return escaped;
}

}  // namespace ixel
