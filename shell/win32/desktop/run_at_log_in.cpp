#include "desktop/run_at_log_in.hpp"

#include <windows.h>

#include <utility>
#include <vector>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The first byte of the StartupApproved record; nullopt when there is none.
std::optional<BYTE> approval(const std::wstring& name) {
    BYTE record[16] = {};
    DWORD size = sizeof record;
    if (RegGetValueW(HKEY_CURRENT_USER, kApprovedKey, name.c_str(), RRF_RT_REG_BINARY, nullptr, record, &size) !=
            ERROR_SUCCESS ||
        size == 0) {
        return std::nullopt;
    }
    return record[0];
}

Error failure(std::string_view what, const std::string& name, LSTATUS status) {
    return fail("cannot ", what, " the start-at-log-in value ", name, ": ", error_text(static_cast<DWORD>(status)));
}

}  // namespace

RunAtLogIn::RunAtLogIn(std::string_view name, std::wstring command)
    : name_(name), wide_name_(wide(name)), command_(std::move(command)) {}

std::optional<bool> RunAtLogIn::is_enabled() const {
    DWORD size = 0;
    // Any value of that name counts: the user may have written it by hand.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kRunKey, wide_name_.c_str(), RRF_RT_ANY, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS) return std::nullopt;
    const auto approved = approval(wide_name_);
    return !approved || (*approved & 1) == 0;
}

Result<void> RunAtLogIn::enable() const {
    const auto bytes = static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t));
    if (const LSTATUS status =
            RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, wide_name_.c_str(), REG_SZ, command_.c_str(), bytes);
        status != ERROR_SUCCESS) {
        return failure("write", name_, status);
    }
    // A switch-off recorded earlier would keep the new value from starting.
    if (const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kApprovedKey, wide_name_.c_str());
        status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return failure("switch on", name_, status);
    }
    return {};
}

Result<void> RunAtLogIn::disable() const {
    if (const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, wide_name_.c_str());
        status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return failure("remove", name_, status);
    }
    return {};
}

std::wstring own_command() {
    std::vector<wchar_t> path(MAX_PATH);
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return L"\"" + std::wstring(path.data(), length) + L"\"";
        path.resize(path.size() * 2);
    }
}

}  // namespace ixel::win32
