// This test program started again as a helper process ("--child MODE ..."),
// which runs one of the modes of child_modes.cpp and is killed or waited for.
#pragma once
#include <windows.h>
#include <chrono>
#include <string>
#include <vector>

namespace lxtest {

// The full path of this test program.
std::wstring ownImagePath();

// Whether the tests run under Wine, which shows less than Windows does (no
// processor time of other processes, no access checks for the owner).
bool underWine();

// A manual-reset event of a fresh name that a child sets once it is ready.
class ReadyEvent {
public:
    ReadyEvent();
    ~ReadyEvent();
    ReadyEvent(const ReadyEvent&) = delete;
    ReadyEvent& operator=(const ReadyEvent&) = delete;
    const std::string& name() const { return name_; }
    bool waitFor(std::chrono::milliseconds timeout) const;

private:
    std::string name_;
    HANDLE event_ = nullptr;
};

class ChildProcess {
public:
    // Starts `image` (this test program when empty) with "--child" and args.
    explicit ChildProcess(const std::vector<std::string>& args, const std::wstring& image = {});
    ~ChildProcess();  // kills the child when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD startError() const { return startError_; }
    uint32_t pid() const { return pid_; }
    // TerminateProcess and wait for the end.
    void kill();
    // The exit code, or STILL_ACTIVE when it has not ended within `timeout`.
    DWORD waitExit(std::chrono::milliseconds timeout) const;

private:
    HANDLE process_ = nullptr;
    uint32_t pid_ = 0;
    DWORD startError_ = 0;
};

// The child side: runs the mode named by argv[2]; its exit code.
int runChildMode(int argc, char** argv);

}  // namespace lxtest
