/*
 * Carries out the history database's file operations, reporting failure as a Windows error code.
 * The owner-only calls and the identity query open the entry first and then work on that handle,
 * so what is inspected or given a new DACL is the very object opened, even if its path is renamed
 * meanwhile. Existence checks, removal and renaming go by path alone. The in-use test learns its
 * answer from whether an unshared open succeeds, and keeps no handle afterwards.
 */
#include "platform/storage_files.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

namespace {

// The SID of the user this process runs as, in `buffer`.
SystemError currentUserSid(std::vector<BYTE>& buffer, PSID& sid) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return static_cast<SystemError>(GetLastError());
    UniqueHandle token(rawToken);
    DWORD size = 0;
    // Expected to fail: a SID varies in length, so this call only fetches the size to allocate.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return static_cast<SystemError>(GetLastError());
    buffer.assign(size, 0);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return static_cast<SystemError>(GetLastError());
    // The SID lies inside `buffer`, so `sid` is good only while the caller keeps that buffer alive
    // and unresized.
    sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return 0;
}

// Replaces the entry's DACL with one that grants its user everything and no
// one else anything, inherited by nothing above it; what a folder holds
// inherits it.
SystemError makeOwnerOnly(HANDLE entry, bool folder) {
    std::vector<BYTE> userBuffer;
    PSID user = nullptr;
    if (const SystemError error = currentUserSid(userBuffer, user); error != 0) return error;
    // The ACE structure already counts the SID's first four bytes, so the sum leaves four spare: a
    // 28-byte SID gives 8 + 12 + 28 = 48.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    std::vector<BYTE> aclBuffer(aclSize, 0);
    auto* acl = reinterpret_cast<PACL>(aclBuffer.data());
    const DWORD inheritance = folder ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : 0;
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, inheritance, FILE_ALL_ACCESS, user))
        return static_cast<SystemError>(GetLastError());
    // The protected flag keeps the parent folder's inheritable entries out of the new DACL. The
    // error is the return value here, not GetLastError.
    return static_cast<SystemError>(SetSecurityInfo(entry, SE_FILE_OBJECT,
                                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                    nullptr, nullptr, acl, nullptr));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the entry itself, never what a link names.
UniqueHandle openEntry(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    // Backup semantics is what lets a folder open at all; the reparse flag opens a link itself.
    return UniqueHandle(CreateFileW(toWide(path).c_str(), access, share, nullptr, disposition,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

SystemError makeOwnerOnlyFile(const std::string& path) {
    // An existing file keeps its contents. WRITE_DAC is the right that replacing the DACL needs.
    UniqueHandle file = openEntry(path, READ_CONTROL | WRITE_DAC, kShareAll, OPEN_ALWAYS);
    if (!file) return static_cast<SystemError>(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file.get(), &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return ERROR_CANT_ACCESS_FILE;
    return makeOwnerOnly(file.get(), false);
}

SystemError makeOwnerOnlyFolder(const std::string& path) {
    UniqueHandle folder = openEntry(path, READ_CONTROL | WRITE_DAC, kShareAll, OPEN_EXISTING);
    if (!folder) return static_cast<SystemError>(GetLastError());
    return makeOwnerOnly(folder.get(), true);
}

bool entryExists(const std::string& path) { return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

SystemError removeFile(const std::string& path) {
    return DeleteFileW(toWide(path).c_str()) ? 0 : static_cast<SystemError>(GetLastError());
}

SystemError renameFile(const std::string& from, const std::string& to) {
    // An existing target file is replaced. Copying is not allowed, so a move to another volume
    // fails.
    return MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : static_cast<SystemError>(GetLastError());
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    // Asking for no access rights still permits reading the identity, even while another handle
    // denies sharing.
    UniqueHandle entry = openEntry(path, 0, kShareAll, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry || !GetFileInformationByHandle(entry.get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// SQLite opens its files sharing read and write but never delete, and keeps
// them open for the connection's life (the "-shm" index too): an open that
// shares nothing fails while any other handle is open.
bool someoneHasOpen(const std::string& path) {
    UniqueHandle probe(CreateFileW(toWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Only a sharing violation means in use; a missing file, such as an absent "-shm", answers
    // false.
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

bool otherProcessUsesDatabase(const std::string& databasePath) {
    return someoneHasOpen(databasePath) || someoneHasOpen(databasePath + "-shm");
}

}  // namespace lxappaware::platform
