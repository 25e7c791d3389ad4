// Catalogued children are forks of this program; the others run copies of
// /bin/sleep.
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/process.h"
#include "sleeper_pool.h"

extern char** environ;

namespace lxbench {

namespace fs = std::filesystem;

namespace {

constexpr int kUncataloguedNames = 25;

size_t listedProcesses() {
    std::vector<uint32_t> pids;
    lxappaware::platform::listProcessIds(pids);
    return pids.size();
}

}  // namespace

// A child's position decides its kind: even positions are forks, odd ones run a copied tool.
// Children are added and removed at the end only, so the mix stays even at any size.
struct SleeperPool::Children {
    std::vector<std::string> tools;
    std::vector<pid_t> pids;

    void resize(size_t count) {
        while (pids.size() > count) {
            kill(pids.back(), SIGKILL);
            // Without the wait the killed child would stay as a zombie and still be counted in the
            // process table.
            waitpid(pids.back(), nullptr, 0);
            pids.pop_back();
        }
        while (pids.size() < count) {
            pid_t pid = -1;
            if (pids.size() % 2 == 0) {
                pid = fork();
                if (pid == 0) {
                    // Ends the fork with its parent even if the destructor never runs. The loop
                    // below keeps the child from returning into the benchmark's code.
                    prctl(PR_SET_PDEATHSIG, SIGKILL);
                    for (;;) pause();
                }
            } else {
                // Position 1 takes tool 0, position 3 tool 1, and position 51 starts again at tool
                // 0.
                const std::string& tool = tools[pids.size() / 2 % tools.size()];
                char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("infinity"), nullptr};
                if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
            }
            // A failed start ends the growth, leaving the pool smaller than asked.
            if (pid < 0) break;
            pids.push_back(pid);
        }
    }
};

SleeperPool::SleeperPool(const std::string& folder) : children_(std::make_unique<Children>()) {
    for (int i = 0; i < kUncataloguedNames; ++i) {
        const fs::path tool = fs::path(folder) / ("tool-" + std::to_string(i));
        fs::copy_file("/bin/sleep", tool, fs::copy_options::overwrite_existing);
        children_->tools.push_back(tool.string());
    }
}

SleeperPool::~SleeperPool() { children_->resize(0); }

std::string SleeperPool::cataloguedImage() const { return fs::canonical("/proc/self/exe").string(); }

void SleeperPool::topUpTo(size_t total) {
    // The listing includes the pool's own children. With 260 listed and 40 of them ours, 220 are
    // others, and a target of 1000 asks for 780 children.
    const size_t others = listedProcesses() - children_->pids.size();
    children_->resize(total > others ? total - others : 0);
}

}  // namespace lxbench
