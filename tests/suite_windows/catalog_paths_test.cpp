// The catalogue on Windows keeps executables named by absolute Windows paths
// and drops the rest, as the Linux one does with paths not starting at '/'.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_file.h"

namespace {

TEST(CatalogWindowsPaths, KeepsAbsoluteExecutablesOnly) {
    struct Case {
        const char* path;
        bool kept;
    };
    const Case cases[] = {
        {"C:\\Program Files\\App\\app.exe", true},
        {"c:/tools/app.exe", true},
        {"\\\\server\\share\\app.exe", true},
        {"//server/share/app.exe", true},
        {"app.exe", false},
        {"\\app.exe", false},  // the current drive's root: no drive named
        {"C:app.exe", false},  // relative to the current folder of C:
        {"1:\\app.exe", false},
        {"/usr/bin/app", false},
        {"\\\\\\app.exe", false},  // three separators name no server
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string text = nlohmann::json{{"applications", {{{"id", "app"}, {"executables", {c.path}}}}}}.dump();
        const auto entries = lxsuite::catalog::parseCatalog(text);
        ASSERT_EQ(entries.size(), 1u) << c.path;
        EXPECT_EQ(entries[0].executables.size(), c.kept ? 1u : 0u) << c.path;
    }
}

}  // namespace
