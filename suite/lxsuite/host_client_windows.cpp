#include "host_client.h"

#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <memory>

#include "common/owner_only_security_windows.h"
#include "common/suite_home.h"
#include "common/unique_handle_windows.h"
#include "common/windows_text.h"

namespace lxsuite::tool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxReply = 4096;
// Between two tries of a pipe whose instances are all taken by other clients.
constexpr DWORD kBusyWaitMs = 1000;

DWORD millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// Whoever made the pipe first holds its name: ours only when our user owns
// it, which another user cannot make it say.
bool ownedByOurUser(HANDLE pipe) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, decltype(&::LocalFree)> release(descriptor, &::LocalFree);
    return isCurrentUser(owner);
}

// One overlapped transfer, finished or cancelled (and waited out) by
// `deadline`; the bytes moved, or -1.
long transfer(HANDLE pipe, bool writing, char* data, DWORD size, Clock::time_point deadline) {
    const lxsuite::UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return -1;
    OVERLAPPED io{};
    io.hEvent = event.get();
    const BOOL started =
        writing ? ::WriteFile(pipe, data, size, nullptr, &io) : ::ReadFile(pipe, data, size, nullptr, &io);
    if (!started && ::GetLastError() != ERROR_IO_PENDING) return -1;
    const bool done = ::WaitForSingleObject(io.hEvent, millisecondsUntil(deadline)) == WAIT_OBJECT_0;
    if (!done) ::CancelIoEx(pipe, &io);
    DWORD moved = 0;
    const bool ok = ::GetOverlappedResult(pipe, &io, &moved, TRUE) != 0;
    return done && ok ? static_cast<long>(moved) : -1;
}

}  // namespace

HostReply askHost(const std::string& request, int replySeconds) {
    HostReply reply;
    const std::string path = controlSocketPath();
    const std::wstring name = toWide(path);
    const auto deadline = Clock::now() + std::chrono::seconds(replySeconds);

    lxsuite::UniqueHandle pipe;
    for (;;) {
        // Identification only: the host may learn who we are, not act as us.
        pipe = lxsuite::UniqueHandle(
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_PIPE_BUSY) {
            reply.error = "the host is not running (no answer on " + path + "; start it with: lxsuite start)";
            return reply;
        }
        if (millisecondsUntil(deadline) == 0) {
            reply.error = "the host is busy (" + path + ")";
            return reply;
        }
        ::WaitNamedPipeW(name.c_str(), kBusyWaitMs);
    }
    if (!ownedByOurUser(pipe.get())) {
        reply.error = path + " is not served by a host of this user";
        return reply;
    }

    std::string line = request + "\n";
    for (size_t sent = 0; sent < line.size();) {
        const long n = transfer(pipe.get(), true, line.data() + sent, static_cast<DWORD>(line.size() - sent), deadline);
        if (n <= 0) {
            reply.error = "cannot send to the host";
            return reply;
        }
        sent += static_cast<size_t>(n);
    }
    line.clear();
    char buffer[512];
    while (line.find('\n') == std::string::npos && line.size() < kMaxReply) {
        const long n = transfer(pipe.get(), false, buffer, sizeof buffer, deadline);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = line.find('\n');
    if (end == std::string::npos) {
        reply.error = "no reply from the host";
        return reply;
    }
    line.resize(end);
    reply.reached = true;
    reply.line = line;
    return reply;
}

}  // namespace lxsuite::tool
