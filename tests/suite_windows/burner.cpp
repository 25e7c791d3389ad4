// A program that keeps one processor busy until it is ended: the watched
// application of the end-to-end run.
#include <cstdint>

int main() {
    volatile uint64_t sum = 0;
    for (uint64_t i = 0;; ++i) sum = sum + (i ^ (sum >> 3));
}
