// The real liblxcatalog.so against catalogues written into a temporary home.
#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lxsuite/catalog.h>

#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;

// Both pointers start null and stay null when the library or its symbol can't be found, so a
// failed load reaches the fixture as a null it can assert on.
struct Catalogue {
    lxsuite::ILocalAppCenter* center = nullptr;
    lxsuite::ILocalAppCenterEx* centerEx = nullptr;
};

// The static is filled once per process by the lambda, and later calls return a copy of the same
// two pointers. The tests therefore share one loaded module and whatever it has cached, which is
// why they write their own catalogue first. A failed load is remembered too and not tried again.
// The handle is not closed, so the pointers stay valid until the process ends.
Catalogue catalogueModule() {
    static Catalogue loaded = [] {
        Catalogue c;
        void* module = ::dlopen((lxtest::buildModuleDir() + "/liblxcatalog.so").c_str(), RTLD_NOW);
        if (!module) return c;
        auto get = reinterpret_cast<lxsuite::GetLocalAppCenterFn>(::dlsym(module, "GetLocalAppCenter"));
        auto getEx = reinterpret_cast<lxsuite::GetLocalAppCenterExFn>(::dlsym(module, "GetLocalAppCenterEx"));
        if (get) c.center = get();
        if (getEx) c.centerEx = getEx();
        return c;
    }();
    return loaded;
}

class CatalogModule : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use both
    // pointers without checking them again.
    void SetUp() override {
        auto c = catalogueModule();
        ASSERT_NE(c.center, nullptr) << ::dlerror();
        ASSERT_NE(c.centerEx, nullptr);
        center = c.center;
        centerEx = c.centerEx;
    }

    // gtest builds a new fixture object for each test, so each one starts with its own home while
    // the module behind the pointers stays the same.
    lxtest::SuiteHome home;
    lxsuite::ILocalAppCenter* center = nullptr;
    lxsuite::ILocalAppCenterEx* centerEx = nullptr;
};

// The first entry fills the fields the tests read, the second leaves most of them out. The icon
// text ends in a character outside the 16-bit range, so its UTF-16 form needs a surrogate pair:
// six units for the text before it plus two for the emoji.
constexpr const char* kTwoApps = R"({"applications": [
  {"id": "editor", "displayName": "Éditeur", "displayIcon": "icône-😀", "publisher": "Acme",
   "installLocation": "/opt/editor", "dataFolders": ["%appdata%/editor", "/var/tmp/editor"],
   "executables": ["/opt/editor/bin/editor", "/opt/editor/bin/editor-helper"]},
  {"id": "viewer", "displayName": "Viewer", "executables": ["/opt/viewer/viewer"]}
]})";

TEST_F(CatalogModule, FindsApplicationsByPathAndById) {
    home.writeCatalog(kTwoApps);
    ASSERT_EQ(center->count(), 2);

    // Looks up the second executable, so a match on the first path alone would not pass.
    lxsuite::IApplication* editor = center->findByPath("/opt/editor/bin/editor-helper");
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->appId(), "editor");
    EXPECT_STREQ(editor->displayName(), "Éditeur");
    EXPECT_EQ(std::u16string(editor->displayIcon()), u"icône-😀");
    EXPECT_STREQ(editor->publisher(), "Acme");
    EXPECT_STREQ(editor->installLocation(), "/opt/editor");
    ASSERT_EQ(editor->dataFolderCount(), 2);
    EXPECT_STREQ(editor->dataFolder(0), "%appdata%/editor");
    // The editor has two data folders, so the valid indexes are 0 and 1. Index 2 and a negative
    // index both give null.
    EXPECT_EQ(editor->dataFolder(2), nullptr);
    EXPECT_EQ(editor->dataFolder(-1), nullptr);
    ASSERT_EQ(editor->executableCount(), 2);
    EXPECT_STREQ(editor->executable(0), "/opt/editor/bin/editor");
    EXPECT_EQ(editor->executable(2), nullptr);

    // These compare pointers, not texts: within one load, both interfaces and the index lead to
    // the same object.
    EXPECT_EQ(center->findById("editor"), editor);
    EXPECT_EQ(centerEx->findById("editor"), editor);
    EXPECT_EQ(center->at(0), editor);
    EXPECT_STREQ(center->at(1)->appId(), "viewer");
    EXPECT_EQ(center->at(2), nullptr);
    // Missing texts are empty, never null.
    EXPECT_STREQ(center->findById("viewer")->publisher(), "");
    EXPECT_EQ(std::u16string(center->findById("viewer")->displayIcon()), u"");

    // Byte-exact: no case folding, no partial matches, nothing for null.
    for (const char* miss : {"/opt/editor/bin/EDITOR", "/opt/editor/bin", "editor", "/opt/editor/bin/editor/", ""})
        EXPECT_EQ(center->findByPath(miss), nullptr) << miss;
    EXPECT_EQ(center->findByPath(nullptr), nullptr);
    EXPECT_EQ(center->findById(nullptr), nullptr);
    EXPECT_EQ(centerEx->findById("Editor"), nullptr);
}

