// Executables of Config/catalog.json on Windows: what the process sampler
// reports is a drive or UNC path, so those are what the catalogue keeps.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "catalog_file.h"

namespace {

struct PathCase {
    const char* path;
    bool kept;
};

TEST(CatalogPathsOnWindows, KeepsDriveAndUncPathsOnly) {
    const std::vector<PathCase> cases = {
        {R"(C:\Program Files\Editor\editor.exe)", true},
        {"c:/tools/editor.exe", true},
        {R"(Z:\work\bin\bench_sleeper.exe)", true},
        {R"(\\server\share\editor.exe)", true},
        {"editor.exe", false},
        {R"(C:editor.exe)", false},  // relative to the drive's current folder
        {R"(\editor.exe)", false},   // relative to the current drive
        {"/usr/bin/editor", false},
        {R"(\\\editor.exe)", false},
        {"1:/x.exe", false},
        {"", false},
    };
    for (const PathCase& c : cases) {
        const std::string text =
            nlohmann::json{{"applications", {{{"id", "editor"}, {"executables", {c.path}}}}}}.dump();
        const auto entries = lxsuite::catalog::parseCatalog(text);
        ASSERT_EQ(entries.size(), 1u) << c.path;
        EXPECT_EQ(entries[0].executables, c.kept ? std::vector<std::string>{c.path} : std::vector<std::string>{})
            << c.path;
    }
}

}  // namespace
