// Reference counting of the objects the query interface hands out, and the
// array contract, on the library's own classes.
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <lxappaware/query.h>
#include "query/lx_array.h"

namespace {

// A score record that reports its destruction.
class ProbeScore final : public LX::RefObject<ProbeScore, lxappaware::SystemScore> {
public:
    // The list belongs to the test and must outlive the object, because the destructor writes to
    // it. The tags show which objects died and in what order.
    ProbeScore(std::vector<int>& deaths, int tag) : deaths_(deaths), tag_(tag) {}
    ~ProbeScore() override { deaths_.push_back(tag_); }
    int64_t getTimestamp() override { return tag_; }
    int32_t getWarn() override { return 0; }
    int32_t getScore() override { return tag_; }

private:
    std::vector<int>& deaths_;
    const int tag_;
};

enum class Op { AddRef, Release };

// The ops run in order, and releaseResults lists what each release returned. That is the count
// before it was lowered, so the release that destroys the object returns 1.
struct RefCase {
    const char* name;
    std::vector<Op> ops;
    std::vector<int32_t> releaseResults;
    bool destroyed;
};

class RefCountTable : public ::testing::TestWithParam<RefCase> {};

TEST_P(RefCountTable, FollowsTheFloatingAlgorithm) {
    const RefCase& c = GetParam();
    std::vector<int> deaths;
    auto* object = new ProbeScore(deaths, 1);
    // A new object carries this floating mark instead of a count. The first addRef replaces it
    // with 1 rather than adding to it, and a release without any addRef returns 1 and destroys the
    // object.
    EXPECT_EQ(object->refCount(), 0x10000000);
    std::vector<int32_t> results;
    for (Op op : c.ops) {
        if (op == Op::AddRef)
            object->addRef();
        else
            results.push_back(object->release());
    }
    EXPECT_EQ(results, c.releaseResults);
    EXPECT_EQ(!deaths.empty(), c.destroyed);
    // Drops what the case left over so that the object is not leaked. After two addRefs and one
    // release the count is 1, so one more release ends it.
    if (!c.destroyed) {
        while (deaths.empty()) object->release();
    }
    EXPECT_EQ(deaths.size(), 1u);
}

// ThreeUpThreeDown takes the count to 3, and its releases return 3, 2 and 1. The last argument
// turns each case name into part of the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefCountTable,
    ::testing::Values(RefCase{"FreshRelease", {Op::Release}, {1}, true},
                      RefCase{"AddRefRelease", {Op::AddRef, Op::Release}, {1}, true},
                      RefCase{"TwoAddRefsOneRelease", {Op::AddRef, Op::AddRef, Op::Release}, {2}, false},
                      RefCase{"ThreeUpThreeDown",
                              {Op::AddRef, Op::AddRef, Op::AddRef, Op::Release, Op::Release, Op::Release},
                              {3, 2, 1},
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryArray, FirstAddRefOfAFloatingObjectLeavesOne) {
    std::vector<int> deaths;
    auto* object = new ProbeScore(deaths, 1);
    object->addRef();
    EXPECT_EQ(object->refCount(), 1);
    object->addRef();
    EXPECT_EQ(object->refCount(), 2);
    EXPECT_EQ(object->release(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST(QueryArray, HoldsOneReferencePerItemAndDropsThemInOrder) {
    std::vector<int> deaths;
    auto* array = new LX::LXSystemScoreArray;
    for (int tag : {1, 2, 3}) array->append(std::make_unique<ProbeScore>(deaths, tag));
    ASSERT_EQ(array->getCount(), 3);
    // A count of 1 shows that the array took over the floating reference of the new object instead
    // of adding a second one.
    EXPECT_EQ(static_cast<ProbeScore*>(array->getItem(0))->refCount(), 1);
    // The array itself is still floating, so its first release destroys it, and the items then go
    // from first to last.
    EXPECT_EQ(array->release(), 1);
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3}));
}

TEST(QueryArray, AnItemKeptWithAddRefOutlivesItsArray) {
    std::vector<int> deaths;
    auto* array = new LX::LXSystemScoreArray;
    // This turns the array's floating mark into a count of 1; a single release must still end it.
    array->addRef();
    for (int tag : {1, 2}) array->append(std::make_unique<ProbeScore>(deaths, tag));
    lxappaware::SystemScore* kept = array->getItem(1);
    // The item now counts 2, one for the array and one for the test. Destroying the array lowers
    // it to 1, so only the item tagged 1 dies there.
    kept->addRef();
    EXPECT_EQ(array->release(), 1);
    EXPECT_EQ(deaths, std::vector<int>{1});
    EXPECT_EQ(kept->getScore(), 2);
    EXPECT_EQ(kept->release(), 1);
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST(QueryArray, IndexesAtOrBeyondTheCountGiveNull) {
    std::vector<int> deaths;
    auto empty = LX::RefPtr<lxappaware::SystemScoreArray>::adopt(new LX::LXSystemScoreArray);
    EXPECT_EQ(empty->getCount(), 0);
    EXPECT_EQ(empty->getItem(0), nullptr);
    EXPECT_EQ(empty->getItem(0xFFFFFFFFu), nullptr);

    auto* filled = new LX::LXSystemScoreArray;
    for (int tag : {1, 2}) filled->append(std::make_unique<ProbeScore>(deaths, tag));
    auto held = LX::RefPtr<lxappaware::SystemScoreArray>::adopt(filled);
    EXPECT_NE(held->getItem(1), nullptr);
    EXPECT_EQ(held->getItem(2), nullptr);
    // Read as signed 32-bit numbers, this index and the next are negative and would pass a signed
    // check against the count of 2.
    EXPECT_EQ(held->getItem(0x80000000u), nullptr);
    EXPECT_EQ(held->getItem(0xFFFFFFFFu), nullptr);
}

TEST(QueryRefPtr, CopiesCountAndEmptyHandlesDoNothing) {
    std::vector<int> deaths;
    {
        LX::RefPtr<lxappaware::SystemScore> empty;
        LX::RefPtr<lxappaware::SystemScore> moved(std::move(empty));
        EXPECT_FALSE(moved);
        auto first = LX::RefPtr<lxappaware::SystemScore>::adopt(new ProbeScore(deaths, 7));
        // The copy raises the count to 2, and the move hands that reference to third without
        // changing it. After first is reset, third alone keeps the object until the block ends.
        auto second = first;
        LX::RefPtr<lxappaware::SystemScore> third(std::move(second));
        EXPECT_FALSE(second);
        first.reset();
        EXPECT_TRUE(deaths.empty());
        EXPECT_EQ(third->getScore(), 7);
    }
    EXPECT_EQ(deaths, std::vector<int>{7});
    // The handle is the bare pointer and nothing more; the count lives in the object.
    static_assert(sizeof(LX::RefPtr<lxappaware::SystemScore>) == sizeof(void*));
}

}  // namespace
