// The plug-in's side of the reference rule, against a user centre built to
// it: one reference taken on each object received, released when done.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "counting_user_center.h"
#include "host/centres.h"

using namespace lxappaware::host;

namespace {

// Null when the module cannot be loaded.
lxtest::CountingCentreProbe* loadProbe() {
    // Runs once per process, and a failure is kept too. The module is never closed, so the host
    // layer can find it by name in each case, and its counts carry over from case to case.
    static lxtest::CountingCentreProbe* state = []() -> lxtest::CountingCentreProbe* {
        // Found afterwards by name, as the suite's lxaccount would be.
        void* module = ::dlopen(LXTEST_COUNTING_CENTRE, RTLD_NOW);
        if (!module) return nullptr;
        auto get = reinterpret_cast<lxtest::CountingCentreProbeFn>(::dlsym(module, "CountingCentreProbe"));
        return get ? get() : nullptr;
    }();
    return state;
}

// Valid only after SetUp has found the probe; a null result is not checked here.
lxtest::CountingCentreProbe& probe() { return *loadProbe(); }

class UserCentreRefs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(loadProbe(), nullptr) << LXTEST_COUNTING_CENTRE;
        probe().hasUser = true;
        probe().bound = true;
        for (lxtest::CountedState* s : {&probe().user, &probe().device}) {
            // The destroyed mark and the count are not reset, so damage done by one case stops the
            // later ones here instead of being hidden.
            ASSERT_FALSE(s->destroyed) << "an earlier case destroyed the centre's object";
            // Higher than any count these cases should reach, so the first text call replaces it.
            s->lowestInUse = 1000;
            s->textCalls = 0;
        }
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed to load the module, and probe() would then
        // dereference null.
        if (!loadProbe()) return;
        for (lxtest::CountedState* s : {&probe().user, &probe().device}) {
            EXPECT_EQ(s->count.load(), 1) << "the centre's own reference only";
            EXPECT_FALSE(s->destroyed);
            EXPECT_FALSE(s->usedAfterDestroyed);
        }
    }
};

TEST_F(UserCentreRefs, TheUserIsHeldWhileItsNameIsRead) {
    ASSERT_NE(userCenter(), nullptr);
    EXPECT_EQ(currentUserName(), "counted-user");
    EXPECT_EQ(probe().user.textCalls.load(), 1);
    EXPECT_EQ(probe().user.lowestInUse.load(), 2);  // the centre's and ours
    EXPECT_EQ(probe().user.count.load(), 1);
}

TEST_F(UserCentreRefs, TheBindingIsHeldWhileItIsRead) {
    EXPECT_EQ(currentDeviceId(), "counted-device");
    // A reading of 1 would mean that the text was read on the centre's reference alone.
    EXPECT_EQ(probe().device.lowestInUse.load(), 2);
    EXPECT_EQ(probe().device.count.load(), 1);
    EXPECT_TRUE(deviceBound());
    EXPECT_EQ(probe().device.count.load(), 1);
}

TEST_F(UserCentreRefs, ManyCallsLeaveTheCountWhereItWas) {
    // Repetition makes a small imbalance plain: one user reference leaked per call would leave
    // 1001, and one released too many would mark the object destroyed.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(currentUserName(), "counted-user");
        ASSERT_EQ(currentDeviceId(), "counted-device");
        ASSERT_TRUE(deviceBound());
    }
    EXPECT_EQ(probe().user.count.load(), 1);
    EXPECT_EQ(probe().device.count.load(), 1);
}

TEST_F(UserCentreRefs, NoUserAndNoBindingGiveEmptyTexts) {
    probe().hasUser = false;
    probe().bound = false;
    EXPECT_EQ(currentUserName(), "");
    EXPECT_EQ(currentDeviceId(), "");
    EXPECT_FALSE(deviceBound());
    // With no object handed out, no text may be asked for.
    EXPECT_EQ(probe().user.textCalls.load(), 0);
    EXPECT_EQ(probe().device.textCalls.load(), 0);
}

}  // namespace
