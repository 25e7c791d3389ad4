// The history that the Linux and the Windows build hand each other: known
// rows written through the real storage under a fixed seed and account, and
// a reading of a given file that says where it differs from them. Both need
// the suite modules loaded (lxsuite::loadSuiteModules) and make their own
// temporary suite home; paths are UTF-8.
#pragma once
#include <string>
#include <vector>

namespace lxtest {

// The seed is that of the contract files (kContractSeed); the account's name
// is not ASCII: the key derives from its bytes, and a folder is named after it.
inline constexpr const char* kExchangeAccount = "j\xC3\xBCrgen";
// The key of that account under that seed, worked out outside the code
// (tests/storage/contract_test.cpp says how).
inline constexpr const char* kExchangeKey = "3a699d2910ce3ae27c3621a2282f085f71f66890edf4087f8da594389a72817e";

// Writes the known rows into a fresh history, closes it and copies the file
// (its write-ahead log folded in) to `file`. Throws std::exception.
void writeExchangeHistory(const std::string& file);

// Opens a copy of `file` as the account's history, with the key this build
// derives, and reads it straight through SQLCipher and through AppAwareDB;
// then adds one row. One line per difference from the known rows (none when
// the file reads the same); `file` itself is not changed. Throws only when
// no temporary suite home can be made.
std::vector<std::string> readExchangeHistory(const std::string& file);

}  // namespace lxtest
