#pragma once
// Ownership of the engine's user scripts, which are reference-counted boxed
// values rather than GObjects.
#include <webkit2/webkit2.h>

#include <memory>

namespace ixel::gtk {

struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const {
        if (script) webkit_user_script_unref(script);
    }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

}  // namespace ixel::gtk
