/*
 * Checks that the process-wide record, when nothing has been loaded, keeps its defaults and is the
 * same object on a second call.
 */
#include <gtest/gtest.h>

#include "threshold/thresholds.h"

using namespace lxappaware;

namespace {

TEST(ThresholdsWithoutHost, InstanceIsNotLoadedAndKeepsTheDefaults) {
    const Thresholds& record = Thresholds::instance();
    EXPECT_FALSE(record.loaded);
    EXPECT_EQ(record.frequency, 60);
    EXPECT_EQ(record.time, 1);
    EXPECT_TRUE(record.appThresholds.empty());
    EXPECT_EQ(record.systemPerf, nullptr);
    EXPECT_EQ(&Thresholds::instance(), &record);
}

}  // namespace
