// The exception types of the history and the event log, with the unit of
// their figures: the share of the processors or of the memory in percent,
// I/O in MiB per sampling window.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace lxsuite::tool {

struct ExceptionKind {
    const char* name;  // processor, memory, I/O
    const char* unit;  // " %" or " MiB"
};

// nullopt for a type the plug-in does not record.
std::optional<ExceptionKind> exceptionKind(int64_t type);

// "2 memory" for a known type, the number alone otherwise; "-" for 0.
std::string exceptionTypeText(int64_t type);

}  // namespace lxsuite::tool
