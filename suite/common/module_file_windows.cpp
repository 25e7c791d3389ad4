/*
 * Locates module folders and loads a module only after its file and folder pass checks of type,
 * owner and access list. checkPinned does the judging for both verifyModuleFile and
 * loadVerifiedModule: it opens the file, collects the accepted SIDs, then has judgeSecurity
 * examine the file and after it the folder. Its verdict comes with either a Windows error code or
 * a reason text, which the callers turn into their messages. Only the Ok verdict leads on to
 * LoadLibraryExW.
 */
#include "module_file.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/module.h"
#include "unique_handle_windows.h"
#include "windows_text.h"

namespace lxsuite {

using lxappaware::platform::moduleFileName;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\a\m.dll" gives "C:\a", "C:\m.dll" gives "C:\" and "m.dll" gives ".". A bare "C:" would mean
// the current folder of that drive instead of its root.
std::string folderPart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    // Keep the separator of a drive root ("C:\").
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

// Lets a unique_ptr free memory that Windows allocated with LocalAlloc, as GetSecurityInfo does
// for its descriptor.
struct LocalFreeDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// Who may have changed a module without being able to change the system:
// the user itself, LocalSystem, the Administrators and TrustedInstaller.
class TrustedSids {
public:
    TrustedSids() {
        HANDLE raw = nullptr;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
            const UniqueHandle token(raw);
            // The first call is expected to fail and only reports the size needed; the second
            // fills the buffer.
            DWORD size = 0;
            ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
            user_.resize(size);
            // An empty `user_` is the sign of failure that known() reads, so no half-filled buffer
            // may stay behind.
            if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user_.data(), size, &size)) user_.clear();
        }
        addWellKnown(WinLocalSystemSid);
        addWellKnown(WinBuiltinAdministratorsSid);
        PSID installer = nullptr;
        if (::ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer)) {
            const DWORD length = ::GetLengthSid(installer);
            const auto* bytes = static_cast<const unsigned char*>(installer);
            // The SID is copied because the converted one must go back through LocalFree.
            others_.emplace_back(bytes, bytes + length);
            ::LocalFree(installer);
        }
    }

    // False when the token gave no user; checkPinned then gives up instead of judging.
    bool known() const { return !user_.empty(); }

    // Compares whole SIDs and looks at no group membership, so a right granted to Everyone does
    // not match although the user belongs to it.
    bool trusted(PSID sid) const {
        if (!sid || !::IsValidSid(sid)) return false;
        // The buffer starts with a TOKEN_USER whose Sid pointer leads further into the same
        // buffer, so `user_` must not be resized or copied elsewhere once filled.
        if (!user_.empty() && ::EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) return true;
        for (const auto& other : others_)
            if (::EqualSid(sid, const_cast<unsigned char*>(other.data()))) return true;
        return false;
    }

private:
    void addWellKnown(WELL_KNOWN_SID_TYPE type) {
        // Starts at the largest size a SID can have and is cut to the size the call reports. A SID
        // that cannot be made is left out, which only narrows the accepted set.
        std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(sid.size());
        if (::CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
            sid.resize(size);
            others_.push_back(std::move(sid));
        }
    }

    std::vector<unsigned char> user_;
    std::vector<std::vector<unsigned char>> others_;
};

// Rights that let their holder change what a file holds, or swap a file of a
// folder for another.
constexpr ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                        WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Owned by a trusted SID and writable by nobody else. No DACL means
// everyone may do anything. `what` names the object in `reason`.
ModuleCheck judgeSecurity(HANDLE object, const TrustedSids& sids, const std::string& what, std::string& reason) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                          nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS) {
        return ModuleCheck::Failed;
    }
    // `owner` and `dacl` point into this one allocation, so it has to live until the function
    // returns.
    const std::unique_ptr<void, LocalFreeDeleter> descriptor(raw);
    // An owner can rewrite the access list even when no entry grants that, so the owner is judged
    // as well as the entries.
    if (!sids.trusted(owner)) {
        reason = what + " belongs to another user";
        return ModuleCheck::Unsafe;
    }
    // A missing list differs from an empty one: the empty list grants nothing and passes the loop
    // below with Ok.
    if (!dacl) {
        reason = what + " has no access list: anyone may change it";
        return ModuleCheck::Unsafe;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) return ModuleCheck::Failed;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Deny entries only take rights away, and inherit-only entries act on children and not on
        // this object.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored inside the entry from SidStart on, so that field's address serves as
        // the PSID. A Users entry with read rights alone passes, while one that adds
        // FILE_WRITE_DATA makes the object Unsafe.
        if ((allowed->Mask & kChangingRights) != 0 && !sids.trusted(reinterpret_cast<PSID>(&allowed->SidStart))) {
            reason = what + " is writable by others";
            return ModuleCheck::Unsafe;
        }
    }
    return ModuleCheck::Ok;
}

// Opens `path` itself (a link is opened, not followed) for its attributes
// and security; the handle's share mode keeps others from writing, renaming
// or deleting it while held.
UniqueHandle openPinned(const std::string& path, bool folder) {
    // Windows opens a directory handle only with FILE_FLAG_BACKUP_SEMANTICS, hence the extra flag
    // for folders.
    return UniqueHandle(::CreateFileW(
        toWide(path).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr));
}

