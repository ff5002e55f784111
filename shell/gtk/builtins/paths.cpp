// Path computations: well-known directories by the XDG rules and the path
// arithmetic in this system's (POSIX) style. They only compute text; nothing is created or read except the
// user-directory configuration file.
#include "builtins/shared.hpp"
#include "ixel/paths.hpp"

namespace ixel::gtk {
namespace {

constexpr std::size_t kMaxPieces = 1024;
constexpr std::size_t kMaxUserDirsFile = 64 * 1024;

std::string environment(const char* name) {
    const char* value = g_getenv(name);
    return value ? value : "";
}

paths::XdgEnvironment xdg_environment() {
    paths::XdgEnvironment env;
    // GLib falls back to the account database when HOME is unset.
    env.home = environment("HOME");
    if (env.home.empty()) env.home = g_get_home_dir();
    env.config_home = environment("XDG_CONFIG_HOME");
    env.data_home = environment("XDG_DATA_HOME");
    env.cache_home = environment("XDG_CACHE_HOME");
    env.state_home = environment("XDG_STATE_HOME");
    env.runtime_dir = environment("XDG_RUNTIME_DIR");
    env.tmpdir = environment("TMPDIR");
    auto config = paths::well_known_directory(env, "config", "-");
    if (config) env.user_dirs = read_regular_file(*config + "/user-dirs.dirs", kMaxUserDirsFile).value_or("");
    return env;
}

std::string current_directory() {
    GCharPtr cwd(g_get_current_dir());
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
    if (!absolute) throw args::CallFailed(std::string(paths::kNulByteError));
    return reply(*absolute);
}

constexpr OperationEntry kOperations[] = {
    {"path.resolve_directory", resolve_directory},
    {"path.resolve",
     [](BuiltinState&, const Call& call) {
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
