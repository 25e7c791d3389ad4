/*
 * Runs a helper mode when started with --child, and the tests otherwise.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "child_process.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return lxtest::runChildMode(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
