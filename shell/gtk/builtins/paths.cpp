// Path computations: well-known directories by the XDG rules and POSIX path
// arithmetic. They only compute text; nothing is created or read except the
// user-directory configuration file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    if (config.ok()) env.user_dirs = read_regular_file(config.path + "/user-dirs.dirs", kMaxUserDirsFile).value_or("");
    return env;
}

std::string current_directory() {
    GCharPtr cwd(g_get_current_dir());
    return cwd ? cwd.get() : "";
}

CallReply answer(const paths::PathResult& result) {
    if (!result.ok()) throw args::CallFailed(result.error);
    return reply(result.path);
}

std::string path_arg(const Call& call) { return args::text(call.args, "path"); }

CallReply resolve_directory(BuiltinState& state, const Call& call) {
    const std::string directory = args::text(call.args, "directory");
    const std::string below = args::optional_text(call.args, "path").value_or("");
    return answer(paths::well_known_directory(xdg_environment(), directory, state.context.settings.identifier, below));
}

CallReply is_absolute(BuiltinState&, const Call& call) {
    auto absolute = paths::is_absolute(path_arg(call));
    if (!absolute) throw args::CallFailed(std::string(paths::kNulByteError));
    return reply(*absolute);
}

constexpr OperationEntry kOperations[] = {
    {"path.resolve_directory", resolve_directory},
    {"path.resolve",
     [](BuiltinState&, const Call& call) {
         return answer(paths::resolve(args::texts(call.args, "paths", kMaxPieces), current_directory()));
     }},
    {"path.join",
     [](BuiltinState&, const Call& call) { return answer(paths::join(args::texts(call.args, "paths", kMaxPieces))); }},
    {"path.normalize", [](BuiltinState&, const Call& call) { return answer(paths::normalize(path_arg(call))); }},
    {"path.dirname", [](BuiltinState&, const Call& call) { return answer(paths::dirname(path_arg(call))); }},
    {"path.basename",
     [](BuiltinState&, const Call& call) {
         const std::string path = path_arg(call);
         return answer(paths::basename(path, args::optional_text(call.args, "suffix").value_or("")));
     }},
    {"path.extname", [](BuiltinState&, const Call& call) { return answer(paths::extname(path_arg(call))); }},
    {"path.is_absolute", is_absolute},
};

}  // namespace

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> contents;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= max_bytes) {
        std::string data;
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        bool failed = false;
        while (got < data.size()) {
            const ssize_t n = read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (!failed) {
            data.resize(got);  // a file that shrank meanwhile
            contents = std::move(data);
        }
    }
    close(fd);
    return contents;
}

OperationTable path_operations() { return kOperations; }

}  // namespace ixel::gtk
