#pragma once
// The web engine's setting for the whole process: media may start playing
// without a user gesture. The program puts it into its environment first of
// all (app/engine_setting.hpp), so every engine process inherits it; the
// Windows engine (WebView2) reads it, and the Windows desktop gives the
// same value to the engine's environment options as well. WebKitGTK does
// not read it and gets the same effect from the views' settings.
namespace ixel {

inline constexpr const char* kEngineVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
inline constexpr const char* kEngineValue = "--autoplay-policy=no-user-gesture-required";

}  // namespace ixel
