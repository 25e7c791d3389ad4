// Turns one exception into its event-log entry and its history row.
#pragma once
#include <string>
#include <lxsuite/eventlog.h>
#include "monitor/exception.h"
#include "storage/models.h"

namespace lxappaware {

// The compact JSON document of the event: the catalogue texts of the
// application (when there is one) and "exception", "threshold", "value".
// Bytes that are not valid UTF-8 are replaced, never refused.
std::string exceptionDocument(const Exception& e);

// Inserts the event through `session` (dropped when null) and returns the
// exception_record row.
ExceptionRecordModel recordException(const Exception& e, lxsuite::IInsertSession* session);

}  // namespace lxappaware
