#include "page/page_scheme.hpp"

#include <objbase.h>

#include <memory>
#include <string>
#include <utility>

#include "ixel/access.hpp"
#include "ixel/url.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

using namespace webview2;

// Every URL at the program's own origin, any kind of request.
const std::wstring& filter() {
    static const std::wstring text = wide(std::string(kLocalOrigin) + "/*");
    return text;
}

std::string taken_text(LPWSTR text) {
    if (text == nullptr) return {};
    std::string out = narrow(text);
    CoTaskMemFree(text);
    return out;
}

struct Served {
    ComRef<ICoreWebView2Environment> environment;
    PageScheme scheme;

    // The response to one request: the file, or a 404 without a body.
    ComRef<ICoreWebView2WebResourceResponse> respond(ICoreWebView2WebResourceRequest& request) const {
        LPWSTR uri = nullptr;
        LPWSTR method = nullptr;
        request.get_Uri(&uri);
        request.get_Method(&method);
        const std::string url = taken_text(uri);
        const auto entry = find_served_asset(scheme.table, url, taken_text(method));

        ICoreWebView2WebResourceResponse* response = nullptr;
        if (!entry) {
            environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &response);
            return ComRef<ICoreWebView2WebResourceResponse>(response);
        }
        std::string headers = "Content-Type: " + std::string(content_type_for(entry->path)) +
                              "\r\nContent-Length: " + std::to_string(entry->size);
        if (scheme.page_origin) headers += "\r\nAccess-Control-Allow-Origin: " + *scheme.page_origin;
        const ComRef<IStream> stream = asset_stream(*entry);
        environment->CreateWebResourceResponse(stream.get(), 200, L"OK", wide(headers).c_str(), &response);
        return ComRef<ICoreWebView2WebResourceResponse>(response);
    }
};

}  // namespace

PageWiring serve_page_scheme(ICoreWebView2Environment& environment, PageScheme scheme) {
    environment.AddRef();
    const auto served = std::make_shared<Served>(Served{ComRef<ICoreWebView2Environment>(&environment), std::move(scheme)});
    return [served](ICoreWebView2* view, Registrations& registrations) {
        if (FAILED(view->AddWebResourceRequestedFilter(filter().c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL))) return;
        registrations.on_teardown(
            [view] { view->RemoveWebResourceRequestedFilter(filter().c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL); });
        registrations.add(view, &ICoreWebView2::add_WebResourceRequested, &ICoreWebView2::remove_WebResourceRequested,
                          [served](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                              ICoreWebView2WebResourceRequest* request = nullptr;
                              if (FAILED(args->get_Request(&request)) || request == nullptr) return;
                              const ComRef<ICoreWebView2WebResourceRequest> held(request);
                              if (const auto response = served->respond(*request)) {
                                  args->put_Response(response.get());
                              }
                          });
    };
}

std::optional<std::string> origin_of_page(std::string_view page_url) {
    const auto url = parse_url(page_url);
    if (!url) return std::nullopt;
    return origin_of(*url);
}

}  // namespace ixel::win32
