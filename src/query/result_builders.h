// Results made from reader output, shared by both session classes. Every
// array comes back floating; a failure while building frees what was made.
#pragma once
#include <map>
#include <string>
#include <vector>
#include <lxappaware/query.h>
#include "storage/models.h"

namespace lxappaware {

SystemScoreArray* makeScoreArray(const std::vector<SystemScoreModel>& rows);
// Items of types 1, 2, 3 from three counts; no items when there are none.
SystemExceptionArray* makeSystemExceptionArray(const std::vector<int32_t>& counts);
// Total of the counts, saturated at the 32-bit range.
int32_t sumOfCounts(const std::map<std::string, int32_t>& counts);

}  // namespace lxappaware
