// ixel_asset_bench: how fast the embedded streams expand.
//
//   ixel_asset_bench [runs]
//
// For every embedded entry, the best of `runs` (default 5) timings of
//   decode: the Brotli decoder alone, into a buffer reused across runs;
//   expand: ixel::expand_brotli as the scheme handler calls it, with a fresh
//           output allocation each time (first-touch page faults included).
// Speeds are MB/s (10^6 bytes) of expanded bytes.
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ixel/embedded_assets.hpp"

namespace {

template <typename Step>
double best_seconds(int runs, Step step) {
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!step()) return -1;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int failures = 0;
    std::printf("%-44s %10s %10s %9s %9s %9s %9s\n", "entry", "stored B", "expanded B", "decode ms", "MB/s",
                "expand ms", "MB/s");
    for (const ixel::AssetEntry& entry : ixel::embedded_assets()) {
        const std::string path(entry.path);
        const auto first = ixel::expand_brotli(entry.brotli);
        if (!first) {
            std::printf("%-44s FAILED TO EXPAND\n", path.c_str());
            ++failures;
            continue;
        }
        const std::size_t expanded = first->size();
        std::vector<std::uint8_t> buffer(expanded);
        const double decode = best_seconds(runs, [&] {
            std::size_t size = buffer.size();
            return BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &size, buffer.data()) ==
                       BROTLI_DECODER_RESULT_SUCCESS &&
                   size == expanded;
        });
        const double expand = best_seconds(runs, [&] { return ixel::expand_brotli(entry.brotli).has_value(); });
        const auto speed = [&](double seconds) { return static_cast<double>(expanded) / 1e6 / seconds; };
        std::printf("%-44s %10zu %10zu %9.2f %9.1f %9.2f %9.1f\n", path.c_str(), entry.brotli.size(), expanded,
                    decode * 1e3, speed(decode), expand * 1e3, speed(expand));
        if (decode < 0 || expand < 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
