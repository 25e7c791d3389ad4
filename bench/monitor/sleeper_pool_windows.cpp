// Catalogued children run bench_sleeper.exe beside this program; the others
// run copies of it. All of them are in a job that ends them when this
// process lets go of it, however it ends.
#include <windows.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/process.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "sleeper_pool.h"

namespace lxbench {

namespace fs = std::filesystem;
using lxappaware::platform::UniqueHandle;

namespace {

constexpr int kUncataloguedNames = 25;

size_t listedProcesses() {
    std::vector<uint32_t> pids;
    lxappaware::platform::listProcessIds(pids);
    return pids.size();
}

// Gives an empty string when the system call fails, and the sleeper's path is then relative to the
// current folder.
std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A returned length equal to the buffer size means the path was cut off, so the buffer is
        // doubled and the call repeated.
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path).parent_path().wstring();
        }
        path.resize(path.size() * 2);
    }
}

// The system ends the job's processes when its last handle closes, which also happens if this
// program crashes. If the job cannot be created the handle is empty and children start without it.
UniqueHandle killingJob() {
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

}  // namespace

// Even positions in `processes` run the sleeper itself, odd ones a renamed copy. Growing and
// shrinking at the end keeps the two kinds balanced.
struct SleeperPool::Children {
    std::wstring sleeper;
    std::vector<std::wstring> tools;
    UniqueHandle job = killingJob();
    std::vector<UniqueHandle> processes;

    bool start(const std::wstring& image) {
        // CreateProcessW may write to the command line, so it needs a buffer of its own; the
        // quotes keep a path with spaces in one piece.
        std::wstring commandLine = L"\"" + image + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(image.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                            nullptr, &startup, &info))
            return false;
        // Both handles are owned from here on. The thread's closes on return, the process's is
        // kept to end the child later.
        UniqueHandle process(info.hProcess);
        UniqueHandle thread(info.hThread);
        // In the job before it runs: it never outlives this program.
        if (job) AssignProcessToJobObject(job.get(), process.get());
        // The child was created suspended and would never run without this call.
        ResumeThread(thread.get());
        processes.push_back(std::move(process));
        return true;
    }

    void resize(size_t count) {
        while (processes.size() > count) {
            TerminateProcess(processes.back().get(), 9);
            // TerminateProcess returns before the process is gone. The wait, ten seconds at most,
            // keeps an ending child out of the next count.
            WaitForSingleObject(processes.back().get(), 10000);
            processes.pop_back();
        }
        while (processes.size() < count) {
            const bool catalogued = processes.size() % 2 == 0;
            // Position 49 takes tool 24 and position 51 tool 0 again. A failed start stops the
            // growth instead of retrying for ever.
            if (!start(catalogued ? sleeper : tools[processes.size() / 2 % tools.size()])) break;
        }
    }
};

SleeperPool::SleeperPool(const std::string& folder) : children_(std::make_unique<Children>()) {
    // The program must lie beside this one, since it is also the source of the copies: copy_file
    // throws when it is missing.
    children_->sleeper = (fs::path(ownFolder()) / L"bench_sleeper.exe").wstring();
    for (int i = 0; i < kUncataloguedNames; ++i) {
        // The folder is UTF-8, whereas a path built from a narrow string would be read in the
        // system's code page.
        const fs::path tool = fs::path(lxappaware::platform::toWide(folder)) / ("tool-" + std::to_string(i) + ".exe");
        fs::copy_file(children_->sleeper, tool, fs::copy_options::overwrite_existing);
        children_->tools.push_back(tool.wstring());
    }
}

// Ends the children while their handles are still held, since Windows will not delete the image
// file of a running process.
SleeperPool::~SleeperPool() { children_->resize(0); }

std::string SleeperPool::cataloguedImage() const { return lxappaware::platform::fromWide(children_->sleeper); }

void SleeperPool::topUpTo(size_t total) {
    // Our own children are in the listing and must be taken out, or each call would count them as
    // part of the machine's load.
    const size_t others = listedProcesses() - children_->processes.size();
    children_->resize(total > others ? total - others : 0);
}

}  // namespace lxbench
