#pragma once
// What a desktop knows of one view's navigations, for the browser rule on
// its top page and its downloads: the page the view last committed (the
// view's own address moves to a page still loading), whether the load in
// flight is the program's own, and how recent navigation requests came
// about. Engines tell a request's gesture when it is made, not when its
// response arrives or turns into a download, so the requests are kept for
// a short while and looked up by address.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "ixel/browser_policy.hpp"

namespace ixel {

struct RequestFacts {
    bool user_gesture = false;
    bool revisit = false;   // a reload or a step through the history
    std::string referrer = {};  // the request's Referer; empty when it names none
};

class NavigationFacts {
public:
    // A navigation request for `uri`. A redirect keeps its request's
    // gesture and Referer (the engine reports none for the redirect
    // itself): the request with the same `navigation` id where the engine
    // numbers its navigations, else the last request.
    void requested(std::string uri, RequestFacts facts, bool redirect, std::uint64_t navigation = 0);

    // The view committed the document at `uri`; the program's load, if one
    // was in flight, has arrived.
    void committed(std::string uri);

    // The load in flight ended without a document (failed, cancelled).
    void load_ended() { program_load_ = false; }

    // The next load is the program's own, which no page started.
    void mark_program_load() { program_load_ = true; }

    // The URI of the page the view shows; empty before its first commit.
    const std::string& committed_uri() const { return committed_; }
    bool is_program_load() const { return program_load_; }

    // What was told of the last request for `uri`; nothing for a URI never
    // requested (or long ago).
    RequestFacts request_facts(std::string_view uri) const;

    // The top page's move to `uri` as the browser rule reads it, with the
    // request's Referer as the engine shows it at that point. Its views
    // point into these facts and `referrer`.
    TopNavigation top_navigation(std::string_view uri, std::string_view referrer) const;

    // Requests are looked up shortly after they were made: a few suffice.
    static constexpr std::size_t kRememberedRequests = 16;

private:
    struct Request {
        std::string uri;
        RequestFacts facts;
        std::uint64_t navigation = 0;
    };
    std::string committed_;
    bool program_load_ = false;
    std::deque<Request> requests_;
};

// What the program says when the rule refuses a move of the panel's top
// page or a download. Addresses are said by their origin alone: a sign-in
// address can carry a token in its path or query, which has no place in a
// log.
std::string refused_top_navigation_text(std::string_view referrer, std::string_view current,
                                        std::string_view target);
std::string refused_download_text(const DownloadStart& download);

}  // namespace ixel
