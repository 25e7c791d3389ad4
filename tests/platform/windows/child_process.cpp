/*
 * Starts and supervises helper processes for the Windows tests. A test makes a ReadyEvent, passes
 * its name to a ChildProcess, waits for the child to set it, and then kills the child or waits for
 * its exit code.
 */
#include "child_process.h"

#include <atomic>
#include "platform/windows/wide_text.h"

using lxappaware::platform::toWide;

namespace lxtest {

std::wstring ownImagePath() {
    wchar_t path[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length);
}

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and the one of Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ReadyEvent::ReadyEvent() {
    static std::atomic<int> counter{0};
    // The process id separates concurrent test runs, the counter separates events within one run.
    name_ = "Local\\lxaw-test-ready-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    // Manual reset keeps the event set, so a child that is ready before the wait begins is not
    // missed.
    event_ = CreateEventW(nullptr, TRUE, FALSE, toWide(name_).c_str());
}

ReadyEvent::~ReadyEvent() {
    if (event_) CloseHandle(event_);
}

bool ReadyEvent::waitFor(std::chrono::milliseconds timeout) const {
    return event_ && WaitForSingleObject(event_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

namespace {

std::wstring quoted(const std::wstring& arg) { return L"\"" + arg + L"\""; }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::wstring& image) {
    const std::wstring program = image.empty() ? ownImagePath() : image;
    std::wstring commandLine = quoted(program) + L" --child";
    for (const std::string& arg : args) commandLine += L" " + quoted(toWide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to the command line, hence the mutable buffer.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        startError_ = GetLastError();
        return;
    }
    // The process handle stays open for later waits and for the exit code.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
    if (!process_) return;
    if (waitExit(std::chrono::milliseconds(0)) == STILL_ACTIVE) kill();
    CloseHandle(process_);
}

void ChildProcess::kill() {
    if (!process_) return;
    TerminateProcess(process_, 9);
    WaitForSingleObject(process_, 10000);
}

DWORD ChildProcess::waitExit(std::chrono::milliseconds timeout) const {
    // A child that never started also gives 0, so check started() before trusting that as an exit
    // code.
    if (!process_) return 0;
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

}  // namespace lxtest
