// What stored files and other processes rely on, pinned by values worked out
// outside the code: the database key, the lock name, the key that seals the
// configuration, and files made by an earlier build that must still open.
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>
#include "contract_data.h"
#include "crypto.h"
#include "host/base_library.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/database_key.h"
#include "storage/database_lock_name.h"
#include "threshold/thresholds.h"

using namespace lxappaware;
namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Held as a std::string so that the cases can append to it: a line feed that must not matter, or a
// character that must lead to a different key.
const std::string kSeed = lxtest::kContractSeed;
// The key of account "tester" under that seed: the key of the golden history.
const std::string kTesterKey = "e664285ae3c30b60a7fa0541c8a39075534ad242deaa6190d078e2edad97ec7d";

// ---- The database key ----------------------------------------------------
// Worked out with (ID is the fingerprint of the fixed identifier text):
//   ID=$(printf '%s' '6F1C2A9E-3B47-4D8A-9E21-5C7B0D44A3F6' | openssl dgst -sha256 -r | cut -c1-64)
//     -> 5589f42ed61f2ffb07ab383656595628e60a4ebcc9eaadc972f60cd68330d9db
//   printf "$SEED|$ID|$ACCOUNT" | openssl dgst -sha256 -r     (ACCOUNT as UTF-8 bytes)
//   printf "$SEED|$ID" | openssl dgst -sha256 -r               (empty account)
struct KeyCase {
    // Becomes the last part of the test name, so it has to be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::string seedFile;  // Config/seed as stored
    std::string account;
    // The 64 hex digits of a SHA-256, kept as text because the digits themselves are the key, not
    // the 32 bytes they stand for.
    std::string key;
    // GoogleTest finds this function through the type and prints the case by its name instead of
    // dumping its bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the parameter through WithParamInterface, since StorageTest already brings the GoogleTest
// base class and TestWithParam would add a second one.
class DatabaseKeyContract : public lxtest::StorageTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DatabaseKeyContract, IsTheKnownValue) {
    // The seed has to be in place before the key is made, because the key is derived from the
    // stored file.
    home->writeFile("Config/seed", GetParam().seedFile);
    // Compared as an optional, so a key that could not be made fails the check instead of being
    // dereferenced.
    EXPECT_EQ(makeDatabaseKey(GetParam().account), std::optional<std::string>(GetParam().key));
}

