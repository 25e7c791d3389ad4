// The fixed inputs behind the files in tests/data: they were made once, with
// this seed and account, and every later build must still read them.
#pragma once
#include <string>

namespace lxtest {

// Config/seed of the home the files were made in (no line feed).
inline constexpr const char* kContractSeed = "3f8a1c5e7b9d2f4a6c8e0b1d3f5a7c9e2b4d6f8a0c1e3b5d7f9a2c4e6b8d0f1a";
inline constexpr const char* kContractAccount = "tester";

// <source>/tests/data (set by CMake).
inline std::string contractDataDir() { return LXTEST_DATA_DIR; }

}  // namespace lxtest
