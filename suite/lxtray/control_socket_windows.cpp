#include "control_socket.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/owner_only_security_windows.h"
#include "common/unique_handle_windows.h"
#include "common/windows_text.h"

namespace lxsuite::tray {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequest = 4096;
// A local client writes its line at once; a slow one must not hold the
// single loop, nor the shutdown behind it.
constexpr auto kRequestDeadline = std::chrono::seconds(2);
constexpr auto kReplyDeadline = std::chrono::seconds(2);
constexpr DWORD kBufferSize = 4096;
// The instance that waits for the next client and the one being served.
constexpr DWORD kInstances = 2;

DWORD millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

enum class Wait { Done, Failed, TimedOut, Interrupted };

// One overlapped read or write of `pipe`, waited for until `deadline` or
// until `interrupt` (which wins) is set. An operation that does not finish
// is cancelled and waited out, so `buffer` is free again on return.
class PipeIo {
public:
    explicit PipeIo(HANDLE pipe) : pipe_(pipe), event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    Wait read(char* buffer, DWORD size, DWORD& done, HANDLE interrupt, Clock::time_point deadline) {
        return run([&](OVERLAPPED* io) { return ::ReadFile(pipe_, buffer, size, nullptr, io); }, done, interrupt,
                   deadline);
    }
    Wait write(const char* data, DWORD size, DWORD& done, HANDLE interrupt, Clock::time_point deadline) {
        return run([&](OVERLAPPED* io) { return ::WriteFile(pipe_, data, size, nullptr, io); }, done, interrupt,
                   deadline);
    }

private:
    template <class Start>
    Wait run(Start start, DWORD& done, HANDLE interrupt, Clock::time_point deadline) {
        done = 0;
        if (!event_) return Wait::Failed;
        OVERLAPPED io{};
        io.hEvent = event_.get();
        ::ResetEvent(io.hEvent);
        if (!start(&io) && ::GetLastError() != ERROR_IO_PENDING) return Wait::Failed;
        Wait outcome = Wait::Done;
        HANDLE waits[2] = {interrupt, io.hEvent};
        const DWORD count = interrupt ? 2 : 1;
        const DWORD woke =
            ::WaitForMultipleObjects(count, interrupt ? waits : waits + 1, FALSE, millisecondsUntil(deadline));
        if (interrupt && woke == WAIT_OBJECT_0)
            outcome = Wait::Interrupted;
        else if (woke == WAIT_TIMEOUT)
            outcome = Wait::TimedOut;
        else if (woke == WAIT_FAILED)
            outcome = Wait::Failed;
        if (outcome != Wait::Done) ::CancelIoEx(pipe_, &io);
        // Also after a cancel: the operation must be over before `io` goes.
        const bool ok = ::GetOverlappedResult(pipe_, &io, &done, TRUE) != 0;
        if (outcome == Wait::Done && !ok) return Wait::Failed;
        return outcome;
    }

    HANDLE pipe_;
    lxsuite::UniqueHandle event_;
};

// Reverts the thread to the host's own identity; a thread that cannot must
// not go on as the client.
class Impersonation {
public:
    explicit Impersonation(HANDLE pipe) : active_(::ImpersonateNamedPipeClient(pipe) != 0) {}
    ~Impersonation() {
        if (active_ && !::RevertToSelf()) std::abort();
    }
    Impersonation(const Impersonation&) = delete;
    Impersonation& operator=(const Impersonation&) = delete;
    bool active() const { return active_; }

private:
    bool active_;
};

// The client's identity as the pipe reports it (impersonation at the level
// the client allows, identification at least), compared with ours.
bool clientIsOurUser(HANDLE pipe) {
    HANDLE raw = nullptr;
    {
        const Impersonation as(pipe);
        if (!as.active() || !::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &raw)) return false;
    }
    const lxsuite::UniqueHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
    return isCurrentUser(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

enum class Request { Line, TooLong, TimedOut, Interrupted };

// One line without its end (or what came before the client closed).
Request readRequest(PipeIo& io, HANDLE interrupt, Clock::time_point deadline, std::string& line) {
    char buffer[512];
    while (line.size() <= kMaxRequest) {
        DWORD got = 0;
        const Wait wait = io.read(buffer, sizeof buffer, got, interrupt, deadline);
        if (wait == Wait::Interrupted) return Request::Interrupted;
        if (wait == Wait::TimedOut) return Request::TimedOut;
        if (wait == Wait::Failed || got == 0) break;  // closed by the client
        line.append(buffer, got);
        if (line.find('\n') != std::string::npos) break;
    }
    const size_t end = line.find('\n');
    if (end == std::string::npos && line.size() > kMaxRequest) return Request::TooLong;
    if (end != std::string::npos) line.resize(end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Request::Line;
}

void sendReply(PipeIo& io, std::string reply, HANDLE interrupt, Clock::time_point deadline) {
    reply.push_back('\n');
    size_t sent = 0;
    while (sent < reply.size()) {
        DWORD done = 0;
        if (io.write(reply.data() + sent, static_cast<DWORD>(reply.size() - sent), done, interrupt, deadline) !=
                Wait::Done ||
            done == 0)
            return;
        sent += done;
    }
}

}  // namespace

struct ControlSocket::State {
    std::string path;
    std::wstring name;
    OwnerOnlySecurity security{OwnerOnlySecurity::Owner::User};
    // The instance a client connects to next; never closed before the next
    // one exists, so the name stays ours for the life of the host.
    lxsuite::UniqueHandle listening;
    lxsuite::UniqueHandle connectEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED connect{};
    bool connectPending = false;
    bool connected = false;

    lxsuite::UniqueHandle newInstance(bool first) {
        const DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        return lxsuite::UniqueHandle(::CreateNamedPipeW(
            name.c_str(), mode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            kInstances, kBufferSize, kBufferSize, 0, security.attributes()));
    }

    // A connect still pending on `listening` is cancelled and waited out.
    void endConnect() {
        if (!connectPending) return;
        ::CancelIoEx(listening.get(), &connect);
        DWORD ignored = 0;
        ::GetOverlappedResult(listening.get(), &connect, &ignored, TRUE);
        connectPending = false;
    }
};

ControlSocket::ControlSocket(std::string path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
    state_->name = toWide(state_->path);
    if (!state_->security.attributes() || !state_->connectEvent)
        throw std::runtime_error("cannot prepare " + state_->path);
    state_->listening = state_->newInstance(true);
    if (!state_->listening) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY)
            throw std::runtime_error("another process already holds " + state_->path);
        throw std::runtime_error("cannot create " + state_->path + ": " + systemMessage(error));
    }
}

