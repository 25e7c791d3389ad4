#include "suite_fixture_system.h"

#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <vector>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace lxtest::sys {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0f]);
    }
    return out;
}

}  // namespace

std::string makeTemporaryFolder() {
    // %TEMP% is the user's own folder; a random name that nobody else made.
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path candidate = base / ("lxh-" + hex(randomBytes(6)));
        std::error_code error;
        if (fs::create_directory(candidate, error)) return utf8(candidate);
    }
    throw std::runtime_error("cannot make a folder under " + utf8(base));
}

void setEnvironment(const std::string& name, const char* value) {
    // Through the C runtime, which every module of the process shares
    // (msvcrt.dll): it updates both its own copy and the process block.
    // An empty value removes the variable.
    _wputenv_s(wide(name).c_str(), value ? wide(value).c_str() : L"");
}

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(count),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw std::runtime_error("BCryptGenRandom failed");
    return bytes;
}

// The temporary folder is the user's own; the owner-only descriptor of the
// suite's files is the modules' business, not the fixture's.
void restrictToOwner(const std::string&) {}

void makeOwnerFolder(const std::string& path) {
    std::error_code ignored;
    fs::create_directory(fs::path(wide(path)), ignored);
}

namespace {

// The SID of the user this process runs as, in a buffer of its own.
std::vector<unsigned char> currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::unique_ptr<void, decltype(&CloseHandle)> closer(token, &CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    std::vector<unsigned char> copy(GetLengthSid(sid));
    if (!CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid)) return {};
    return copy;
}

}  // namespace

int fileMode(const std::string& path) {
    const std::wstring name = wide(path);
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;
    const bool folder = (GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return -1;
    std::unique_ptr<void, decltype(&LocalFree)> release(descriptor, &LocalFree);
    std::vector<unsigned char> user = currentUserSid();
    // No DACL at all lets everyone in; a denial only ever narrows.
    bool ownerOnly = dacl != nullptr && !user.empty();
    for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            ownerOnly = false;
        } else if (static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            ownerOnly = EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), user.data()) != 0;
        } else if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_DENIED_ACE_TYPE) {
            ownerOnly = false;
        }
    }
    if (ownerOnly) return folder ? 0700 : 0600;
    return folder ? 0777 : 0666;
}

// Everything of the Windows build lies in one folder, the test's own.
std::string moduleDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw std::runtime_error("GetModuleFileNameW failed");
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return utf8(fs::path(path).parent_path());
}

std::string binDir() { return moduleDir(); }

void removeTree(const std::string& path) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(fs::u8path(path), error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        std::error_code ignored;
        if (fs::is_directory(fs::symlink_status(entry, ignored))) removeTree(utf8(entry));
        else fs::remove(entry, ignored);
    }
    std::error_code ignored;
    fs::remove(fs::u8path(path), ignored);
}

bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace lxtest::sys
