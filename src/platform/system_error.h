// How every platform header reports failure: an operation that can fail
// returns a SystemError, 0 on success, else the system's own code (errno on
// Linux), which callers only log, compare with 0 or with a constant the
// header names. Questions ("does it exist?") return bool; lookups that may
// find nothing return an empty value. No exception leaves the platform.
#pragma once

namespace lxappaware::platform {

using SystemError = int;

}  // namespace lxappaware::platform
