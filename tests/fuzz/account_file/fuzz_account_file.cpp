// Config/account.json as the user centre, the host and the tool read it: any
// file reads as invalid or as a state whose binding names a user.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_home.h"
#include "lxaccount/account_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lxfuzz::FuzzHome& home = lxfuzz::FuzzHome::get();
    home.write("Config/account.json", std::string_view(reinterpret_cast<const char*>(data), size));

    const lxsuite::account::AccountState state = lxsuite::account::readAccountState();
    if (!state.valid && (state.bound || !state.user.empty() || !state.boundUser.empty())) abort();
    if (state.bound && state.boundUser.empty()) abort();
    // What was read can be written back and reads the same.
    if (state.valid && lxsuite::account::isValidUserName(state.boundUser) &&
        lxsuite::account::isValidUserName(state.user) && state.deviceId.find('\0') == std::string::npos) {
        if (!lxsuite::account::writeAccountState(state)) abort();
        const lxsuite::account::AccountState again = lxsuite::account::readAccountState();
        if (!again.valid || again.user != state.user || again.bound != state.bound ||
            again.boundUser != state.boundUser)
            abort();
    }
    return 0;
}
