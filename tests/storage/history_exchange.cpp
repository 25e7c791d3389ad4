// Hands a history from one build to the other (Linux and Windows):
//   history_exchange write FILE   writes the known rows through this build
//   history_exchange read FILE    checks that FILE holds them, read by this build
// Exit status: 0 done and the same, 1 a difference or a failure (said on
// standard error), 2 wrong use. tests/data/README.md tells its part.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>
#include "common/module_set.h"
#include "exchange_history.h"
#include "suite_fixture.h"

int main(int argc, char** argv) {
    const bool write = argc == 3 && std::strcmp(argv[1], "write") == 0;
    const bool read = argc == 3 && std::strcmp(argv[1], "read") == 0;
    if (!write && !read) {
        std::cerr << "usage: history_exchange write|read FILE\n";
        return 2;
    }
    const std::string file = argv[2];
    try {
        std::string error;
        if (!lxsuite::loadSuiteModules(lxtest::buildModuleDir(), error))
            throw std::runtime_error("suite modules not loaded: " + error);
        if (write) {
            lxtest::writeExchangeHistory(file);
            std::cout << "history_exchange: wrote " << file << "\n";
            return 0;
        }
        const std::vector<std::string> differences = lxtest::readExchangeHistory(file);
        for (const std::string& line : differences) std::cerr << "history_exchange: " << file << ": " << line << "\n";
        if (!differences.empty()) return 1;
        std::cout << "history_exchange: " << file << " reads the same\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "history_exchange: " << e.what() << "\n";
        return 1;
    }
}