// An empty account also drops the separator before it: the hash covers SEED|ID, not SEED|ID| with
// nothing behind it. The account with a non-ASCII letter is hashed by its UTF-8 bytes, two for
// that letter. A seed of one character is accepted as well. If one of these values changes,
// histories stored under the old key no longer open.
INSTANTIATE_TEST_SUITE_P(
    Known, DatabaseKeyContract,
    ::testing::Values(
        KeyCase{"account", kSeed, "tester", kTesterKey},
        // A seed file ending in a line feed (edited or restored by hand) gives the same key.
        KeyCase{"seedWithLineFeed", kSeed + "\n", "tester", kTesterKey},
        KeyCase{"emptyAccount", kSeed, "", "d9c9f61c9d2b5b0df3e3f9131be5f34fd46352eb6b247a282827c1f858bfe9d1"},
        KeyCase{"nonAsciiAccount", kSeed, "j\xC3\xBCrgen",
                "3a699d2910ce3ae27c3621a2282f085f71f66890edf4087f8da594389a72817e"},
        KeyCase{"shortSeed", "s", "tester", "fd4443127ee60a187925efa298f0d0096183c8c90a7a1631583c8cf2deae3337"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The lock name -------------------------------------------------------
// Worked out with (ASCII letters folded, other characters kept, UTF-16LE, no terminator):
//   printf "$PATH" | tr 'A-Z' 'a-z' | iconv -f UTF-8 -t UTF-16LE | openssl dgst -sha256 -r
struct LockNameCase {
    const char* name;
    // UTF-16, because the hash runs over the UTF-16LE bytes of the path.
    std::u16string path;
    std::u16string lockName;
    friend void PrintTo(const LockNameCase& c, std::ostream* os) { *os << c.name; }
};

class LockNameContract : public lxtest::StorageTest, public ::testing::WithParamInterface<LockNameCase> {};

// Compares the whole name, prefix included, since processes share a lock only when their names
// match to the last character.
TEST_P(LockNameContract, IsTheKnownValue) { EXPECT_EQ(makeDatabaseLockName(GetParam().path), GetParam().lockName); }

// Folding stops at ASCII: "Tester" is hashed as "tester", but U+00C4 keeps its upper case. A build
// that folded it too would arrive at another name and no longer exclude the processes that do not.
// The character outside the basic plane goes in as two code units, four bytes. An empty path still
// gets a name.
INSTANTIATE_TEST_SUITE_P(
    Known, LockNameContract,
    ::testing::Values(
        LockNameCase{"asciiFolded", u"/home/Tester/.local/share/lxsuite/Documents/Tester/appaware/appaware.dat",
                     u"Global\\VOK-LOCK-dfb7fc63e1bccc258a36dc76ddd01c8a4a0c9e2d37cdf64b1e961d97254b7c74"},
        // PATH='/home/\xc3\x84rger/Documents/\xf0\x9f\x98\x80/appaware/appaware.dat' (a surrogate pair)
        LockNameCase{"nonAsciiKept", u"/home/\u00C4rger/Documents/\U0001F600/appaware/appaware.dat",
                     u"Global\\VOK-LOCK-7b2b40d4dbbac7da66a5c0c4c98b1cfa752e9cd3c524a4ed162854920ccc695d"},
        LockNameCase{"emptyPath", u"",
                     u"Global\\VOK-LOCK-e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The key of a sealed configuration -----------------------------------
// "LXENC1" | salt (16) | nonce (12) | AES-256-GCM ciphertext | tag (16), the
// magic and salt authenticated; the key worked out with
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt key:$SEED -kdfopt hexsalt:$SALT
//     -kdfopt 'info:lxsuite sealed file v1' HKDF      (one line)
// The test seals with that key itself; the suite must open what it sealed.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "a0a1" gives the bytes 0xa0 and 0xa1. A single digit left over
    // at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Seals with OpenSSL directly and with a key handed in, so a mistake in the suite's own key
// derivation cannot cancel itself out. The key must be 32 bytes long, as AES-256 reads that many
// from the pointer whatever the string's length.
std::string sealWithKey(const std::string& key, const std::string& salt, const std::string& nonce,
                        const std::string& plain) {
    // Owned by a smart pointer, so the context is also freed when the function throws.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const std::string header = "LXENC1" + salt;
    // GCM adds no padding, so the ciphertext is exactly as long as the plain text.
    std::string body(plain.size(), '\0');
    unsigned char tag[16] = {};
    int length = 0;
    auto bytes = [](const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); };
    auto* out = reinterpret_cast<unsigned char*>(body.data());
    // The order matters. The nonce length is set before the nonce is handed over. The header goes
    // in with no output buffer, which makes it authenticated but not encrypted, and it must come
    // before the plain text. The tag can be fetched only after the final call. The first step that
    // fails ends the chain and leads to the exception.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(header), static_cast<int>(header.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) != 1)
        throw std::runtime_error("sealing failed");
    return header + nonce + body + std::string(reinterpret_cast<const char*>(tag), sizeof tag);
}

struct SealCase {
    const char* name;
    std::string saltHex;
    // Worked out for kSeed and the salt of the same case, so the two change together or not at
    // all.
    std::string keyHex;
    friend void PrintTo(const SealCase& c, std::ostream* os) { *os << c.name; }
};

// Needs no home folder: the seed is passed in as a string and no file is involved.
class SealedConfigKeyContract : public ::testing::TestWithParam<SealCase> {};

TEST_P(SealedConfigKeyContract, OpensWhatTheKnownKeySealed) {
    const std::string plain = "<ApplicationAware><SystemPerf/></ApplicationAware>\n";
    const std::string nonce = fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
    const std::string sealed = sealWithKey(fromHex(GetParam().keyHex), fromHex(GetParam().saltHex), nonce, plain);
    EXPECT_EQ(lxsuite::decryptWithSeed(sealed, kSeed), std::optional<std::string>(plain));
    // One more character in the seed gives another key, the tag no longer matches, and the result
    // is empty instead of garbled text.
    EXPECT_EQ(lxsuite::decryptWithSeed(sealed, kSeed + "x"), std::nullopt);
}

// Two salts under one seed lead to two different keys, so the salt read from the sealed bytes has
// to enter the derivation.
INSTANTIATE_TEST_SUITE_P(Known, SealedConfigKeyContract,
                         ::testing::Values(SealCase{"ascendingSalt", "000102030405060708090a0b0c0d0e0f",
                                                    "44bb52717b7d1ad4b4fa2a56beacb4867cae1407f5ab20281e8fb94f54bc4d54"},
                                           SealCase{
                                               "descendingSalt", "f0e0d0c0b0a090807060504030201000",
                                               "c9c88888610337aa9beacbad22d86c898db6bbc6310198dad3b04c5f8f7f276a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SealedConfigFormat, SealsInTheLayoutThatIsRead) {
    const std::string plain = "<ApplicationAware/>";
    const std::optional<std::string> sealed = lxsuite::encryptWithSeed(plain, kSeed);
    // The lines below dereference the result, so the test stops here when sealing fails.
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->substr(0, 6), "LXENC1");
    // Magic, salt, nonce, ciphertext and tag add up to 6 + 16 + 12 + 19 + 16 = 69 bytes for this
    // text. A padded ciphertext or an extra field would change the sum.
    EXPECT_EQ(sealed->size(), 6 + 16 + 12 + plain.size() + 16);
}

// ---- Files made by an earlier build --------------------------------------
// tests/data/README.md says how they were made.
const std::string kEditor = "com.example.editor";
// Contains a two-byte and a four-byte UTF-8 sequence, so text stored and read back has to survive
// beyond ASCII.
const std::string kOther = "org.example.\xC3\x84rger-\xF0\x9F\x98\x80";

// Every row of the golden history, columns in table order.
const Rows kProcRuns = {{"1", kEditor, "1700000000000", "1700000120000"},
                        {"2", kOther, "1700000030000", "1700000030000"}};
// The columns are id, appid, cpu, io, memory, timestamp and exception_type. The values include
// zeros and 2147483647, the largest signed 32-bit number.
const Rows kAppRecords = {{"1", kEditor, "12", "345", "7", "1700000060000", "0"},
                          {"2", kOther, "99", "2147483647", "100", "1700000060000", "0"},
                          {"3", kEditor, "0", "0", "1", "1700000120000", "3"}};
// The third column is the subject type, 1 for the system and 2 for applications; the fifth is the
// exception type and the last its value.
const Rows kExceptionRecords = {{"1", "system", "1", "1700000060000", "1", "95"},
                                {"2", "system", "1", "1700000120000", "3", "612"},
                                {"3", kEditor, "2", "1700000060000", "2", "88"},
                                {"4", kOther, "2", "1700000120000", "1", "100"}};
// The two stamps of editor are 86400000 ms apart, which is one day, so the same application has a
// row for each day.
const Rows kUsageTimes = {
    {"1", kEditor, "1699920000000", "3"}, {"2", kOther, "1699920000000", "1"}, {"3", kEditor, "1700006400000", "1"}};
const Rows kSystemScores = {
    {"1", "1700000060000", "87", "1"}, {"2", "1700000120000", "100", "0"}, {"3", "1700000180000", "0", "1"}};

// Widens each number to 64 bits first, so fields of different integer types all come out in the
// decimal form that the raw queries return.
std::string text(int64_t value) { return std::to_string(value); }

// Takes a copy so that it can sort by id: the expected rows are in that order, and the readers
// need not return theirs in it. The order of the fields must follow the constants above.
Rows rowsOf(std::vector<ProcRunModel> runs) {
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : runs) rows.push_back({text(r.id), r.appid, text(r.create_time), text(r.end_time)});
    return rows;
}

// The record keeps its timestamp ahead of cpu, io and memory, while the table has it behind them;
// the fields are put into table order here.
Rows rowsOf(std::vector<AppDiagnosticModel> records) {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : records)
        rows.push_back(
            {text(r.id), r.appid, text(r.cpu), text(r.io), text(r.memory), text(r.timestamp), text(r.exception_type)});
    return rows;
}

Rows rowsOf(std::vector<SystemScoreModel> scores) {
    std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    Rows rows;
    for (const auto& r : scores) rows.push_back({text(r.id), text(r.timestamp), text(r.score), text(r.warn)});
    return rows;
}

// Works on copies of the stored files inside the test's home folder, so a test may write to them
// and leave the originals as they are.
class GoldenFileTest : public lxtest::StorageTest {
protected:
    // Runs after the base set-up, so that the contract seed is the one in force when a test first
    // derives a key.
    void SetUp() override {
        StorageTest::SetUp();
        home->writeFile("Config/seed", kSeed);
    }

    // Creates the folders itself, because a test may install a file before anything has opened the
    // database there. The mode is set after copying, since a copy can take over the mode of its
    // source, which may be read-only.
    void install(const std::string& dataFile, const std::string& target) {
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(fs::path(lxtest::contractDataDir()) / dataFile, target, fs::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0600);
    }

    // Opened with the known key and iteration count, not through the code.
    std::unique_ptr<lxtest::RawDatabase> rawWithKnownKey() {
        auto raw = std::make_unique<lxtest::RawDatabase>(databasePath(lxtest::kContractAccount), "");
        // With SQLCipher the key comes first and the iteration count second, both ahead of the
        // first read. The key is derived when the first page is needed, and a count set later
        // would come too late for it.
        sqlite3_key(raw->handle(), kTesterKey.data(), static_cast<int>(kTesterKey.size()));
        raw->exec("PRAGMA kdf_iter = 10000");
        return raw;
    }

    // Called before the code under test touches the file and again afterwards, so a changed row or
    // schema version shows up in the second call.
    void expectEveryRow(lxtest::RawDatabase& raw) {
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
        EXPECT_EQ(raw.rows("SELECT id, appid, create_time, end_time FROM proc_run ORDER BY id"), kProcRuns);
        EXPECT_EQ(raw.rows("SELECT id, appid, cpu, io, memory, timestamp, exception_type FROM app_record "
                           "ORDER BY id"),
                  kAppRecords);
        EXPECT_EQ(raw.rows("SELECT id, subject, subject_type, timestamp, exception_type, exception_value "
                           "FROM exception_record ORDER BY id"),
                  kExceptionRecords);
        EXPECT_EQ(raw.rows("SELECT id, app_id, timestamp, duration FROM app_usage_time ORDER BY id"), kUsageTimes);
        EXPECT_EQ(raw.rows("SELECT id, timestamp, score, warn FROM system_score ORDER BY id"), kSystemScores);
    }
};

TEST_F(GoldenFileTest, AHistoryOfAnEarlierBuildOpensAndReadsBackRowByRow) {
    const std::string path = databasePath(lxtest::kContractAccount);
    install("appaware.dat", path);
    // Proves the installed file itself first. If this fails, the data file or the known key is at
    // fault and not the reading code.
    expectEveryRow(*rawWithKnownKey());

    {
        // Lives in a block of its own, so that the database is closed before the file is opened
        // again with the known key.
        auto db = AppAwareDB::create(lxtest::kContractAccount);
        const int64_t start = 1700000000000;
        // The range ends at 1700000200000, later than all stamps in the golden rows except the
        // second usage day of editor.
        const int64_t span = 200000;
        EXPECT_EQ(rowsOf(db->procRunsOverlapping(kEditor, start, span)), Rows{kProcRuns[0]});
        EXPECT_EQ(rowsOf(db->procRunsOverlapping(kOther, start, span)), Rows{kProcRuns[1]});
        EXPECT_EQ(rowsOf(db->appRecordsIn(kEditor, start, span)), (Rows{kAppRecords[0], kAppRecords[2]}));
        EXPECT_EQ(rowsOf(db->appRecordsIn(kOther, start, span)), Rows{kAppRecords[1]});
        // One system row of type 1, none of type 2 and one of type 3. The two application rows in
        // the same range are not counted.
        EXPECT_EQ(db->systemExceptionCountsIn(start, span), (std::vector<int32_t>{1, 0, 1}));
        EXPECT_EQ(db->appExceptionCountsIn(start, span), (std::map<std::string, int32_t>{{kEditor, 1}, {kOther, 1}}));
        // A length of 1 is enough, since the start is included: the range holds exactly the
        // millisecond of the stored row.
        EXPECT_EQ(db->appExceptionCount(kEditor, 2, 1700000060000, 1), 1);
        EXPECT_EQ(db->appExceptionCount(kOther, 1, 1700000120000, 1), 1);
        EXPECT_EQ(db->totalUsageTime(kEditor), 4);
        EXPECT_EQ(db->usageTimeByAppSince(0), (std::map<std::string, int64_t>{{kEditor, 4}, {kOther, 1}}));
        // The first usage day began before this start, so it is left out. That leaves 1 of the 4
        // for editor and nothing for the other application.
        EXPECT_EQ(db->usageTimeByAppSince(1700000000000), (std::map<std::string, int64_t>{{kEditor, 1}}));
        EXPECT_EQ(rowsOf(db->systemScoresSince(0)), kSystemScores);
        // The range ends at 1700000120000, the very stamp of the second score, and the end is
        // excluded, so only the first one is returned.
        EXPECT_EQ(rowsOf(db->systemScoresIn(1700000060000, 60000)), Rows{kSystemScores[0]});
        // Keys go on where the earlier build stopped.
        db->insertSystemScore({0, 1700000240000, 55, 0});
        ASSERT_TRUE(db->isOpen());
    }

    auto raw = rawWithKnownKey();
    EXPECT_EQ(raw->rows("SELECT id, timestamp, score, warn FROM system_score WHERE id > 3"),
              (Rows{{"4", "1700000240000", "55", "0"}}));
    // Takes the added row out again, so that the whole tables can be compared with the golden rows
    // once more.
    raw->exec("DELETE FROM system_score WHERE id = 4");
    expectEveryRow(*raw);
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".discard-"), std::string::npos) << entry.path();
}

TEST_F(GoldenFileTest, AHistoryOfAnEarlierBuildStaysClosedToAnotherSeed) {
    install("appaware.dat", databasePath(lxtest::kContractAccount));
    // One appended character is enough to make it another seed and therefore another key.
    home->writeFile("Config/seed", kSeed + "0");
    EXPECT_NE(keyFor(lxtest::kContractAccount), kTesterKey);
    // Opening does not fail yet. SQLCipher notices a wrong key only when it reads the first page,
    // so the exception is expected from the query below.
    lxtest::RawDatabase raw(databasePath(lxtest::kContractAccount), keyFor(lxtest::kContractAccount));
    EXPECT_THROW(raw.integer("PRAGMA user_version"), std::runtime_error);
}

TEST_F(GoldenFileTest, ASealedConfigurationOfAnEarlierBuildStillDecrypts) {
    const std::string path = home->file("Config/appaware.xml");
    install("appaware.xml", path);
    const std::string expected = lxtest::fileBytes(lxtest::contractDataDir() + "/appaware.plain.xml");
    // An empty or unreadable expectation would make the comparison below worthless, so the test
    // stops here.
    ASSERT_FALSE(expected.empty());

    std::string plain;
    EXPECT_EQ(host::decryptFile(path, plain), 0);
    EXPECT_EQ(plain, expected);

    // Goes one step further than the decryption: the same file is loaded through the configuration
    // reader and its values are checked.
    Thresholds record;
    ASSERT_TRUE(record.load());
    EXPECT_EQ(record.frequency, 90);
    EXPECT_EQ(record.time, 3);
    const auto editor = record.find(kEditor);
    ASSERT_TRUE(editor);
    // Both applications must resolve to equal entries, so the values checked next hold for the two
    // of them.
    EXPECT_EQ(record.find(kOther), editor);
    // The types in the expected tuple are spelled out to match the fields, 8 bits for the
    // percentages and 64 for the io limit.
    EXPECT_EQ(std::tie(editor->cpu, editor->cpuLevel, editor->memory, editor->memoryLevel, editor->io, editor->ioLevel),
              std::make_tuple(uint8_t{80}, 2, uint8_t{50}, 1, int64_t{700}, 3));
    ASSERT_TRUE(record.find(""));
    EXPECT_EQ(record.find("")->cpu, 95);
    ASSERT_TRUE(record.systemPerf);
    EXPECT_EQ(std::tie(record.systemPerf->cpu, record.systemPerf->memory, record.systemPerf->io),
              std::make_tuple(uint8_t{90}, uint8_t{85}, int64_t{1200}));
    // Stops the test before the index below could reach past the end.
    ASSERT_EQ(record.systemPerf->tiers.size(), 3u);
    EXPECT_EQ(std::tie(record.systemPerf->tiers[1].io, record.systemPerf->tiers[1].score), std::make_tuple(500, 60));

    // Comes last because everything above needs the right seed. The file was already decrypted
    // once in this process, so the call must go by the seed stored now and not by one remembered
    // from before.
    home->writeFile("Config/seed", kSeed + "0");
    EXPECT_NE(host::decryptFile(path, plain), 0);
}

}  // namespace
