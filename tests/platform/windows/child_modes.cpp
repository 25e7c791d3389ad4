// What a helper process started by the tests does, by mode:
//   busy READY          touches 32 MiB, sets READY, then spins until killed
//   hold-lock NAME READY  takes the named lock, sets READY, sleeps until killed
//   take-lock NAME READY  sets READY, takes the named lock, exits 0 with it
//   hold-open PATH READY  opens the file as SQLite does, sets READY, sleeps
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>
#include "child_process.h"
#include "platform/named_lock.h"
#include "platform/windows/wide_text.h"

using lxappaware::platform::toWide;

namespace lxtest {

namespace {

void setReady(const char* name) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, toWide(name).c_str());
    if (!event) ExitProcess(3);
    SetEvent(event);
    CloseHandle(event);
}

[[noreturn]] void sleepForever() {
    for (;;) Sleep(INFINITE);
}

}  // namespace

int runChildMode(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[2];
    if (mode == "busy") {
        std::vector<char> memory(32u << 20);
        std::memset(memory.data(), 1, memory.size());
        setReady(argv[3]);
        volatile uint64_t sum = 0;
        for (;;)
            for (char c : memory) sum = sum + static_cast<unsigned char>(c);
    }
    if (argc < 5) return 2;
    if (mode == "hold-lock") {
        lxappaware::platform::NamedLock lock(argv[3], "");
        if (!lock.crossProcess()) return 4;
        lock.lock();
        setReady(argv[4]);
        sleepForever();
    }
    if (mode == "take-lock") {
        lxappaware::platform::NamedLock lock(argv[3], "");
        if (!lock.crossProcess()) return 4;
        setReady(argv[4]);
        lock.lock();
        lock.unlock();
        return 0;
    }
    if (mode == "hold-open") {
        HANDLE file = CreateFileW(toWide(argv[3]).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 5;
        setReady(argv[4]);
        sleepForever();
    }
    return 2;
}

}  // namespace lxtest

