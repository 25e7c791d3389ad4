// Makes the files of tests/data once, with today's build: the history of
// the contract tests (a few rows in every table, written by the real
// writers) and the sealed configuration. Not run by the tests; the files
// are committed, and must never be made again for an existing release.
//   make_contract_data <out folder>
// reads <out folder>/appaware.plain.xml, writes appaware.dat and appaware.xml.
#include <stdlib.h>
#include <sys/stat.h>
#include <filesystem>
#include <iostream>
#include "contract_data.h"
#include "crypto.h"
#include "module_set.h"
#include "storage/app_aware_db.h"
#include "suite_fixture.h"

using namespace lxappaware;
namespace fs = std::filesystem;

namespace {

// Non-ASCII on purpose: identifiers are stored as UTF-8 bytes.
const std::string kEditor = "com.example.editor";
const std::string kOther = "org.example.\xC3\x84rger-\xF0\x9F\x98\x80";

void writeHistory(AppAwareDB& db) {
    db.saveProcRuns(
        {{0, kEditor, 1700000000000, 1700000060000, false}, {0, kOther, 1700000030000, 1700000030000, false}});
    db.saveProcRuns({{0, kEditor, 1700000000000, 1700000120000, false}});  // the run goes on
    db.insertAppRecords({{0, kEditor, 1700000060000, 12, 345, 7, 0},
                         {0, kOther, 1700000060000, 99, 2147483647, 100, 0},
                         {0, kEditor, 1700000120000, 0, 0, 1, 3}});
    db.insertExceptionRecords({{0, "system", 1, 1700000060000, 1, 95},
                               {0, "system", 1, 1700000120000, 3, 612},
                               {0, kEditor, 2, 1700000060000, 2, 88},
                               {0, kOther, 2, 1700000120000, 1, 100}});
    for (int i = 0; i < 3; ++i) db.addUsageTime(kEditor, 1699920000000);
    db.addUsageTime(kOther, 1699920000000);
    db.addUsageTime(kEditor, 1700006400000);
    db.insertSystemScore({0, 1700000060000, 87, 1});
    db.insertSystemScore({0, 1700000120000, 100, 0});
    db.insertSystemScore({0, 1700000180000, 0, 1});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_contract_data <out folder>\n";
        return 2;
    }
    const fs::path out = argv[1];
    try {
        std::string error;
        if (!lxsuite::loadSuiteModules(lxtest::buildModuleDir(), error)) throw std::runtime_error(error);
        lxtest::SuiteHome home(lxtest::kContractAccount);
        home.writeFile("Config/seed", lxtest::kContractSeed);
        const std::string locks = home.file("locks");
        ::mkdir(locks.c_str(), 0700);
        setenv("LXSUITE_LOCK_DIR", locks.c_str(), 1);

        const std::string database =
            home.file(std::string("Documents/") + lxtest::kContractAccount + "/appaware/appaware.dat");
        {
            auto db = AppAwareDB::create(lxtest::kContractAccount);
            writeHistory(*db);
            if (!db->isOpen()) throw std::runtime_error("the history did not open");
        }
        // The last close checkpoints the log into the file and removes it.
        if (fs::exists(database + "-wal") || fs::exists(database + "-shm"))
            throw std::runtime_error("the write-ahead log was not folded into the file");
        fs::copy_file(database, out / "appaware.dat", fs::copy_options::overwrite_existing);

        if (!lxsuite::encryptFile((out / "appaware.plain.xml").string(), (out / "appaware.xml").string(),
                                  lxtest::kContractSeed, error))
            throw std::runtime_error(error);
        std::cout << "wrote " << (out / "appaware.dat").string() << " and " << (out / "appaware.xml").string() << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "make_contract_data: " << e.what() << "\n";
        return 1;
    }
}
