/*
 * Checks the table of files built into the program and the functions that serve from it. The table
 * is compared with the generator's manifest and with the source files on disk, so those tests
 * depend on paths set by the build. Lookup, expansion and loading are then tried one after
 * another: find_asset picks an entry for a request path, expand_brotli unpacks its stream, and
 * load_asset does both and adds the content type. Small hand-made tables cover fallbacks and
 * broken streams that the real table does not have.
 */
#include "ixel/assets.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ixel/embedded_assets.hpp"

#ifndef IXEL_ASSET_MANIFEST
#error "IXEL_ASSET_MANIFEST (the asset generator's manifest) must be set by the build"
#endif

namespace ixel {
namespace {

namespace fs = std::filesystem;

// The key is "/models/", the folder name below and ".tar.gz"; the two constants must change
// together, as must the lookup cases that spell the name out.
constexpr std::string_view kModelKey = "/models/vosk-model-small-en-us-0.15.tar.gz";
constexpr std::string_view kModelFolder = "vosk-model-small-en-us-0.15";

// Brotli streams of "" and of "hi".
constexpr std::uint8_t kEmptyStream[] = {0x06};
constexpr std::uint8_t kHiStream[] = {0x8b, 0x00, 0x80, 0x68, 0x69, 0x03};

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Binary mode keeps line ends unchanged on Windows, which a byte-for-byte comparison needs. A file
// that cannot be opened gives nullopt, while an empty one gives an empty vector.
std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ManifestLine {
    std::string key;
    fs::path source;
};

// The generator's manifest: which file each embedded key was made from.
std::vector<ManifestLine> manifest() {
    // A manifest that cannot be opened gives no lines rather than an error, so a caller has to
    // check for an empty list.
    std::ifstream in(IXEL_ASSET_MANIFEST);
    std::vector<ManifestLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        // Lines with fewer than two tabs are skipped. When the first tab is missing, tab1 + 1
        // wraps round to 0, and the second search finds nothing either.
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        // For "/a", tab, "src", tab, "x", the tabs are at 2 and 6, so the key is "/a" and the
        // source is the 6 - 2 - 1 = 3 characters from position 3. What follows the second tab is
        // ignored.
        lines.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)});
    }
    return lines;
}

// Compares keys exactly and without the fallbacks of find_asset, so the table tests do not depend
// on the lookup rules.
std::optional<AssetEntry> embedded(std::string_view key) {
    for (const AssetEntry& entry : embedded_assets()) {
        if (entry.path == key) return entry;
    }
    return std::nullopt;
}

#ifndef _WIN32
// A file in the temporary folder, removed when the test ends.
struct TempFile {
    fs::path path;
    // The process id keeps test runs going on at the same time from sharing a file. Only the path
    // is made here; the test writes the file itself.
    explicit TempFile(std::string_view name)
        : path(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))) {}
    // Runs also when an ASSERT leaves the test early. The error_code form of remove reports
    // failure without throwing, and a file that was never written is no problem.
    ~TempFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

// Returns what the command wrote to standard output, or nullopt if it could not be started or did
// not exit with 0. The shell parses the command, so callers must quote paths.
std::optional<std::string> run(const std::string& command) {
    // Closes the pipe if the function is left early, for example when append throws.
    struct PipeCloser {
        void operator()(FILE* pipe) const { pclose(pipe); }
    };
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    // The exit status comes only from pclose. release gives up ownership first, so that the
    // deleter does not close the pipe a second time.
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return output;
}
#endif

// --- The embedded table ---------------------------------------------------------

TEST(EmbeddedAssets, HoldsExactlyTheFilesOfTheBuild) {
    const auto lines = manifest();
    // Catches a manifest that could not be read, which would otherwise look like a build with no
    // files.
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> manifest_keys, table_keys;
    for (const auto& line : lines) manifest_keys.push_back(line.key);
    for (const AssetEntry& entry : embedded_assets()) table_keys.emplace_back(entry.path);
    // Sorting makes the order of the two lists irrelevant. Duplicates stay in, so a key that
    // appears twice on one side only still fails.
    std::ranges::sort(manifest_keys);
    std::ranges::sort(table_keys);
    EXPECT_EQ(table_keys, manifest_keys);
    for (std::string_view key : {std::string_view("/bubble.html"), std::string_view("/hud.html"), kModelKey}) {
        EXPECT_TRUE(embedded(key).has_value()) << key;
    }
}

