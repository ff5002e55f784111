// Path computations: well-known directories by the XDG rules and the path
// arithmetic in this system's (POSIX) style. They only compute text; nothing is created or read except the
// user-directory configuration file.
#include "builtins/shared.hpp"
#include "desktop/xdg_environment.hpp"
#include "ixel/paths.hpp"

namespace ixel::gtk {
namespace {

// Answers the path operations that pages call: a handler reads its arguments, hands them to the
// functions in paths and turns the outcome into a reply. An error result becomes a thrown
// CallFailed in answer, while is_absolute makes that step itself. The table at the end ties
// identifiers to handlers, and only its path.resolve entry passes on the process's working
// directory.
constexpr std::size_t kMaxPieces = 1024;

std::string current_directory() {
    GCharPtr cwd(g_get_current_dir());
    // An unknown working directory gives empty text, since a string must not be built from a null
    // pointer.
    return cwd ? cwd.get() : "";
}

CallReply answer(const Result<std::string>& result) {
    if (!result) throw args::CallFailed(result.error().message);
    return reply(*result);
}

constexpr paths::Style kStyle = paths::kNativeStyle;

std::string path_arg(const Call& call) { return args::text(call.args, "path"); }

CallReply resolve_directory(BuiltinState& state, const Call& call) {
    const std::string directory = args::text(call.args, "directory");
    const std::string below = args::optional_text(call.args, "path").value_or("");
    return answer(paths::well_known_directory(xdg_environment(), directory, state.context.settings.identifier, below));
}

CallReply is_absolute(BuiltinState&, const Call& call) {
    auto absolute = paths::is_absolute(kStyle, path_arg(call));
    // No value means the text holds a NUL byte; a relative path is a present value of false and is
    // answered normally.
    if (!absolute) throw args::CallFailed(std::string(paths::kNulByteError));
    return reply(*absolute);
}

constexpr OperationEntry kOperations[] = {
    {"path.resolve_directory", resolve_directory},
    {"path.resolve",
     [](BuiltinState&, const Call& call) {
         // The working directory is read on each call, so a change of it shows in the next answer.
         return answer(paths::resolve(kStyle, args::texts(call.args, "paths", kMaxPieces), current_directory()));
     }},
    {"path.join",
     [](BuiltinState&, const Call& call) { return answer(paths::join(kStyle, args::texts(call.args, "paths", kMaxPieces))); }},
    {"path.normalize", [](BuiltinState&, const Call& call) { return answer(paths::normalize(kStyle, path_arg(call))); }},
    {"path.dirname", [](BuiltinState&, const Call& call) { return answer(paths::dirname(kStyle, path_arg(call))); }},
    {"path.basename",
     [](BuiltinState&, const Call& call) {
         const std::string path = path_arg(call);
         return answer(paths::basename(kStyle, path, args::optional_text(call.args, "suffix").value_or("")));
     }},
    {"path.extname", [](BuiltinState&, const Call& call) { return answer(paths::extname(kStyle, path_arg(call))); }},
    {"path.is_absolute", is_absolute},
};

}  // namespace

OperationTable path_operations() { return kOperations; }

}  // namespace ixel::gtk
