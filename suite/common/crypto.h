// Files sealed with the suite's security seed: AES-256-GCM under a key made
// by HKDF-SHA256 from the seed and a random per-file salt.
// Layout: "LXENC1" | salt (16) | nonce (12) | ciphertext | tag (16); the magic
// and salt are authenticated as associated data.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace lxsuite {

// nullopt when the seed is empty or the cipher fails.
std::optional<std::string> encryptWithSeed(std::string_view plain, std::string_view seed);
// nullopt for a foreign, truncated or altered text, or an empty seed.
std::optional<std::string> decryptWithSeed(std::string_view sealed, std::string_view seed);

// The seed of the current suite home (Config/seed without trailing line
// feeds); nullopt when unreadable or empty.
std::optional<std::string> readSuiteSeed();

// Reads `plainPath`, seals it with `seed` and writes `sealedPath` (0600,
// atomically). false with a one-line reason.
bool encryptFile(const std::string& plainPath, const std::string& sealedPath, std::string_view seed,
                 std::string& error);
// Seals `plain` with `seed` into `sealedPath` (0600, atomically).
bool encryptToFile(std::string_view plain, const std::string& sealedPath, std::string_view seed, std::string& error);
// Reads a file to be sealed, up to the largest size a sealed file holds.
std::optional<std::string> readPlainFile(const std::string& path, std::string& error);
// Reads and opens a sealed file. false with a one-line reason.
bool decryptFile(const std::string& sealedPath, std::string_view seed, std::string& plain, std::string& error);

}  // namespace lxsuite