TEST(EmbeddedAssets, EveryEntryExpandsToItsFileByteForByte) {
    for (const auto& line : manifest()) {
        SCOPED_TRACE(line.key);
        const auto entry = embedded(line.key);
        ASSERT_TRUE(entry.has_value());
        const auto original = read_file(line.source);
        ASSERT_TRUE(original.has_value()) << line.source;
        const auto expanded = expand_brotli(entry->brotli);
        ASSERT_TRUE(expanded.has_value());
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the contents.
        EXPECT_TRUE(*expanded == *original) << "expanded " << expanded->size() << " bytes, file has "
                                            << original->size();
    }
}

TEST(EmbeddedAssets, PagesAreTheFilesOfThePageFolderServedAsHtml) {
    for (const char* name : {"bubble.html", "hud.html"}) {
        SCOPED_TRACE(name);
        const auto asset = load_asset(embedded_assets(), std::string("/") + name);
        ASSERT_TRUE(asset.has_value());
        EXPECT_EQ(asset->content_type, "text/html; charset=utf-8");
        // Reads the page from the page folder and not from the manifest's path, so a manifest that
        // names another file is noticed. A page missing on disk is nullopt, which equals no
        // vector, and fails too.
        EXPECT_TRUE(asset->bytes == read_file(fs::path(IXEL_PUBLIC_DIR) / name));
    }
}

TEST(EmbeddedAssets, ModelArchiveIsGzipWithTheSingleModelFolder) {
    const auto asset = load_asset(embedded_assets(), kModelKey);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->content_type, "application/gzip");
    // Must stop the test here, because the next lines index the two bytes that open every gzip
    // file.
    ASSERT_GE(asset->bytes.size(), 2u);
    EXPECT_EQ(asset->bytes[0], 0x1f);
    EXPECT_EQ(asset->bytes[1], 0x8b);
#ifndef _WIN32
    // Listing it takes the build machine's tar (not there under Wine, where the
    // byte-for-byte test above ties the entry to the archive the build chose).
    TempFile archive("ixel-model-archive-test.tar.gz");
    {
        // The enclosing block destroys the stream, which flushes and closes the file before tar
        // opens it.
        std::ofstream out(archive.path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(asset->bytes.data()), static_cast<std::streamsize>(asset->bytes.size()));
    }
    // The single quotes keep a temporary folder with spaces in its name as one argument.
    const auto listing = run("tar -tzf '" + archive.path.string() + "'");
    ASSERT_TRUE(listing.has_value()) << "tar could not list the archive";
    std::istringstream names(*listing);
    std::string name;
    int count = 0;
    bool has_readme = false;
    while (std::getline(names, name)) {
        ++count;
        // For "folder/README" this is "folder". A name without a slash makes find return npos, and
        // substr then keeps the whole name, so a file beside the folder fails the comparison.
        const std::string top = name.substr(0, name.find('/'));
        EXPECT_EQ(top, kModelFolder) << name;
        has_readme = has_readme || name == std::string(kModelFolder) + "/README";
    }
    // An empty listing would pass the loop without a single check.
    EXPECT_GT(count, 0);

    // The stand-in says what it is.
    if (has_readme && count <= 2) {
        const auto readme = run("tar -xzOf '" + archive.path.string() + "' " + std::string(kModelFolder) + "/README");
        ASSERT_TRUE(readme.has_value());
        EXPECT_NE(readme->find("STAND-IN"), std::string::npos);
    }
#endif
}

// --- Lookup ---------------------------------------------------------------------------

struct LookupCase {
    // A std::string and not a view of a literal, because some requests are built at run time or
    // hold a zero byte.
    std::string request;
    std::optional<std::string_view> key;  // nullopt: not served
};

