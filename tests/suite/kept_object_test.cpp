// How the user centre keeps the objects it hands out: one per state, the
// previous ones for a grace period, none beyond it unless a caller holds one.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <lxsuite/refobject.h>

#include "common/ref_counted.h"
#include "lxaccount/kept_object.h"

namespace {

using namespace std::chrono_literals;

int live = 0;

class Named final : public lxsuite::RefCounted<Named, lxsuite::IRefObject> {
public:
    explicit Named(std::string name) : RefCounted(1), name_(std::move(name)) { ++live; }
    const std::string& value() const { return name_; }

private:
    friend class lxsuite::RefCounted<Named, lxsuite::IRefObject>;
    ~Named() { --live; }
    std::string name_;
};

using Kept = lxsuite::account::KeptObject<Named, std::string>;

class KeptObjectTest : public ::testing::Test {
protected:
    void SetUp() override { live = 0; }
    void TearDown() override { EXPECT_EQ(live, 0) << "the holder let every object go"; }
};

TEST_F(KeptObjectTest, TheSameStateGivesTheSameObject) {
    Kept kept(1h);
    Named* first = kept.get("ann");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kept.get("ann"), first);
    first->addRef();
    EXPECT_EQ(first->release(), 1);  // the holder's own reference
    EXPECT_EQ(live, 1);
}

TEST_F(KeptObjectTest, PreviousObjectsGoOnlyAfterTheGrace) {
    {
        Kept kept(1h);
        for (int i = 0; i < 50; ++i) kept.get(std::to_string(i));
        EXPECT_EQ(live, 50);  // a pointer handed out a moment ago stays valid
    }
    Kept kept(0s);
    for (int i = 0; i < 1000; ++i) kept.get(std::to_string(i % 2));
    // The current one and the one just retired; older ones are gone.
    EXPECT_LE(live, 2);
}

TEST_F(KeptObjectTest, AnObjectACallerHoldsOutlivesItsRetirement) {
    Kept kept(0s);
    Named* held = kept.get("ann");
    held->addRef();
    kept.clear();
    kept.get("bob");
    kept.get("cy");  // "ann" is past its grace and released by the holder
    EXPECT_EQ(held->value(), "ann");
    EXPECT_EQ(held->release(), 0);
    EXPECT_EQ(live, 2);
}

TEST_F(KeptObjectTest, ClearRetiresTheCurrentObject) {
    Kept kept(0s);
    ASSERT_NE(kept.get("ann"), nullptr);
    kept.clear();
    EXPECT_NE(kept.get("ann"), nullptr);
    kept.clear();
    kept.clear();
    EXPECT_EQ(live, 1);  // only the last "ann", retired
}

}  // namespace