// Gives its verdict along with the open file handle in `pin`, which the caller then owns. `reason`
// is filled for Unsafe; for NotFound and Failed the caller reads `error` instead.
ModuleCheck checkPinned(const std::string& path, UniqueHandle& pin, DWORD& error, std::string& reason) {
    pin = openPinned(path, false);
    if (!pin) {
        error = ::GetLastError();
        // A missing folder counts as NotFound just like a missing file.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ModuleCheck::NotFound
                                                                              : ModuleCheck::Failed;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (!::GetFileInformationByHandle(pin.get(), &file)) {
        error = ::GetLastError();
        return ModuleCheck::Failed;
    }
    // The link itself was opened, so its own attributes show up here, not those of its target.
    if ((file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        reason = "it is a link (a reparse point)";
        return ModuleCheck::Unsafe;
    }
    if ((file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || ::GetFileType(pin.get()) != FILE_TYPE_DISK) {
        reason = "it is not a regular file";
        return ModuleCheck::Unsafe;
    }
    const TrustedSids sids;
    // Without the user's SID, the user's own files would look foreign, so this ends as Failed and
    // not as Unsafe.
    if (!sids.known()) {
        error = ::GetLastError();
        return ModuleCheck::Failed;
    }
    ModuleCheck verdict = judgeSecurity(pin.get(), sids, "it", reason);
    if (verdict != ModuleCheck::Ok) {
        error = ::GetLastError();
        return verdict;
    }
    // Whoever may write the folder may swap the file after this check.
    const UniqueHandle folder = openPinned(folderPart(path), true);
    BY_HANDLE_FILE_INFORMATION dir{};
    if (!folder || !::GetFileInformationByHandle(folder.get(), &dir)) {
        error = ::GetLastError();
        return ModuleCheck::Failed;
    }
    if ((dir.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        reason = "its folder is not a directory";
        return ModuleCheck::Unsafe;
    }
    // The file has passed by now, so the folder's verdict becomes the final one.
    verdict = judgeSecurity(folder.get(), sids, "its folder " + folderPart(path), reason);
    if (verdict == ModuleCheck::Failed) error = ::GetLastError();
    return verdict;
}

}  // namespace

std::string moduleFolderOf(const void* address) {
    HMODULE module = nullptr;
    // The first flag makes the call take any address inside the module instead of a name; the
    // second leaves the reference count alone, so no FreeLibrary is due.
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module)) {
        return {};
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A full buffer means the name was cut off. The size doubles from 260 through 520 and so
        // on to 33280, where the limit below ends the search.
        if (length < buffer.size()) {
            const std::string path = fromWide(std::wstring_view(buffer.data(), length));
            // folderPart would answer "." for a bare name, but here an unknown folder must be
            // empty.
            return path.find_first_of("\\/") == std::string::npos ? std::string() : folderPart(path);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string resolveModuleDirectory(const std::string& moduleFolder, std::string_view directory) {
    // "mods/" turns into "mods" and then the module folder plus "\mods". Trailing separators go,
    // except in "C:\", where the last one marks the drive's root.
    std::string dir(directory);
    for (char& c : dir)
        if (c == '/') c = '\\';
    while (dir.size() > 1 && dir.back() == '\\' && !(dir.size() == 3 && dir[1] == ':')) dir.pop_back();
    if (dir.empty()) return moduleFolder;
    // "\\server\share" and "C:\mods" both count as absolute.
    const bool absolute = isSeparator(dir.front()) || (dir.size() >= 3 && dir[1] == ':' && isSeparator(dir[2]));
    if (absolute) return dir;
    if (moduleFolder.empty()) return {};
    return moduleFolder + "\\" + dir;
}

ModuleCheck verifyModuleFile(const std::string& path, std::string* reason) {
    UniqueHandle pin;
    DWORD error = 0;
    std::string why;
    const ModuleCheck check = checkPinned(path, pin, error, why);
    // For Ok `why` is empty, so a text left in `*reason` from an earlier call is cleared.
    if (reason) *reason = check == ModuleCheck::Failed || check == ModuleCheck::NotFound ? systemMessage(error) : why;
    return check;
}

ModuleLoad loadVerifiedModule(const std::string& folder, std::string_view suiteName) {
    ModuleLoad result;
    const std::string file = moduleFileName(suiteName);
    if (file.empty() || folder.empty()) {
        result.error = "invalid module name or folder";
        return result;
    }
    // A drive root such as "C:\" already ends in a separator and gets no second one.
    const std::string path = folder + (isSeparator(folder.back()) ? "" : "\\") + file;
    // Declared at function level, so the handle stays open until after the load.
    UniqueHandle pin;
    DWORD error = 0;
    std::string reason;
    result.check = checkPinned(path, pin, error, reason);
    switch (result.check) {
        case ModuleCheck::Ok:
            break;
        case ModuleCheck::NotFound:
            result.error = "module not found: " + path;
            return result;
        case ModuleCheck::Unsafe:
            result.error = "module " + file + " failed verification: " + path + ": " + reason;
            return result;
        case ModuleCheck::Failed:
            result.error = "cannot examine module " + path + ": " + systemMessage(error);
            return result;
    }
    // Loaded while the pin holds the checked file in place; its folder comes
    // first when its own imports are resolved.
    result.handle = ::LoadLibraryExW(toWide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!result.handle) {
        // Keeps the rule that Ok comes only with a handle.
        result.check = ModuleCheck::Failed;
        result.error = "cannot load module " + path + ": " + systemMessage(::GetLastError());
    }
    return result;
}

}  // namespace lxsuite
