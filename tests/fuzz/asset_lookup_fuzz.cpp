// Feeds arbitrary bytes to the asset lookup as a request path and to the
// Brotli expansion as a stored stream. The lookup must only ever answer with
// an entry of the table, the first of the four candidates that is a key; the
// expansion must agree with the library's one-shot decoder and stay within
// its output limit, and so must a piecewise read of the same stream.
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ixel/asset_reader.hpp"
#include "ixel/assets.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Brotli streams of "" and of "hi".
constexpr std::uint8_t kEmpty[] = {0x06};
constexpr std::uint8_t kHi[] = {0x8b, 0x00, 0x80, 0x68, 0x69, 0x03};

// The program's table, with small streams in place of the real files.
constexpr std::array<ixel::AssetEntry, 3> kProgramTable{{
    {"/bubble.html", kHi, 2},
    {"/hud.html", kEmpty, 0},
    {"/models/vosk-model-small-en-us-0.15.tar.gz", kHi, 2},
}};
// A table that reaches every fallback, with a root index.
constexpr std::array<ixel::AssetEntry, 4> kIndexTable{{
    {"/index.html", kEmpty, 0},
    {"/docs/index.html", kHi, 2},
    {"/docs.html", kHi, 2},
    {"/a/", kHi, 2},  // unreachable: a trailing "/" is always dropped first
}};

bool has_key(ixel::AssetTable table, const std::string& key) {
    for (const auto& entry : table) {
        if (entry.path == key) return true;
    }
    return false;
}

void check_lookup(ixel::AssetTable table, std::string_view request) {
    const auto found = ixel::find_asset(table, request);

    std::string base(request);
    if (!base.empty() && base.back() == '/') base.pop_back();
    std::optional<std::string> expected;
    for (const std::string& candidate : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
        if (has_key(table, candidate)) {
            expected = candidate;
            break;
        }
    }

    check(found.has_value() == expected.has_value());
    if (!found) return;
    check(found->path == *expected);
    bool from_table = false;
    for (const auto& entry : table) {
        from_table = from_table || (entry.path.data() == found->path.data() && entry.brotli.data() == found->brotli.data());
    }
    check(from_table);

    const auto loaded = ixel::load_asset(table, request);
    check(loaded.has_value() && loaded->path == found->path);
    check(loaded->bytes.size() == (found->brotli.data() == kHi ? 2u : 0u));
}

// Reads `stream` with the size the one-shot decoder found, in pieces of a
// length taken from the stream: it must succeed exactly when the whole-stream
// expansion does, with the same bytes.
void check_piecewise(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> reference, bool expands) {
    ixel::AssetReader reader(ixel::AssetEntry{"/f", stream, reference.size()});
    std::vector<std::uint8_t> piece(1 + (stream.empty() ? 0 : stream.back() % 97) * 41);
    std::vector<std::uint8_t> read;
    for (;;) {
        const auto got = reader.read(piece);
        if (!got) {
            check(!expands);
            return;
        }
        if (*got == 0) break;
        read.insert(read.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*got));
    }
    check(expands);
    check(std::equal(read.begin(), read.end(), reference.begin(), reference.end()));
}

void check_expansion(std::span<const std::uint8_t> stream) {
    constexpr std::size_t kLimit = 1 << 20;
    static std::vector<std::uint8_t> reference(kLimit);

    const auto expanded = ixel::expand_brotli(stream, kLimit);
    std::size_t reference_size = reference.size();
    const bool reference_ok = BrotliDecoderDecompress(stream.size(), stream.data(), &reference_size,
                                                      reference.data()) == BROTLI_DECODER_RESULT_SUCCESS;
    if (reference_ok) check_piecewise(stream, {reference.data(), reference_size}, expanded.has_value());
    if (!expanded) return;  // also refused: trailing bytes, which the one-shot decoder ignores
    check(expanded->size() <= kLimit);
    check(reference_ok && reference_size == expanded->size());
    check(std::equal(expanded->begin(), expanded->end(), reference.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    check_lookup(kProgramTable, request);
    check_lookup(kIndexTable, request);
    check_lookup(ixel::AssetTable{}, request);
    check_expansion({data, size});
    return 0;
}
