// ixel_assetgen: the build-time generator of the embedded asset table.
//
//   ixel_assetgen compress <file> <out.br>
//       writes <file> as one Brotli stream, checked to expand to the exact
//       bytes, and the file's length as 8 bytes in native order to <out.br>.size
//   ixel_assetgen table <manifest> <out.cpp> <out.S>
//       writes the table sources for the files the manifest lists
//
// Outputs are replaced atomically, and the table sources only when their text
// changes, so an unchanged list of files rebuilds nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "compress.hpp"
#include "manifest.hpp"
#include "table_source.hpp"

namespace fs = std::filesystem;
using ixel::assetgen::ManifestEntry;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "ixel_assetgen: %s\n", message.c_str());
    return 1;
}

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Writes through a temporary file and a rename, so an interrupted build never
// leaves a half-written output that looks up to date.
bool write_file(const fs::path& path, const void* data, std::size_t size) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.flush()) return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

bool write_if_changed(const fs::path& path, const std::string& text) {
    if (const auto current = read_file(path); current && *current == text) return true;
    return write_file(path, text.data(), text.size());
}

int compress_file(const fs::path& input, const fs::path& output) {
    const auto text = read_file(input);
    if (!text) return fail("cannot read " + input.string());
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    const auto stream = ixel::assetgen::embedded_stream(bytes);
    if (!stream) return fail("Brotli encoder failed on " + input.string());
    if (!ixel::assetgen::expands_to(*stream, bytes)) {
        return fail("compressed " + input.string() + " does not expand to the same bytes");
    }
    if (!write_file(output, stream->data(), stream->size())) return fail("cannot write " + output.string());
    const std::uint64_t length = bytes.size();
    fs::path length_file = output;
    length_file += ".size";
    if (!write_file(length_file, &length, sizeof length)) return fail("cannot write " + length_file.string());
    return 0;
}

int write_table(const fs::path& manifest, const fs::path& cpp, const fs::path& assembler) {
    const auto text = read_file(manifest);
    if (!text) return fail("cannot read " + manifest.string());
    auto parsed = ixel::assetgen::parse_manifest(*text);
    if (const auto* error = std::get_if<std::string>(&parsed)) return fail(*error);
    const auto& entries = std::get<std::vector<ManifestEntry>>(parsed);
    if (!write_if_changed(assembler, ixel::assetgen::assembler_source(entries))) {
        return fail("cannot write " + assembler.string());
    }
    if (!write_if_changed(cpp, ixel::assetgen::table_source(entries))) return fail("cannot write " + cpp.string());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "compress") return compress_file(args[1], args[2]);
        if (args.size() == 4 && args[0] == "table") return write_table(args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return fail("usage: ixel_assetgen compress <file> <out.br> | table <manifest> <out.cpp> <out.S>");
}
