// Path computations: well-known directories by the desktop's folder
// settings and the path arithmetic in this system's native style. They only
// compute text; nothing is created.
#include "page_tables.hpp"
#include "ixel/paths.hpp"

namespace ixel::builtins {
namespace {

// Upper limit given to args::texts for the `paths` array, shared by resolve and join.
constexpr std::size_t kMaxPieces = 1024;

// Common ending of the text-valued operations: a failed computation becomes an error reply
// carrying its message and the call's arguments, a success replies with the text.
CallReply answer(const Call& call, const Result<std::string>& result) {
    if (!result) return args::failed(call.args, result.error().message);
    return reply(*result);
}

constexpr paths::Style kStyle = paths::kNativeStyle;

// An operation on the one `path` argument.
template <Result<std::string> (*compute)(paths::Style, std::string_view)>
CallReply on_path(BuiltinState&, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string path, args::text(call.args, "path"));
    return answer(call, compute(kStyle, path));
}

CallReply resolve_directory(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string directory, args::text(call.args, "directory"));
    IXEL_TRY_ASSIGN(const auto below, args::optional_text(call.args, "path"));
    // The application identifier comes from the settings, not from the page. An omitted `path` is
    // passed on as empty text.
    return answer(call, paths::well_known_directory(state.context.platform.path_environment(), directory, state.context.settings.identifier,
                                                    below.value_or("")));
}

CallReply is_absolute(BuiltinState&, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string path, args::text(call.args, "path"));
    // Two questions in one value: `!absolute` means that there is no answer, reported as the NUL
    // byte error, while `*absolute` is the answer. A relative path therefore replies false instead
    // of failing.
    auto absolute = paths::is_absolute(kStyle, path);
    if (!absolute) return args::failed(call.args, paths::kNulByteError);
    return reply(*absolute);
}

CallReply resolve(BuiltinState& state, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::string> pieces, args::texts(call.args, "paths", kMaxPieces));
    // The platform's current directory is handed in as an argument, which is what sets resolve
    // apart from join below.
    return answer(call, paths::resolve(kStyle, pieces, state.context.platform.current_directory()));
}

CallReply join(BuiltinState&, const Call& call) {
    IXEL_TRY_ASSIGN(const std::vector<std::string> pieces, args::texts(call.args, "paths", kMaxPieces));
    return answer(call, paths::join(kStyle, pieces));
}

CallReply basename(BuiltinState&, const Call& call) {
    IXEL_TRY_ASSIGN(const std::string path, args::text(call.args, "path"));
    IXEL_TRY_ASSIGN(const auto suffix, args::optional_text(call.args, "suffix"));
    return answer(call, paths::basename(kStyle, path, suffix.value_or("")));
}

// Unqualified names such as `join` are the handlers above, which read the arguments first; on_path
// wraps the single-argument functions of `paths` directly.
constexpr OperationEntry kOperations[] = {
    {"path.resolve_directory", resolve_directory},
    {"path.resolve", resolve},
    {"path.join", join},
    {"path.normalize", on_path<paths::normalize>},
    {"path.dirname", on_path<paths::dirname>},
    {"path.basename", basename},
    {"path.extname", on_path<paths::extname>},
    {"path.is_absolute", is_absolute},
};

}  // namespace

OperationTable path_operations() { return kOperations; }

}  // namespace ixel::builtins
