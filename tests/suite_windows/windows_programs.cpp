#include "windows_programs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/windows_text.h"
#include "suite_fixture.h"

namespace lxtest {

namespace {

using Clock = std::chrono::steady_clock;

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring commandLine(const std::string& image, const std::vector<std::string>& args) {
    std::wstring line = quoted(lxsuite::toWide(image));
    for (const std::string& arg : args) line += L" " + quoted(lxsuite::toWide(arg));
    return line;
}

HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(lxsuite::toWide(path).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(std::filesystem::path(lxsuite::toWide(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Console programs write their lines in text mode, CRLF on Windows; the
// tests compare them as the Linux ones do.
std::string withLineFeeds(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out.push_back(text[i]);
    return out;
}

// Starts `image` with standard output and error into `output` (one file, or
// two); null on failure.
HANDLE start(const std::string& image, const std::vector<std::string>& args, HANDLE out, HANDLE err, DWORD flags,
             DWORD& pid) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine(image, args);
    if (!::CreateProcessW(lxsuite::toWide(image).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                          &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    pid = info.dwProcessId;
    return info.hProcess;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& scratchFolder, std::chrono::seconds timeout) {
    ProgramRun run;
    const std::string outPath = scratchFolder + "/run.out";
    const std::string errPath = scratchFolder + "/run.err";
    HANDLE out = inheritableFile(outPath);
    HANDLE err = inheritableFile(errPath);
    DWORD pid = 0;
    HANDLE process = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE
                         ? start(buildBinDir() + "/" + program, args, out, err, 0, pid)
                         : nullptr;
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    if (!process) return run;
    const DWORD millis = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count());
    if (::WaitForSingleObject(process, millis) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (::GetExitCodeProcess(process, &code)) run.exitCode = static_cast<int>(code);
    } else {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, INFINITE);
    }
    ::CloseHandle(process);
    run.out = withLineFeeds(readWhole(outPath));
    run.err = withLineFeeds(readWhole(errPath));
    return run;
}

ConsoleProcess::ConsoleProcess(const std::string& program, const std::vector<std::string>& args, std::string outputFile)
    : outputFile_(std::move(outputFile)) {
    HANDLE out = inheritableFile(outputFile_);
    if (out == INVALID_HANDLE_VALUE) return;
    DWORD pid = 0;
    const std::string image =
        program.find_first_of("/\\") == std::string::npos ? buildBinDir() + "/" + program : program;
    process_ = start(image, args, out, out, CREATE_NEW_CONSOLE, pid);
    pid_ = pid;
    ::CloseHandle(out);
}

ConsoleProcess::~ConsoleProcess() {
    if (!process_) return;
    if (!ended_) {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, INFINITE);
    }
    ::CloseHandle(process_);
}

int ConsoleProcess::waitExit(std::chrono::milliseconds timeout) {
    if (!process_) return -1;
    if (::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    ended_ = true;
    DWORD code = 0;
    return ::GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
}

int ConsoleProcess::stopWithCtrlC(std::chrono::milliseconds timeout) {
    if (!process_) return -1;
    const std::string folder = outputFile_.substr(0, outputFile_.find_last_of("/\\"));
    const ProgramRun sent = runProgram("send_ctrl_c.exe", {std::to_string(pid_)}, folder);
    if (sent.exitCode != 0) return -2;
    return waitExit(timeout);
}

std::string ConsoleProcess::output() const { return withLineFeeds(readWhole(outputFile_)); }

bool waitForPipe(const std::string& pipeName, ConsoleProcess& host, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (::WaitNamedPipeW(lxsuite::toWide(pipeName).c_str(), 0) || ::GetLastError() == ERROR_SEM_TIMEOUT)
            return true;
        if (host.waitExit(std::chrono::milliseconds(0)) != -1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string askPipe(const std::string& pipeName, const std::string& line) {
    const std::wstring name = lxsuite::toWide(pipeName);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_PIPE_BUSY) return "<no reply>";
        if (pipe == INVALID_HANDLE_VALUE) ::WaitNamedPipeW(name.c_str(), 1000);
    }
    if (pipe == INVALID_HANDLE_VALUE) return "<no reply>";
    const std::string request = line + "\n";
    DWORD written = 0;
    std::string reply;
    if (::WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), &written, nullptr)) {
        char buffer[256];
        DWORD got = 0;
        while (reply.find('\n') == std::string::npos && ::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) &&
               got > 0)
            reply.append(buffer, got);
    }
    ::CloseHandle(pipe);
    const size_t end = reply.find('\n');
    return end == std::string::npos ? "<no reply>" : reply.substr(0, end);
}

}  // namespace lxtest
