#include "desktop/quit_proof.hpp"

#include <sddl.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "system/system_text.hpp"

namespace ixel::win32 {
namespace {

// Per session ("Local\"), as the program's mutex.
std::wstring event_name(std::string_view app_id) { return L"Local\\" + wide(app_id) + L".quit"; }

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

// This process's user as an SID string ("S-1-5-21-…").
Result<std::wstring> own_user_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return fail(error_text(GetLastError()));
    UniqueHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return fail(error_text(GetLastError()));
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return fail(error_text(GetLastError()));
    }
    std::unique_ptr<wchar_t, LocalFreer> owned(text);
    return std::wstring(text);
}

}  // namespace

Result<QuitProof> QuitProof::hold(std::string_view app_id) {
    auto sid = own_user_sid();
    if (!sid) return fail("cannot read this account: ", sid.error().message);
    // Protected (no inherited entries): every right for this user, none for
    // anyone else.
    const std::wstring descriptor = L"D:P(A;;GA;;;" + *sid + L")";
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &raw, nullptr)) {
        return fail("cannot describe the quit event's rights: ", error_text(GetLastError()));
    }
    std::unique_ptr<void, LocalFreer> security(raw);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), raw, FALSE};
    QuitProof proof;
    proof.event_.reset(CreateEventW(&attributes, FALSE, FALSE, event_name(app_id).c_str()));
    const DWORD error = GetLastError();
    if (!proof.event_) return fail("cannot make the quit event: ", error_text(error));
    if (error == ERROR_ALREADY_EXISTS) return fail("the quit event's name is taken by another program");
    return proof;
}

bool QuitProof::take() { return event_ && WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

Result<void> give_quit_proof(std::string_view app_id) {
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, event_name(app_id).c_str()));
    if (!event || !SetEvent(event.get())) return fail(error_text(GetLastError()));
    return {};
}

}  // namespace ixel::win32
