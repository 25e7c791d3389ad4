// send_ctrl_c PID: Ctrl-C to the console of process PID, as a user pressing
// it there. A process of its own, since it has to leave its console for that
// one; exit code 0 when the event was sent.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const DWORD pid = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    ::FreeConsole();
    if (!::AttachConsole(pid)) return 3;
    // The event goes to every process of that console, this one included.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
    return sent ? 0 : 4;
}
