/*
 * Reads files whole under a size limit and replaces them by way of a temporary file that only the
 * user may open. The replacement is written in bounded chunks, flushed and closed before it is
 * moved over the target. Failures become one-line messages made from the Windows error code, and a
 * temporary file that could not be moved is deleted.
 */
#include "file_bytes.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include <openssl/rand.h>

#include "owner_only_security_windows.h"
#include "unique_handle_windows.h"
#include "windows_files.h"
#include "windows_text.h"

namespace lxsuite {

namespace {

// Withholding one of these would make the open fail whenever another process already holds the
// file with that kind of access.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Six bytes become twelve hex digits, high half first: 0x3f gives "3f".
std::string randomSuffix() {
    unsigned char bytes[6];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Without random bytes, the low 48 bits of this mix serve instead. A repeated name cannot
        // overwrite a file, because replaceFileAtomically opens with CREATE_NEW.
        const auto fallback = static_cast<unsigned long long>(::GetTickCount64()) ^ ::GetCurrentProcessId();
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(fallback >> (8 * i));
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

}  // namespace

bool writeAllToHandle(HANDLE file, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB; 2.5 GiB
        // needs at least three calls.
        const size_t chunk = data.size() - done < (1u << 30) ? data.size() - done : (1u << 30);
        DWORD written = 0;
        if (!::WriteFile(file, data.data() + done, static_cast<DWORD>(chunk), &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool writeAllBytes(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const size_t chunk = data.size() - done < (1u << 30) ? data.size() - done : (1u << 30);
        // _write returns an int, and a chunk of 1 GiB still fits in it.
        const int n = ::_write(fd, data.data() + done, static_cast<unsigned int>(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes, std::string& error) {
    const UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = "cannot open " + path + ": " + systemMessage(::GetLastError());
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
            error = "cannot read " + path + ": " + systemMessage(::GetLastError());
            return std::nullopt;
        }
        // A successful read of zero bytes marks the end of the file.
        if (n == 0) return data;
        // Tested before the append, so a file of exactly `maxBytes` passes and one more byte
        // fails.
        if (data.size() + n > maxBytes) {
            error = "file too large: " + path;
            return std::nullopt;
        }
        data.append(buffer, n);
    }
}

// The mode has no Windows meaning: every file is the user's alone.
bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& error, mode_t /*mode*/) {
    // The same folder means the same volume, which the move needs because it does not allow
    // copying.
    const std::string temp = path + "." + randomSuffix();
    const std::wstring wideTemp = toWide(temp);
    OwnerOnlySecurity security;
    // A null pointer would make CreateFileW apply the default descriptor, so the write is refused
    // instead.
    if (!security.attributes()) {
        error = "cannot create " + temp + ": no security descriptor for the current user";
        return false;
    }
    UniqueHandle file(::CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = "cannot create " + temp + ": " + systemMessage(::GetLastError());
        return false;
    }
    bool ok = writeAllToHandle(file.get(), data) && ::FlushFileBuffers(file.get());
    // Saved at once, since closing the file may overwrite the last error.
    DWORD code = ok ? 0 : ::GetLastError();
    // The handle shares no access, so it must be closed before the file can be renamed.
    ok = file.closeNow() && ok;
    if (ok && ::MoveFileExW(wideTemp.c_str(), toWide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Zero means the write and flush succeeded, so the failure came from the close or the move.
    if (code == 0) code = ::GetLastError();
    error = "cannot write " + path + ": " + systemMessage(code);
    ::DeleteFileW(wideTemp.c_str());
    return false;
}

}  // namespace lxsuite
