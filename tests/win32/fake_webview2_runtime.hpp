#pragma once
// A fake WebView2 runtime DLL (fake_webview2_runtime.cpp) for the
// environment's and the page view's tests: it exports the loader's and the
// runtime client's entry points, records what it was handed, and completes
// the creation from the caller's message loop (a thread timer) with a fake
// environment, as the runtime completes it later. The environment makes a
// fake controller and web view the same way, which record what they are
// given (fake_view_record) and let the test fire the view's events. Records
// are read through fake_runtime_record and fake_view_record. Switches for a
// program run with the fake: the variable IXEL_FAKE_RUNTIME_REPORT_CLOSE
// set, each controller's Close writes "fake runtime: a controller closed"
// to standard error; IXEL_FAKE_RUNTIME_NEVER_COMPLETES set, an
// environment's creation is taken on and never completed.
#include <windows.h>

extern "C" {

struct FakeRuntimeRecord {
    char entry[64];  // the entry point called last
    bool from_loader;
    int runtime_kind;
    wchar_t user_data_folder[MAX_PATH];
    wchar_t browser_arguments[512];
    wchar_t target_version[64];
    // The custom scheme registered through the options (the first one).
    long schemes;
    wchar_t scheme[32];
    bool scheme_secure;
    bool scheme_authority;
    wchar_t scheme_origin[64];  // the first allowed origin
    long live_objects;  // the fake's COM objects alive (the environments)
    long held;          // references the fake holds on the caller's objects
};

// What the fake web view was given, cleared by each controller creation.
struct FakeViewRecord {
    HWND parent;
    RECT bounds;
    bool background_set;
    unsigned char background[4];  // A, R, G, B
    int script_enabled;           // -1 until set
    int web_messages_enabled;     // -1 until set
    int dev_tools_enabled;        // -1 until set
    wchar_t navigated[512];       // the last Navigate's URI
    bool closed;
    long handlers;  // event handlers registered and not yet removed
    long filters;   // resource filters added and not yet removed
    wchar_t filter[128];
    long held;      // references the fake holds on the caller's objects
    long scripts;   // scripts added to run on each new document
    long posted;    // web messages posted to the page
    // A composition controller (visual hosting) rather than a windowed one.
    bool composited;
    IUnknown* root_visual;  // the visual set as its root target, held
    long mouse_inputs;      // SendMouseInput calls, the last one's values below
    int mouse_kind;         // a COREWEBVIEW2_MOUSE_EVENT_KIND
    int mouse_keys;         // COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS
    unsigned mouse_data;
    POINT mouse_point;
    int visible;    // the controller's IsVisible as last put, -1 until put
};

// The answer a web view's resource request got.
struct FakeResponseRecord {
    bool answered;
    int status;
    wchar_t reason[32];
    wchar_t headers[1024];
    bool has_body;
    unsigned long long stat_size;  // the body stream's size as Stat gives it
    HRESULT read_result;           // the last Read's
    long body_size;
    unsigned char body[8192];
};

using FakeRuntimeRecordFunction = FakeRuntimeRecord* (*)();
using FakeRuntimeRefuseFunction = void (*)(HRESULT);
using FakeRuntimeDropFunction = void (*)();

// The fake's COM objects alive (environments, controllers, views...).
__declspec(dllexport) long fake_runtime_live();
__declspec(dllexport) FakeViewRecord* fake_view_record();
// Whether the environment offers composition controllers (it does unless
// told otherwise): an old runtime's does not.
__declspec(dllexport) void fake_view_offer_composition(bool offered);
// The composition controller's cursor becomes `cursor` and its cursor
// event fires.
__declspec(dllexport) void fake_view_cursor(HCURSOR cursor);
// The next controller creation fails at once with `error`, or (with
// `at_once` false) completes later with it.
__declspec(dllexport) void fake_view_refuse(HRESULT error, bool at_once);
// Fires the web view's resource request event for `uri` and `method`, and
// reads the response set (its body in reads of 1000 bytes).
__declspec(dllexport) void fake_view_request(LPCWSTR uri, LPCWSTR method, FakeResponseRecord* out);
// The last script added to run on each new document, and the web message
// posted `index`-th (from 0); empty when there is none.
__declspec(dllexport) LPCWSTR fake_view_script();
__declspec(dllexport) LPCWSTR fake_view_posted(long index);
// Fires the web view's web message event: a message from the page at
// `source`, `text` as a string (null: a message that is not one).
__declspec(dllexport) void fake_view_message(LPCWSTR source, LPCWSTR text);
// A navigation as the engine tells of it when it starts.
struct FakeNavigation {
    LPCWSTR uri;
    UINT64 id;
    bool user_gesture;
    bool redirected;
    LPCWSTR referrer;  // the request's Referer; null or empty: none
    bool frame;        // a frame's navigation, not the top frame's
};
// Fires the web view's navigation starting event (a frame's, for a frame);
// whether a handler cancelled it.
__declspec(dllexport) bool fake_view_navigation_starting(const FakeNavigation* navigation);
// Fires the content loading event of navigation `id`, which committed the
// document at `uri` (the view's Source from then on).
__declspec(dllexport) void fake_view_content_loading(UINT64 id, LPCWSTR uri);
// Fires the navigation completed event of navigation `id`.
__declspec(dllexport) void fake_view_navigation_completed(UINT64 id, bool success);
// Fires the web view's permission request for `kind` (a
// COREWEBVIEW2_PERMISSION_KIND) and gives the state it was set to.
__declspec(dllexport) int fake_view_permission(int kind);
// The same, asked by a frame whose document is at `requester` (null: the
// view's Source).
__declspec(dllexport) int fake_view_permission_from(int kind, LPCWSTR requester);
// Fires the web view's new window request for `uri`; whether it was marked
// handled.
__declspec(dllexport) bool fake_view_new_window(LPCWSTR uri, bool user_gesture);
// Fires the web view's download start for `uri`; whether it was cancelled
// (and `handled`, whether it was marked handled).
__declspec(dllexport) bool fake_view_download(LPCWSTR uri, bool* handled);
// The record (cleared by each call of an entry point).
__declspec(dllexport) FakeRuntimeRecord* fake_runtime_record();
// The next entry point call fails at once with `error` (S_OK: completes).
__declspec(dllexport) void fake_runtime_refuse(HRESULT error);
// The next creation is taken on, then let go of without completing it.
__declspec(dllexport) void fake_runtime_drop();
}