TEST(FindAsset, RequestPathsAgainstTheEmbeddedTable) {
    const std::string long_segment(100000, 'a');
    // The table has no "/index.html", so the last fallback never answers here and each miss shows
    // as nullopt. The two requests with a zero byte pass their length, 13, since a string built
    // from the bare literal would end at that byte.
    const std::vector<LookupCase> cases{
        {"/bubble.html", "/bubble.html"},
        {"/hud.html", "/hud.html"},
        {std::string(kModelKey), kModelKey},
        // one trailing slash dropped, ".html" added
        {"/bubble", "/bubble.html"},
        {"/bubble.html/", "/bubble.html"},
        {"/bubble/", "/bubble.html"},
        {"/hud", "/hud.html"},
        {std::string(kModelKey) + "/", kModelKey},
        // no index page, no other spelling
        {"/", std::nullopt},
        {"", std::nullopt},
        {"/index.html", std::nullopt},
        {"/index", std::nullopt},
        {"/Bubble.html", std::nullopt},
        {"/BUBBLE.HTML", std::nullopt},
        {"/bubble.HTML", std::nullopt},
        {"/Hud", std::nullopt},
        {"/models/VOSK-model-small-en-us-0.15.tar.gz", std::nullopt},
        {"bubble.html", std::nullopt},
        {"/bubble.htm", std::nullopt},
        {"/bubble.html.html", std::nullopt},
        {"/models", std::nullopt},
        {"/models/", std::nullopt},
        {"/models/vosk-model-small-en-us-0.15", std::nullopt},
        {"/models/vosk-model-small-en-us-0.15.tar", std::nullopt},
        // only one trailing slash is dropped, nothing is normalised or decoded
        {"/bubble.html//", std::nullopt},
        {"//bubble.html", std::nullopt},
        {"/models//vosk-model-small-en-us-0.15.tar.gz", std::nullopt},
        {"/./bubble.html", std::nullopt},
        {"/x/../bubble.html", std::nullopt},
        {"/../bubble.html", std::nullopt},
        {"/../../../etc/passwd", std::nullopt},
        {"/..", std::nullopt},
        {"/bubble%2Ehtml", std::nullopt},
        {"/%62ubble.html", std::nullopt},
        {"%2Fbubble.html", std::nullopt},
        {"/bubble.html%00", std::nullopt},
        {std::string("/bubble.html\0", 13), std::nullopt},
        {std::string("/bubble\0.html", 13), std::nullopt},
        {"/bubble.html?x=1", std::nullopt},
        {"/bubble?x=1", std::nullopt},
        {"/bubble.html#top", std::nullopt},
        {"\\bubble.html", std::nullopt},
        {"/bubble.html\\", std::nullopt},
        {" /bubble.html", std::nullopt},
        {"/bubble.html ", std::nullopt},
        {"/" + long_segment, std::nullopt},
        {"/bubble.html" + std::string(100000, '/'), std::nullopt},
        {"/" + long_segment + "/bubble.html", std::nullopt},
    };
    for (const auto& c : cases) {
        // Keeps the requests of 100000 characters from flooding the failure output.
        SCOPED_TRACE(c.request.size() > 80 ? c.request.substr(0, 80) + "..." : c.request);
        const auto entry = find_asset(embedded_assets(), c.request);
        // Once both sides agree on whether there is an entry, a found one guarantees that c.key
        // can be read below.
        ASSERT_EQ(entry.has_value(), c.key.has_value());
        if (entry) {
            EXPECT_EQ(entry->path, *c.key);
        }
    }
}

TEST(FindAsset, FallbacksAreTriedInOrder) {
    // The entries share one stream, since only their keys matter to the lookup.
    const AssetEntry rich[] = {
        {"/index.html", kHiStream},
        {"/docs/index.html", kHiStream},
        {"/docs.html", kHiStream},
        {"/docs", kHiStream},
        {"/guide/index.html", kHiStream},
    };
    // For "/guide" there is no such key and no "/guide.html", so "/guide/index.html" answers.
    // "/docs/" loses its slash and matches "/docs" before "/docs.html" or "/docs/index.html" is
    // tried.
    const std::vector<LookupCase> cases{
        {"/docs", "/docs"},                           // the key itself first
        {"/docs/", "/docs"},
        {"/docs.html", "/docs.html"},
        {"/guide", "/guide/index.html"},              // then "/index.html" added
        {"/guide/", "/guide/index.html"},
        {"/guide/index.html", "/guide/index.html"},
        {"/", "/index.html"},                         // then the root index
        {"", "/index.html"},
        {"/missing", "/index.html"},
        {"/Docs", "/index.html"},
        {"/../../etc/passwd", "/index.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto entry = find_asset(rich, c.request);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->path, *c.key);
    }

    const AssetEntry without_html[] = {{"/docs/index.html", kHiStream}, {"/docs.html", kHiStream}};
    EXPECT_EQ(find_asset(without_html, "/docs")->path, "/docs.html");  // ".html" before "/index.html"
    // With no entries there is no root index to fall back on, so nothing is found.
    EXPECT_FALSE(find_asset(AssetTable{}, "/docs").has_value());
}

// --- Expansion ------------------------------------------------------------------------

TEST(ExpandBrotli, GoodStreamsExpandAndBadOnesFail) {
    EXPECT_EQ(expand_brotli(kHiStream), bytes_of("hi"));
    // An empty file expands to an empty vector, which is a success and differs from the nullopt of
    // a failure.
    EXPECT_EQ(expand_brotli(kEmptyStream), std::vector<std::uint8_t>{});

    const auto page = embedded("/bubble.html");
    ASSERT_TRUE(page.has_value());
    const std::vector<std::uint8_t> stream(page->brotli.begin(), page->brotli.end());
    // The broken variants below are made from this stream, so their failures mean something only
    // if the whole stream expands.
    ASSERT_TRUE(expand_brotli(stream).has_value());

    std::vector<std::uint8_t> trailing = stream;
    trailing.push_back(0);
    // The last case drops the final byte of the stream of "hi": the elements are single bytes, so
    // sizeof is also their count, and 5 of the 6 remain. A failure names its case by position,
    // counted from 0.
    const std::vector<std::vector<std::uint8_t>> bad{
        {},                                                          // nothing
        {0x00},                                                      // cut inside the header
        {0xff, 0xff, 0xff, 0xff},                                    // not Brotli
        {0x1f, 0x8b, 0x08, 0x00},                                    // gzip, not Brotli
        bytes_of("<!doctype html>"),                                 // a page that was not compressed
        {stream.begin(), stream.end() - 1},                          // last byte missing
        {stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2)},  // cut in half
        trailing,                                                    // bytes after the stream
        {kHiStream, kHiStream + sizeof kHiStream - 1},
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(expand_brotli(bad[i]).has_value()) << "case " << i;
    }
}

