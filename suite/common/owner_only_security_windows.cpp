#include "owner_only_security_windows.h"

#include <sddl.h>

#include <string>
#include <vector>

#include "unique_handle_windows.h"

namespace lxsuite {

namespace {

// The TOKEN_USER of this process, empty if unknown.
std::vector<unsigned char> currentTokenUser() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    const UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    return buffer;
}

// The SID of the user this process runs as, in its text form; "" if unknown.
std::wstring currentUserSid() {
    const std::vector<unsigned char> user = currentTokenUser();
    if (user.empty()) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text)) return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

}  // namespace

OwnerOnlySecurity::OwnerOnlySecurity(Owner owner) {
    const std::wstring sid = currentUserSid();
    if (sid.empty()) return;
    // Protected DACL: one entry, full access for the user, inherited by what
    // is created inside a folder made with it.
    const std::wstring sddl = (owner == Owner::User ? L"O:" + sid : std::wstring()) + L"D:P(A;OICI;FA;;;" + sid + L")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
        descriptor_ = nullptr;
        return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
    if (descriptor_) ::LocalFree(descriptor_);
}

bool isCurrentUser(PSID sid) {
    const std::vector<unsigned char> user = currentTokenUser();
    return sid && !user.empty() && ::IsValidSid(sid) &&
           ::EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) != 0;
}

}  // namespace lxsuite
