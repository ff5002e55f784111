#include "desktop/panel_top.hpp"

#include <utility>

#include "ixel/origin_strip.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {

PanelTop::PanelTop(PanelTopSetup setup, OriginStripWindow strip, std::string title)
    : setup_(std::move(setup)), strip_(std::move(strip)), title_(std::move(title)) {}

Result<std::unique_ptr<PanelTop>> PanelTop::make(HWND panel, PanelTopSetup setup) {
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(panel)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(panel, title.data(), static_cast<int>(title.size()))));
    // The button reaches this object through the pointer made below; the
    // strip goes with it.
    auto back = std::make_shared<PanelTop*>(nullptr);
    auto strip = OriginStripWindow::make(panel, setup.back_label, [back] {
        if (*back != nullptr) (*back)->back();
    });
    if (!strip) return std::move(strip).error();
    std::unique_ptr<PanelTop> top(new PanelTop(std::move(setup), std::move(*strip), narrow(title)));
    *back = top.get();
    return top;
}

void PanelTop::committed(const std::string& url) {
    strip_.show(origin_strip(setup_.policy, url, title_));
    if (PageView* view = setup_.view ? setup_.view() : nullptr) view->fit_to_parent();
}

void PanelTop::back() {
    PageView* view = setup_.view ? setup_.view() : nullptr;
    webview2::ICoreWebView2* web_view = view ? view->web_view() : nullptr;
    if (web_view == nullptr) return;
    facts_->mark_program_load();
    web_view->Navigate(wide(setup_.dashboard_url).c_str());
}

}  // namespace ixel::win32