TEST_F(CatalogModule, MatchesThroughLinksEitherWay) {
    fs::path dir = home.file("programs");
    fs::create_directories(dir);
    std::ofstream(dir / "real-tool") << "#!/bin/sh\n";
    fs::create_symlink(dir / "real-tool", dir / "tool-link");
    std::ofstream(dir / "other") << "#!/bin/sh\n";
    fs::create_symlink(dir / "other", dir / "other-link");

    // One application names the real file, the other names a link.
    home.writeCatalog(R"({"applications": [
      {"id": "real", "executables": [")" +
                      (dir / "real-tool").string() + R"("]},
      {"id": "linked", "executables": [")" +
                      (dir / "other-link").string() + R"("]}]})");

    // The query is the link and the catalogue holds its target; the next lookup tests the reverse,
    // where the catalogue holds the link and the query is the target.
    auto* real = center->findByPath((dir / "tool-link").c_str());
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(real->appId(), "real");
    auto* linked = center->findByPath((dir / "other").c_str());
    ASSERT_NE(linked, nullptr);
    EXPECT_STREQ(linked->appId(), "linked");
    // The path operator doesn't normalise, so the query keeps its "/./" and differs as text from
    // the stored path although it names the same file.
    auto* dotted = center->findByPath((dir / "." / "real-tool").c_str());
    ASSERT_NE(dotted, nullptr);
    EXPECT_STREQ(dotted->appId(), "real");
}

TEST_F(CatalogModule, RewriteReloadsAndHeldObjectsOutliveIt) {
    home.writeCatalog(kTwoApps);
    lxsuite::IApplication* held = center->findById("editor");
    ASSERT_NE(held, nullptr);
    // This reference is what allows held to be read after the catalogue it came from has been
    // replaced. It is paired with the release at the end of the test.
    held->addRef();

    // Same length, so only the file's identity or time tells the change.
    std::string renamed = kTwoApps;
    // The accented capital takes two bytes in UTF-8, so the old name has 2 + 6 = 8 bytes, as many
    // as "Editor!!". The assertion below guards this if either text is edited.
    renamed.replace(renamed.find("Éditeur"), std::string("Éditeur").size(), "Editor!!");
    ASSERT_EQ(renamed.size(), std::string(kTwoApps).size());
    home.writeFile("Config/catalog.json", renamed);

    lxsuite::IApplication* fresh = center->findById("editor");
    ASSERT_NE(fresh, nullptr);
    // Comparing addresses means something here because held is still alive, so the new object
    // can't have been given the same memory.
    EXPECT_NE(fresh, held);
    EXPECT_STREQ(fresh->displayName(), "Editor!!");
    EXPECT_STREQ(held->displayName(), "Éditeur");
    EXPECT_STREQ(held->executable(1), "/opt/editor/bin/editor-helper");

    home.writeCatalog(R"({"applications": []})");
    EXPECT_EQ(center->count(), 0);
    EXPECT_EQ(center->findByPath("/opt/editor/bin/editor"), nullptr);
    EXPECT_STREQ(held->appId(), "editor");
    held->release();
}

TEST_F(CatalogModule, RewriteHiddenByCoarseTimestampsIsSeen) {
    // File systems with coarse timestamps give two quick writes the same
    // time; same size and same file then leave only the content to tell.
    std::string path = home.file("Config/catalog.json");
    home.writeCatalog(R"({"applications": [{"id": "aaaa"}]})");
    // Keeps the times of the first version so that they can be put back on the second.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // This lookup makes the module load the first version. Without it there would be no earlier
    // load for the rewrite to be hidden behind.
    ASSERT_NE(center->findById("aaaa"), nullptr);

    home.writeCatalog(R"({"applications": [{"id": "bbbb"}]})");
    // Both ids have four letters, so the size is unchanged, and restoring the modification time
    // removes that difference as well.
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(center->findById("aaaa"), nullptr);
    EXPECT_NE(center->findById("bbbb"), nullptr);
}

