#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <future>
#include <thread>
#include "child_process.h"
#include "platform/named_lock.h"
#include "platform/windows/wide_text.h"

using namespace lxappaware::platform;
using namespace std::chrono_literals;

namespace {

std::string freshName(const char* what) {
    return std::string("Global\\VOK-LOCK-test-") + what + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
}

// Locks on a thread of its own, so that a lock that never comes fails the
// test instead of stalling it (the thread is then left behind).
std::future<void> lockLater(NamedLock& lock) {
    return std::async(std::launch::async, [&lock] {
        lock.lock();
        lock.unlock();
    });
}

TEST(NamedLock, IsTheNamedMutexWithWaitAndReleaseRightsForEveryone) {
    const std::string name = freshName("dacl");
    NamedLock lock(name, "");
    ASSERT_TRUE(lock.crossProcess()) << lock.error();
    EXPECT_EQ(lock.error(), 0);

    // Another opener gets exactly the two rights, and no more.
    HANDLE opened = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, toWide(name).c_str());
    ASSERT_NE(opened, nullptr) << GetLastError();
    CloseHandle(opened);
    // Its creator owns it, so it may read the descriptor: Everyone, wait and
    // release, nothing else.
    HANDLE reader = OpenMutexW(READ_CONTROL, FALSE, toWide(name).c_str());
    ASSERT_NE(reader, nullptr) << GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(reader, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(reader);
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<DWORD>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPECT_TRUE(EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), everyone));
    FreeSid(everyone);
    LocalFree(descriptor);

    // Wine grants what is asked for; Windows holds to the DACL.
    HANDLE wider = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, toWide(name).c_str());
    if (!lxtest::underWine()) {
        EXPECT_EQ(wider, nullptr) << "the DACL grants more than wait and release";
    }
    if (wider) CloseHandle(wider);
}

TEST(NamedLock, ExcludesASecondProcessUntilReleased) {
    const std::string name = freshName("exclude");
    NamedLock lock(name, "");
    ASSERT_TRUE(lock.crossProcess()) << lock.error();
    lock.lock();
    lxtest::ReadyEvent ready;
    lxtest::ChildProcess child({"take-lock", name, ready.name()});
    ASSERT_TRUE(child.started()) << child.startError();
    ASSERT_TRUE(ready.waitFor(20s));
    EXPECT_EQ(child.waitExit(500ms), STILL_ACTIVE) << "the child took the lock this process holds";
    lock.unlock();
    EXPECT_EQ(child.waitExit(20s), 0u);
}

TEST(NamedLock, IsTakenOverAfterItsHolderIsKilled) {
    const std::string name = freshName("abandon");
    lxtest::ReadyEvent ready;
    lxtest::ChildProcess holder({"hold-lock", name, ready.name()});
    ASSERT_TRUE(holder.started()) << holder.startError();
    ASSERT_TRUE(ready.waitFor(20s));

    NamedLock lock(name, "");
    ASSERT_TRUE(lock.crossProcess()) << lock.error();
    std::future<void> taken = lockLater(lock);
    EXPECT_EQ(taken.wait_for(500ms), std::future_status::timeout) << "the lock was free while held";
    holder.kill();
    ASSERT_EQ(taken.wait_for(20s), std::future_status::ready) << "an abandoned lock was not taken over";
}

TEST(NamedLock, RecursiveForItsThreadAndExcludesOtherThreads) {
    const std::string name = freshName("threads");
    NamedLock first(name, ""), second(name, "");
    first.lock();
    second.lock();  // the same mutex, the same thread: recursive
    first.unlock();
    std::future<void> other = lockLater(first);
    EXPECT_EQ(other.wait_for(300ms), std::future_status::timeout) << "one unlock freed two locks";
    // A thread that does not hold it cannot free it.
    std::async(std::launch::async, [&] { second.unlock(); }).wait();
    EXPECT_EQ(other.wait_for(300ms), std::future_status::timeout);
    second.unlock();
    EXPECT_EQ(other.wait_for(20s), std::future_status::ready);
}

// A name the system refuses (a backslash-separated namespace that does not
// exist) still serialises this process's threads, and error() says why.
TEST(NamedLock, WithoutAMutexStillSerialisesThisProcess) {
    const std::string name = "NoSuchNamespace\\lxaw-" + std::to_string(GetCurrentProcessId());
    NamedLock first(name, ""), second(name, "");
    ASSERT_FALSE(first.crossProcess());
    EXPECT_NE(first.error(), 0);
    first.lock();
    first.lock();
    std::future<void> other = lockLater(second);
    first.unlock();
    EXPECT_EQ(other.wait_for(300ms), std::future_status::timeout);
    first.unlock();
    EXPECT_EQ(other.wait_for(20s), std::future_status::ready);
}

}  // namespace
