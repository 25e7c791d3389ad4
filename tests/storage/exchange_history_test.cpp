// A history is one file for both systems: what the Linux build wrote (the
// committed tests/data/history.linux.dat) reads the same in this build, and
// so does what this build writes. run-tests --windows hands the Windows
// build's file to the Linux build the other way round.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "contract_data.h"
#include "exchange_history.h"
#include "raw_database.h"
#include "suite_fixture.h"
#include "suite_fixture_system.h"

namespace fs = std::filesystem;

namespace {

std::string lines(const std::vector<std::string>& differences) {
    std::string out;
    for (const std::string& line : differences) out += "\n  " + line;
    return out;
}

class HistoryExchange : public ::testing::Test {
protected:
    void SetUp() override {
        lxtest::loadSuiteModules();
        folder_ = lxtest::sys::makeTemporaryFolder();
    }
    void TearDown() override { lxtest::sys::removeTree(folder_); }

    std::string file(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

TEST_F(HistoryExchange, TheHistoryTheLinuxBuildWroteReadsTheSame) {
    const std::string golden = lxtest::contractDataDir() + "/history.linux.dat";
    ASSERT_TRUE(fs::exists(golden)) << golden;
    const std::string before = lxtest::fileBytes(golden);
    const std::vector<std::string> differences = lxtest::readExchangeHistory(golden);
    EXPECT_TRUE(differences.empty()) << lines(differences);
    EXPECT_EQ(lxtest::fileBytes(golden), before) << "the reading changed the committed file";
}

TEST_F(HistoryExchange, WhatThisBuildWritesReadsTheSame) {
    const std::string written = file("history.dat");
    lxtest::writeExchangeHistory(written);
    const std::vector<std::string> differences = lxtest::readExchangeHistory(written);
    EXPECT_TRUE(differences.empty()) << lines(differences);
}

// The reading must tell a history that differs from the known rows in one
// value, and a file that is not such a history at all.
struct Fault {
    const char* name;
    const char* sql;  // applied to the written file; empty: not a history
    const char* said;
    friend void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
};

class HistoryExchangeFault : public HistoryExchange, public ::testing::WithParamInterface<Fault> {};

TEST_P(HistoryExchangeFault, IsToldApart) {
    const std::string written = file("history.dat");
    if (*GetParam().sql) {
        lxtest::writeExchangeHistory(written);
        lxtest::RawDatabase raw(written, lxtest::kExchangeKey);
        raw.exec(GetParam().sql);
    } else {
        std::ofstream(written, std::ios::binary) << std::string(4096, 'x');
    }
    const std::string said = GetParam().said;
    const std::vector<std::string> differences = lxtest::readExchangeHistory(written);
    EXPECT_TRUE(std::any_of(differences.begin(), differences.end(),
                            [&](const std::string& line) { return line.find(said) != std::string::npos; }))
        << "none says \"" << said << "\":" << lines(differences);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryExchangeFault,
    ::testing::Values(Fault{"oneNumber", "UPDATE app_record SET io = io + 1 WHERE id = 2", "app_record"},
                      Fault{"oneCharacter", "UPDATE proc_run SET appid = 'jp.example.x' WHERE id = 3", "proc_run"},
                      Fault{"oneRowFewer", "DELETE FROM system_score WHERE id = 3", "systemScoresSince"},
                      Fault{"otherVersion", "PRAGMA user_version = 1", "user_version"},
                      Fault{"notAHistory", "", "does not open with this build's key"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
