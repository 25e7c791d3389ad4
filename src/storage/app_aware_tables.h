// The five tables of the history, each column bound to its row-model member.
#pragma once
#include "storage/models.h"
#include "storage/sqlite/table.h"

namespace lxappaware {

const sqlite_helper::Table<ProcRunModel>& procRunTable();
const sqlite_helper::Table<AppDiagnosticModel>& appRecordTable();
const sqlite_helper::Table<ExceptionRecordModel>& exceptionRecordTable();
const sqlite_helper::Table<AppUsageTimeModel>& appUsageTimeTable();
const sqlite_helper::Table<SystemScoreModel>& systemScoreTable();

}  // namespace lxappaware
