// Config/account.json of the current suite home: who is signed in and whether
// this device is bound to a user. Read afresh at every call (the home can
// change between calls); a missing or malformed file (not a JSON object, or
// a member of the wrong type) reads as `valid` false. A stored user name that
// isValidUserName refuses reads as "" (for the bound user: not bound).
#pragma once
#include <string>
#include <string_view>

namespace lxsuite::account {

struct AccountState {
    bool valid = false;  // the file existed and parsed
    std::string user;    // the user signed in on this machine
    std::string deviceId;
    bool bound = false;
    std::string boundUser;
};

std::string accountFilePath();
AccountState readAccountState();
// Replaces the file as a whole (written beside it, then renamed).
bool writeAccountState(const AccountState& state);

// A user name becomes a folder name of the suite (Documents/<name>): 1 to 64
// of A-Z a-z 0-9 . _ @ -, not starting with '.' or '-', and on Windows none
// of its reserved names (CON, NUL, COM1, ...) nor one ending in '.'.
bool isValidUserName(std::string_view name);

// Name of the user running this process, "" when unknown.
std::string osUserName();
// A random UUID text (version 4), "" when no randomness is available.
std::string newDeviceId();

}  // namespace lxsuite::account
