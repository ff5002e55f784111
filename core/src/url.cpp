// URL parsing for http, https and ixel, after the WHATWG URL rules. Where a
// browser would repair an input (strip white space, drop tabs, map
// international host names) this parser refuses it instead: a refusal can
// only deny access, a different reading than the engine's could grant it.
#include "ixel/url.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ixel {
namespace {

constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_hex(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr unsigned hex_value(char c) {
    if (is_ascii_digit(c)) return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(to_lower(c) - 'a' + 10);
}

// Printable ASCII only: no controls, no space, no DEL, no bytes >= 0x80.
bool is_printable_ascii(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    return true;
}

// Host code points that may never appear in a host (controls and space are
// already excluded for the whole URL).
constexpr bool is_forbidden_host_char(char c) {
    switch (c) {
        case '#': case '/': case ':': case '<': case '>': case '?':
        case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

constexpr bool is_forbidden_domain_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_char(c) || c == '%' || byte <= 0x20 || byte >= 0x7f;
}

// ---- IPv4 ---------------------------------------------------------------

// One part of an IPv4 address: decimal, octal with a leading 0, or hex with
// 0x. Values are saturated far above any valid one, so overflow cannot wrap.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    if (part.empty()) return 0;
    constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
    std::uint64_t value = 0;
    for (char c : part) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex(c)) {
            digit = hex_value(c);
        } else if (radix == 10 && is_ascii_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 8 && c >= '0' && c <= '7') {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// Whether a domain is to be read as an IPv4 address: its last label (after
// one trailing dot) is a number.
bool ends_in_a_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const auto last = parts.back();
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) all_digits = all_digits && is_ascii_digit(c);
        if (all_digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::array<std::uint64_t, 4> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = parse_ipv4_number(parts[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    const std::size_t count = parts.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // The last part fills the remaining bytes: 256^(5 - count).
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= limit) return std::nullopt;
    std::uint64_t address = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));

    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xff);
        if (shift != 0) out += '.';
    }
    return out;
}

// ---- IPv6 ---------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    const auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        ++piece;
        compress = piece;
    }
    while (p < input.size()) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            ++piece;
            compress = piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && is_ascii_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return std::nullopt;
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (p < input.size()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(p))) return std::nullopt;
                while (is_ascii_digit(at(p))) {
                    const unsigned number = static_cast<unsigned>(at(p) - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (p >= input.size()) return std::nullopt;
        } else if (p < input.size()) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // Compress the first longest run of two or more zero pieces.
    std::optional<std::size_t> compress;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        if (compress == i) {
            out += (i == 0) ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        bool leading = true;  // hex digits without leading zeros
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (address[i] >> shift) & 0xf;
            if (digit == 0 && leading && shift != 0) continue;
            leading = false;
            out += kHex[digit];
        }
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// ---- hosts --------------------------------------------------------------

std::optional<std::string> parse_bracketed_ipv6(std::string_view input) {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
}

// The host of an http or https URL.
std::optional<std::string> parse_special_host(std::string_view input) {
    if (input.empty()) return std::nullopt;
    if (input.front() == '[') return parse_bracketed_ipv6(input);

    std::string domain;
    domain.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex(input[i + 1]) && is_ascii_hex(input[i + 2])) {
            domain += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
            i += 2;
        } else {
            domain += to_lower(input[i]);
        }
    }
    // Decoding may have produced upper case, controls or non-ASCII bytes.
    // Non-ASCII names would need IDNA mapping; the engine hands out the
    // ASCII form, so anything else is refused.
    for (char& c : domain) {
        c = to_lower(c);
        if (is_forbidden_domain_char(c)) return std::nullopt;
    }
    if (domain.empty()) return std::nullopt;
    if (ends_in_a_number(domain)) return parse_ipv4(domain);
    return domain;
}

// The host of an ixel URL: kept as written, as the engine does for schemes
// other than the web's own.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    if (input.empty()) return std::nullopt;
    if (input.front() == '[') return parse_bracketed_ipv6(input);
    for (char c : input) {
        if (is_forbidden_host_char(c)) return std::nullopt;
    }
    return std::string(input);
}