// A batch checks the file once: its lookups keep the load of its start,
// other threads and lookups after it see the file as it is.
TEST_F(CatalogModule, LookupBatchKeepsTheLoadOfItsStart) {
    // Opening a library that is already loaded returns the same instance, so these functions act
    // on the module that the fixture's center comes from.
    static auto* begin = reinterpret_cast<lxsuite::BeginLookupBatchFn>(
        ::dlsym(::dlopen((lxtest::buildModuleDir() + "/liblxcatalog.so").c_str(), RTLD_NOW), "BeginLookupBatch"));
    static auto* end = reinterpret_cast<lxsuite::EndLookupBatchFn>(
        ::dlsym(::dlopen((lxtest::buildModuleDir() + "/liblxcatalog.so").c_str(), RTLD_NOW), "EndLookupBatch"));
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    home.writeCatalog(kTwoApps);
    begin();
    begin();  // nested
    EXPECT_NE(center->findByPath("/opt/viewer/viewer"), nullptr);
    home.writeCatalog(R"({"applications": [{"id": "later", "executables": ["/opt/later"]}]})");
    // The file no longer has the viewer, but the batch still answers from the load it started
    // with. The next line checks the other half: the new entry is not visible yet.
    EXPECT_NE(center->findByPath("/opt/viewer/viewer"), nullptr);
    EXPECT_EQ(center->findByPath("/opt/later"), nullptr);
    // A batch belongs to the thread that began it, so this thread sees the new file at once. It is
    // joined before the batch ends, which keeps the order of the checks fixed.
    std::thread other([&] { EXPECT_NE(center->findByPath("/opt/later"), nullptr); });
    other.join();
    end();
    EXPECT_EQ(center->findById("later"), nullptr);  // still within the outer batch
    // Two begins need two ends: the first end took the depth from 2 to 1, this one takes it to 0
    // and the next lookup sees the rewritten file.
    end();
    EXPECT_NE(center->findById("later"), nullptr);
    EXPECT_EQ(center->findByPath("/opt/viewer/viewer"), nullptr);
    end();  // unpaired: nothing happens
    EXPECT_NE(center->findById("later"), nullptr);
}

TEST_F(CatalogModule, ExplicitReloadAndNewHomeAreSeen) {
    home.writeCatalog(kTwoApps);
    EXPECT_EQ(center->count(), 2);
    center->reload();
    EXPECT_EQ(center->count(), 2);
    {
        // Creating a second home makes it the current one, and leaving the block brings the first
        // back. The counts go 2, 0, 2 without a call to reload, so the module has to notice the
        // change of home itself.
        lxtest::SuiteHome other;  // no catalogue at all
        EXPECT_EQ(center->count(), 0);
        EXPECT_EQ(center->findById("editor"), nullptr);
    }
    EXPECT_EQ(center->count(), 2);
}

TEST_F(CatalogModule, MalformedFilesGiveAnEmptyCatalogue) {
    const char* cases[] = {
        "",
        "not json",
        R"({"applications": [{"id": "a")",  // cut short
        "[]",
        R"({"apps": []})",
        R"({"applications": 5})",
        R"({"applications": [1, "x", null, {"id": 3}, {"id": ""}, {"displayName": "no id"}]})",
    };
    for (const char* text : cases) {
        home.writeCatalog(text);
        EXPECT_EQ(center->count(), 0) << text;
        // One of the cases is cut off right after the id "a", so this shows that nothing is kept
        // from a file that breaks off midway.
        EXPECT_EQ(center->findById("a"), nullptr) << text;
    }
    // Good entries beside bad members survive; bad members read as empty.
    home.writeCatalog(R"({"applications": [
      {"id": "a", "displayName": 7, "dataFolders": "x", "executables": ["relative/tool", "/abs/tool", 9]}]})");
    auto* a = center->findById("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->displayName(), "");
    EXPECT_EQ(a->dataFolderCount(), 0);
    // Of the three executables the relative path and the number are dropped, which leaves
    // "/abs/tool" as the one at index 0.
    ASSERT_EQ(a->executableCount(), 1);
    EXPECT_EQ(center->findByPath("/abs/tool"), a);
    EXPECT_EQ(center->findByPath("relative/tool"), nullptr);
}

TEST_F(CatalogModule, FirstApplicationWinsForSharedIdsAndPaths) {
    home.writeCatalog(R"({"applications": [
      {"id": "one", "displayName": "first", "executables": ["/x/shared"]},
      {"id": "one", "displayName": "second", "executables": ["/x/second"]},
      {"id": "two", "executables": ["/x/shared"]}]})");
    EXPECT_STREQ(center->findById("one")->displayName(), "first");
    EXPECT_STREQ(center->findByPath("/x/shared")->appId(), "one");
    // The second entry loses its id to the first but is still part of the catalogue, and its own
    // path leads to it.
    EXPECT_STREQ(center->findByPath("/x/second")->displayName(), "second");
}

TEST_F(CatalogModule, LookupsRaceWithRewrites) {
    home.writeCatalog(kTwoApps);
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (auto* app = center->findByPath("/opt/editor/bin/editor")) {
                    app->addRef();
                    // Counts a lookup only when the object reads as a complete editor entry, so a
                    // half-loaded one would not add to found.
                    if (std::string(app->appId()) == "editor" && app->executableCount() == 2) ++found;
                    app->release();
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        std::string text = kTwoApps;
        // The numbers run from 1000 to 1199, four characters like "Acme", so the file keeps its
        // length through all 200 rewrites.
        text.replace(text.find("Acme"), 4, std::to_string(1000 + i));
        home.writeCatalog(text);
    }
    // Set after the last write, and the readers are joined before the checks, so the final lookup
    // runs alone and must see the last publisher, 1000 + 199.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_STREQ(center->findById("editor")->publisher(), "1199");
}

}  // namespace
