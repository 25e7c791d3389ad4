// bench_sleeper: sleeps until it is ended (by bench_monitor's job object).
#include <windows.h>

int main() {
    for (;;) Sleep(INFINITE);
}
