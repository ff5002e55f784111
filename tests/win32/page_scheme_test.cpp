// The program's own origin served on a page view through the fake runtime
// DLL's resource requests: a found file with its type and the cross-origin
// header, the path fallbacks, refusals and "not found", a compressed page and
// a file stored in many small blocks expanded by the core's reader, a file
// whose stored stream is cut short; the filter and handler gone after teardown.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compress.hpp"
#include "page/page_scheme.hpp"
#include "page_view_engine.hpp"
#include "stored_stream.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

const std::string kPage = "<html>bubble</html>";
const std::vector<std::uint8_t> kArchive = [] {
    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}();

// The table as the build makes it: the page Brotli-compressed, the archive
// stored in blocks smaller than the engine's reads (1000 bytes); a script
// whose stream is cut in its third block: the first read is served, the
// second fails.
const std::vector<std::uint8_t> kPageStream =
    *assetgen::compress({reinterpret_cast<const std::uint8_t*>(kPage.data()), kPage.size()});
const std::vector<std::uint8_t> kArchiveStream = assetgen::stored_stream(kArchive, 700);
const std::vector<std::uint8_t> kCutStream(kArchiveStream.begin(), kArchiveStream.begin() + 2000);
const AssetEntry kTable[] = {
    {"/bubble.html", kPageStream, kPage.size()},
    {"/models/model.tar.gz", kArchiveStream, kArchive.size()},
    {"/short.js", kCutStream, kArchive.size()},
};

TEST(PageScheme, TheProgramsOriginAnsweredFromTheTable) {
    struct Case {
        std::string page_url;
        std::wstring uri;
        std::wstring method;
        int status;
        std::string headers;
        std::optional<std::vector<std::uint8_t>> body;
        unsigned long long size = 0;  // the body stream's
        HRESULT read_result = S_FALSE;
    };
    const std::vector<std::uint8_t> page(kPage.begin(), kPage.end());
    const Case cases[] = {
        {"ixel://localhost/bubble.html", L"ixel://localhost/bubble.html", L"GET", 200,
         "Content-Type: text/html; charset=utf-8\r\nContent-Length: 19\r\nAccess-Control-Allow-Origin: "
         "ixel://localhost",
         page, 19},
        {"ixel://localhost/bubble.html", L"ixel://localhost/bubble", L"GET", 200,
         "Content-Type: text/html; charset=utf-8\r\nContent-Length: 19\r\nAccess-Control-Allow-Origin: "
         "ixel://localhost",
         page, 19},
        {"https://ixel.example:8443/dashboard", L"ixel://localhost/models/model.tar.gz", L"GET", 200,
         "Content-Type: application/gzip\r\nContent-Length: 5000\r\nAccess-Control-Allow-Origin: "
         "https://ixel.example:8443",
         kArchive, 5000},
        {"ixel://localhost/bubble.html", L"ixel://localhost/missing", L"GET", 404, "", std::nullopt},
        {"ixel://localhost/bubble.html", L"ixel://localhost/bubble.html", L"POST", 404, "", std::nullopt},
        {"ixel://localhost/bubble.html", L"ixel://localhost:1/bubble.html", L"GET", 404, "", std::nullopt},
        {"ixel://localhost/bubble.html", L"ixel://localhost/short.js", L"GET", 200,
         "Content-Type: text/javascript; charset=utf-8\r\nContent-Length: 5000\r\nAccess-Control-Allow-Origin: "
         "ixel://localhost",
         std::vector<std::uint8_t>(kArchive.begin(), kArchive.begin() + 1000), 5000, STG_E_READFAULT},
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.environment);
        const FakeViewRecord& record = *engine.fake.view;
        auto request = engine.fake.export_of<void (*)(LPCWSTR, LPCWSTR, FakeResponseRecord*)>("fake_view_request");
        FakeResponseRecord response{};
        {
            const auto view = engine.page_view(
                c.page_url, {serve_page_scheme(*engine.environment,
                                               {kTable, origin_of_page(c.page_url)})});
            ASSERT_EQ(record.filters, 1);
            EXPECT_EQ(std::wstring(record.filter), L"ixel://localhost/*");
            request(c.uri.c_str(), c.method.c_str(), &response);
        }
        ASSERT_TRUE(response.answered) << narrow(c.uri);
        EXPECT_EQ(response.status, c.status) << narrow(c.uri);
        EXPECT_EQ(narrow(response.headers), c.headers) << narrow(c.uri);
        EXPECT_EQ(response.has_body, c.body.has_value()) << narrow(c.uri);
        if (c.body) {
            EXPECT_EQ(response.stat_size, c.size) << narrow(c.uri);
            EXPECT_EQ(std::vector<std::uint8_t>(response.body, response.body + response.body_size), *c.body)
                << narrow(c.uri);
            EXPECT_EQ(response.read_result, c.read_result) << narrow(c.uri);
        }
        EXPECT_EQ(record.filters, 0);
        EXPECT_EQ(record.handlers, 0);
        EXPECT_EQ(record.held, 0);
        EXPECT_EQ(live_com_objects(), 0u) << "the streams given back too";
    }
}

}  // namespace
}  // namespace ixel::win32