// The port text after ':' (digits only, at most 65535); -1 when invalid,
// 0x10000 when empty (no port given).
constexpr std::int32_t kNoPort = 0x10000;
std::int32_t parse_port(std::string_view text) {
    if (text.empty()) return kNoPort;
    std::int32_t value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c)) return -1;
        value = value * 10 + (c - '0');
        if (value > 65535) return -1;
    }
    return value;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return std::nullopt;
}

bool is_web_url(const Url& url) { return default_port(url.scheme).has_value(); }

std::string origin_of(const Url& url) {
    std::string origin = url.scheme + "://" + url.host;
    if (url.port) origin += ":" + std::to_string(*url.port);
    return origin;
}

namespace {

// Reads the scheme (a letter, then letters, digits, '+', '-', '.', up to ':')
// and the start of the authority; `p` ends at the authority. Only http,
// https and the program's own scheme are read.
bool read_scheme(std::string_view text, std::size_t& p, Url& url) {
    if (!is_ascii_alpha(text[0])) return false;
    while (p < text.size() && (is_ascii_alpha(text[p]) || is_ascii_digit(text[p]) || text[p] == '+' ||
                               text[p] == '-' || text[p] == '.')) {
        url.scheme += to_lower(text[p]);
        ++p;
    }
    if (p >= text.size() || text[p] != ':') return false;
    ++p;
    if (is_web_url(url)) {
        // Like a browser: any run of slashes and backslashes introduces the
        // authority ("https:\\host", "https:host" and "https:///host" all
        // name "host").
        while (p < text.size() && (text[p] == '/' || text[p] == '\\')) ++p;
        return true;
    }
    if (url.scheme != "ixel" || text.substr(p, 2) != "//") return false;
    p += 2;
    return true;
}

// The authority runs to the first '/', '?', '#' (and '\' for http(s)).
std::string_view take_authority(std::string_view text, std::size_t& p, const Url& url) {
    std::size_t end = p;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '/' || c == '?' || c == '#' || (is_web_url(url) && c == '\\')) break;
        ++end;
    }
    const std::string_view authority = text.substr(p, end - p);
    p = end;
    return authority;
}

// Userinfo runs up to the LAST '@' of the authority; then the host and an
// optional port after a ':' outside brackets.
bool read_authority(std::string_view authority, Url& url) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const auto userinfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        if (authority.empty()) return false;
        const auto colon = userinfo.find(':');
        url.username = std::string(userinfo.substr(0, colon));
        if (colon != std::string_view::npos) url.password = std::string(userinfo.substr(colon + 1));
    }

    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    const auto host_text = authority.substr(0, colon);
    const auto host = is_web_url(url) ? parse_special_host(host_text) : parse_opaque_host(host_text);
    if (!host) return false;
    url.host = *host;
    if (colon != std::string_view::npos) {
        const auto port = parse_port(authority.substr(colon + 1));
        if (port < 0) return false;
        if (port != kNoPort && static_cast<std::uint16_t>(port) != default_port(url.scheme)) {
            url.port = static_cast<std::uint16_t>(port);
        }
    }
    return true;
}

// Path, query and fragment are kept as written.
void read_path_query_fragment(std::string_view rest, Url& url) {
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    url.path = std::string(rest);
    if (is_web_url(url) && url.path.empty()) url.path.push_back('/');
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
    if (text.empty() || text.size() > kMaxUrlLength || !is_printable_ascii(text)) return std::nullopt;
    Url url;
    std::size_t p = 0;
    if (!read_scheme(text, p, url)) return std::nullopt;
    if (!read_authority(take_authority(text, p, url), url)) return std::nullopt;
    read_path_query_fragment(text.substr(p), url);
    return url;
}

std::optional<Url> parse_web_url(std::string_view text) {
    auto url = parse_url(text);
    if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
    return url;
}

}  // namespace ixel
