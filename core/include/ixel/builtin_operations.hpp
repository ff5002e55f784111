#pragma once
// The built-in operations that pages may ask the shell for, by their stable
// dotted identifiers ("window.start_dragging"). The one table of them lives
// in core/src/builtin_operations.cpp: which exist, which group each belongs
// to, which are granted to pages, and what each does. The access table is
// built from it. The built-ins answer the granted ones from their tables of
// handlers, one per group file (core/src/builtins/<group>.cpp), and a test checks
// that those handle exactly the granted identifiers.
#include <span>
#include <string_view>

namespace ixel {

enum class OperationGroup {
    app,        // application information
    autostart,  // start at log-in
    event,
    shortcut,   // global shortcuts
    image,
    menu,
    path,
    resources,
    tray,
    webview,
    window,  // window queries and actions
};

struct BuiltinOperation {
    std::string_view id;  // "<group>.<name>", e.g. "window.set_size"
    OperationGroup group;
    bool granted;  // whether the program's access table grants it
    std::string_view summary;
};

// Every known built-in operation, granted ones first, in a fixed order.
std::span<const BuiltinOperation> builtin_operations();

// The entry with that identifier, if there is one.
const BuiltinOperation* find_builtin_operation(std::string_view id);

std::string_view group_name(OperationGroup group);

}  // namespace ixel