TEST(ExpandBrotli, OutputIsCappedAtTheLimit) {
    const auto page = embedded("/bubble.html");
    ASSERT_TRUE(page.has_value());
    const auto full = expand_brotli(page->brotli);
    ASSERT_TRUE(full.has_value());
    // Keeps the limit of size - 1 used below above zero.
    ASSERT_GT(full->size(), 1u);
    // The limit is inclusive: output of exactly that many bytes passes, and one byte less room
    // makes the expansion fail without returning a part.
    EXPECT_EQ(expand_brotli(page->brotli, full->size()), full);
    EXPECT_FALSE(expand_brotli(page->brotli, full->size() - 1).has_value());
    // "hi" needs two bytes, so a limit of one must fail.
    EXPECT_FALSE(expand_brotli(kHiStream, 1).has_value());
}

TEST(LoadAsset, AnEntryThatFailsToExpandIsNotFound) {
    constexpr std::uint8_t kBroken[] = {0xff, 0xff, 0xff, 0xff};
    const AssetEntry table[] = {{"/broken.html", kBroken}, {"/index.html", kHiStream}};
    // find_asset goes by the key alone and does not look at the stream, so the broken entry is
    // still found.
    EXPECT_TRUE(find_asset(table, "/broken.html").has_value());
    EXPECT_FALSE(load_asset(table, "/broken.html").has_value());
    // The name resolves to "/broken.html", whose failure is final: the working "/index.html" in
    // the same table is not served in its place.
    EXPECT_FALSE(load_asset(table, "/broken").has_value());

    const auto fallback = load_asset(table, "/other");
    ASSERT_TRUE(fallback.has_value());
    // The path is the key of the entry that was served, not the path that was asked for.
    EXPECT_EQ(fallback->path, "/index.html");
    EXPECT_EQ(fallback->bytes, bytes_of("hi"));
}

// --- Content types ----------------------------------------------------------------------

TEST(ContentType, FollowsTheFileNameExtension) {
    // Case is ignored, as "/UPPER.HTML" shows, and only the part after the last dot counts:
    // "model.tar" gets the general type, while ".tar.gz" is judged by "gz".
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"/bubble.html", "text/html; charset=utf-8"},
        {"/hud.htm", "text/html; charset=utf-8"},
        {"/UPPER.HTML", "text/html; charset=utf-8"},
        {"/models/vosk-model-small-en-us-0.15.tar.gz", "application/gzip"},
        {"/a.tgz", "application/gzip"},
        {"/app.js", "text/javascript; charset=utf-8"},
        {"/lib.mjs", "text/javascript; charset=utf-8"},
        {"/style.css", "text/css; charset=utf-8"},
        {"/data.json", "application/json"},
        {"/readme.txt", "text/plain; charset=utf-8"},
        {"/robot.svg", "image/svg+xml"},
        {"/robot.png", "image/png"},
        {"/photo.jpeg", "image/jpeg"},
        {"/photo.jpg", "image/jpeg"},
        {"/favicon.ico", "image/x-icon"},
        {"/font.woff2", "font/woff2"},
        {"/module.wasm", "application/wasm"},
        {"/chime.wav", "audio/wav"},
        {"/models/model.tar", "application/octet-stream"},
        {"/noextension", "application/octet-stream"},
        {"/dir.html/file", "application/octet-stream"},  // the folder's dot is no extension
        {"/.html", "application/octet-stream"},          // a dot file
        {"/trailing.", "application/octet-stream"},
        {"/html", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"/", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace ixel
