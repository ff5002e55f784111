#pragma once
// The panel's top page on Windows: the facts of its navigations, which the
// browser rule keeps and the origin strip's button marks as the program's
// own load, and the origin strip itself, told of each page the panel
// commits. The panel's page view leaves the strip its height.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ixel/browser_policy.hpp"
#include "ixel/navigation_facts.hpp"
#include "ixel/result.hpp"
#include "page/page_view.hpp"
#include "window/origin_strip.hpp"

namespace ixel::win32 {

struct PanelTopSetup {
    const BrowserPolicy& policy;  // outlives the PanelTop
    std::string dashboard_url;
    std::string back_label;  // "Back to <product>"
    // The panel's page view, when it has one.
    std::function<PageView*()> view;
};

class PanelTop {
public:
    // The strip made hidden in `panel`, whose title is the panel's own.
    static Result<std::unique_ptr<PanelTop>> make(HWND panel, PanelTopSetup setup);

    const std::shared_ptr<NavigationFacts>& facts() const { return facts_; }
    // The panel committed the page at `url`: the strip and the title follow.
    void committed(const std::string& url);
    // Loads the dashboard again as the program's own load.
    void back();
    int strip_height() const { return strip_.height(); }
    void fit() { strip_.fit(); }
    const OriginStripWindow& strip() const { return strip_; }

private:
    PanelTop(PanelTopSetup setup, OriginStripWindow strip, std::string title);
    PanelTopSetup setup_;
    OriginStripWindow strip_;
    std::string title_;  // the panel's own
    std::shared_ptr<NavigationFacts> facts_ = std::make_shared<NavigationFacts>();
};

}  // namespace ixel::win32