ControlSocket::~ControlSocket() { state_->endConnect(); }

const std::string& ControlSocket::path() const { return state_->path; }

bool ControlSocket::waitForClient(intptr_t interrupt) {
    State& s = *state_;
    const HANDLE stop = reinterpret_cast<HANDLE>(interrupt);
    for (;;) {
        if (s.connected) return true;
        if (!s.listening) {
            s.listening = s.newInstance(false);
            if (!s.listening)
                throw std::runtime_error("cannot create " + s.path + ": " + systemMessage(::GetLastError()));
        }
        if (!s.connectPending) {
            s.connect = OVERLAPPED{};
            s.connect.hEvent = s.connectEvent.get();
            ::ResetEvent(s.connect.hEvent);
            if (::ConnectNamedPipe(s.listening.get(), &s.connect)) {
                s.connected = true;
                continue;
            }
            const DWORD error = ::GetLastError();
            if (error == ERROR_PIPE_CONNECTED) {
                s.connected = true;
                continue;
            }
            if (error == ERROR_NO_DATA) {  // came and went already
                ::DisconnectNamedPipe(s.listening.get());
                continue;
            }
            if (error != ERROR_IO_PENDING)
                throw std::runtime_error("cannot wait on " + s.path + ": " + systemMessage(error));
            s.connectPending = true;
        }
        HANDLE waits[2] = {stop, s.connectEvent.get()};
        const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        // A shutdown request goes before any client; the connect stays pending.
        if (woke == WAIT_OBJECT_0) return false;
        if (woke != WAIT_OBJECT_0 + 1) throw std::runtime_error("wait failed on " + s.path);
        DWORD ignored = 0;
        s.connectPending = false;
        if (::GetOverlappedResult(s.listening.get(), &s.connect, &ignored, FALSE))
            s.connected = true;
        else
            ::DisconnectNamedPipe(s.listening.get());
    }
}

void ControlSocket::serveOne(const Handler& handler, intptr_t interrupt) {
    State& s = *state_;
    if (!s.connected) return;
    s.connected = false;
    // The next instance first: the name is never without one of ours.
    const lxsuite::UniqueHandle client = std::exchange(s.listening, s.newInstance(false));
    const HANDLE stop = reinterpret_cast<HANDLE>(interrupt);
    PipeIo io(client.get());
    std::string line;
    const Request request = readRequest(io, stop, Clock::now() + kRequestDeadline, line);
    if (request == Request::Interrupted) {
        // One try, no waiting: the shutdown goes first.
        sendReply(io, "error the host is shutting down", nullptr, Clock::now());
        return;
    }
    // After the line: the client's identity is known once it has written.
    const bool ours = clientIsOurUser(client.get());
    std::string reply;
    if (!ours)
        reply = "error permission denied";
    else if (request == Request::TimedOut)
        reply = "error request timed out";
    else if (request == Request::TooLong)
        reply = "error request too long";
    else
        reply = handler(line);
    sendReply(io, std::move(reply), stop, Clock::now() + kReplyDeadline);
    // Closing (not disconnecting) the instance leaves the reply readable.
}

}  // namespace lxsuite::tray
