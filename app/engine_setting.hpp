#pragma once
// The web engine's setting for the whole process, the program's first
// action: media may start playing without a user gesture. It goes into the
// process environment before any web view or engine process exists, so
// every engine process (which inherits it) sees it, and replaces whatever
// the user's environment held. The Windows engine (WebView2) reads it;
// WebKitGTK does not, and gets the same effect from the views' settings.
namespace ixel {

inline constexpr const char* kEngineVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr const char* kEngineValue = "--autoplay-policy=no-user-gesture-required";

// Sets the variable; a failure is fatal, with a report naming the variable,
// the value and the system's error.
void set_engine_setting();

}  // namespace ixel
