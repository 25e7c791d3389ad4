/*
 * Runs the Windows file, storage and time helpers against real files in a temporary folder and
 * compares the results with what the Win32 API reports or with known sizes. Links, access lists
 * and time zones depend on the system, so those tests skip where it cannot provide what they need.
 * The database test starts this program again as a child, because the question it asks is about
 * files held open by another process.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/storage_files.h"
#include "platform/time.h"
#include "platform/windows/wide_text.h"
#include "child_process.h"
#include "util/dir_info.h"

using namespace lxappaware::platform;
using namespace std::chrono_literals;

namespace {

// A folder of its own for one test, removed with its contents at the end of the scope. Declare it
// before objects that hold files in it, so that they are destroyed first and the files can be
// deleted.
class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        // The process id keeps parallel runs apart, and the counter keeps apart the folders made
        // within one run.
        path_ = fromWide(temp) + "lxaw-files-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        CreateDirectoryW(toWide(path_).c_str(), nullptr);
    }
    ~TempFolder() { removeTree(toWide(path_)); }
    const std::string& path() const { return path_; }
    std::string sub(const std::string& name) const { return path_ + "\\" + name; }

private:
    static void removeTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                const bool link = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
                // A directory link is removed as an entry and never entered. Descending would
                // delete the files of its target, and a link to a parent folder, as one test
                // makes, would lead back into the tree being removed.
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link)
                    removeTree(full);
                else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryW(full.c_str());
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(find, &found));
            // Closed before the folder is removed, since an open search handle can keep the folder
            // from going away.
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::string path_;
};

void writeFile(const std::string& path, size_t bytes) {
    // The wide path lets names outside the ANSI code page through.
    std::ofstream out(toWide(path).c_str(), std::ios::binary);
    out << std::string(bytes, 'x');
}

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(ListDirectory, NamesSizesAndFoldersInUtf8) {
    TempFolder temp;
    writeFile(temp.sub("a.bin"), 100);
    writeFile(temp.sub("\xc3\xa4\xe2\x82\xac.txt"), 7);  // "ä€.txt"
    CreateDirectoryW(toWide(temp.sub("inner")).c_str(), nullptr);
    writeFile(temp.sub("inner\\b.bin"), 23);

    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(listDirectory(temp.path(), entries), 0);
    ASSERT_EQ(entries.size(), 3u);
    uint64_t files = 0;
    bool sawUnicode = false, sawFolder = false;
    for (const DirectoryEntry& entry : entries) {
        EXPECT_NE(entry.name, ".");
        EXPECT_NE(entry.name, "..");
        if (entry.isDirectory) sawFolder = entry.name == "inner" && entry.size == 0;
        files += entry.size;
        sawUnicode = sawUnicode || entry.name == "\xc3\xa4\xe2\x82\xac.txt";
    }
    // The listing covers one level, 100 + 7 = 107. The 23 bytes in inner appear only in the
    // recursive size below, 107 + 23 = 130.
    EXPECT_EQ(files, 107u);
    EXPECT_TRUE(sawUnicode);
    EXPECT_TRUE(sawFolder);
    EXPECT_EQ(lxappaware::getDirectorySize(temp.path()), 130u);

    EXPECT_NE(listDirectory(temp.sub("missing"), entries), 0);
    // The vector still held the three entries of the first call, so a failed listing must clear
    // it.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(lxappaware::getDirectorySize(temp.sub("missing")), 0u);
}

// mklink /J needs no privilege; a directory symbolic link is the fallback.
bool makeDirectoryLink(const std::string& link, const std::string& target) {
    const std::wstring command = L"cmd.exe /c mklink /J \"" + toWide(link) + L"\" \"" + toWide(target) + L"\" >NUL";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // A separate copy, because CreateProcessW needs a command line it may modify.
    std::wstring line = command;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &info)) {
        WaitForSingleObject(info.hProcess, 20000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    // Success is judged by what now exists at the link path, not by the exit code of cmd.exe.
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the reparse test by itself, so it is
    // ruled out first.
    const DWORD attributes = GetFileAttributesW(toWide(link).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // Clears an empty plain folder that may be left at the link path, as the symbolic link cannot
    // be made over an existing entry.
    RemoveDirectoryW(toWide(link).c_str());
    CreateSymbolicLinkW(toWide(link).c_str(), toWide(target).c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD again = GetFileAttributesW(toWide(link).c_str());
    return again != INVALID_FILE_ATTRIBUTES && (again & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(DirectorySize, DoesNotFollowAJunction) {
    TempFolder temp;
    CreateDirectoryW(toWide(temp.sub("target")).c_str(), nullptr);
    writeFile(temp.sub("target\\big.bin"), 5000);
    CreateDirectoryW(toWide(temp.sub("walked")).c_str(), nullptr);
    writeFile(temp.sub("walked\\own.bin"), 10);
    if (!makeDirectoryLink(temp.sub("walked\\link"), temp.sub("target")))
        GTEST_SKIP() << "this system makes neither a junction nor a directory link here";

    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(listDirectory(temp.sub("walked"), entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    for (const DirectoryEntry& entry : entries) {
        // A link is listed by name but counts as no directory and has no size, which is what keeps
        // a recursive walk out of it.
        if (entry.name != "link") continue;
        EXPECT_FALSE(entry.isDirectory);
        EXPECT_EQ(entry.size, 0u);
    }
    // Only own.bin counts; following the link would give 5010.
    EXPECT_EQ(lxappaware::getDirectorySize(temp.sub("walked")), 10u);
    // A link to its own parent would otherwise never end.
    ASSERT_TRUE(makeDirectoryLink(temp.sub("target\\loop"), temp.path()));
    // 5000 + 10: big.bin is counted once, through its real folder, although walked\link leads to
    // it too.
    EXPECT_EQ(lxappaware::getDirectorySize(temp.path()), 5010u);
}

TEST(ReadCreationTime, FolderAndFileAreStampedNowAndMissingFails) {
    TempFolder temp;
    const int64_t before = nowMillis();
    CreateDirectoryW(toWide(temp.sub("made")).c_str(), nullptr);
    writeFile(temp.sub("made\\f"), 1);
    for (const std::string& path : {temp.sub("made"), temp.sub("made\\f")}) {
        int64_t created = 0;
        ASSERT_EQ(readCreationTime(path, created), 0) << path;
        // Two seconds of slack on either side allow for file times and the system clock not
        // agreeing exactly.
        EXPECT_GE(created, before - 2000) << path;
        EXPECT_LE(created, nowMillis() + 2000) << path;
    }
    int64_t untouched = 42;
    EXPECT_TRUE(pathExists(temp.sub("made")));
    EXPECT_FALSE(pathExists(temp.sub("missing")));
    // On failure the output must keep its old value, hence the 42. The error must also differ from
    // kCreationTimeUnavailable, so that a caller can tell a missing entry from that result.
    const SystemError error = readCreationTime(temp.sub("missing"), untouched);
    EXPECT_NE(error, 0);
    EXPECT_NE(error, kCreationTimeUnavailable);
    EXPECT_EQ(untouched, 42);
}

TEST(FileIdentity, OneFileWhateverPathAndTwoFilesDiffer) {
    TempFolder temp;
    writeFile(temp.sub("one"), 1);
    writeFile(temp.sub("two"), 1);
    const auto one = fileIdentity(temp.sub("one"));
    ASSERT_TRUE(one);
    // The same file by a detour through "." and in capitals, which works because Windows file
    // names ignore case by default.
    EXPECT_EQ(fileIdentity(temp.path() + "\\.\\ONE"), one);
    EXPECT_EQ(fileIdentity(temp.path() + "/one"), one);
    EXPECT_NE(fileIdentity(temp.sub("two")), one);
    EXPECT_FALSE(fileIdentity(temp.sub("missing")));
}

TEST(StorageFiles, RemoveRenameAndExistence) {
    TempFolder temp;
    writeFile(temp.sub("a"), 3);
    writeFile(temp.sub("b"), 5);
    EXPECT_TRUE(entryExists(temp.sub("a")));
    EXPECT_EQ(renameFile(temp.sub("a"), temp.sub("b")), 0) << "a rename replaces the target, as on POSIX";
    EXPECT_FALSE(entryExists(temp.sub("a")));
    // The 3 bytes of a are left and the 5 of b are gone, so the content was replaced and not just
    // the name kept.
    EXPECT_EQ(lxappaware::getDirectorySize(temp.path()), 3u);
    EXPECT_EQ(removeFile(temp.sub("b")), 0);
    EXPECT_FALSE(entryExists(temp.sub("b")));
    EXPECT_EQ(removeFile(temp.sub("b")), static_cast<SystemError>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(renameFile(temp.sub("b"), temp.sub("c")), 0);
}

// The DACL of the entry: protected, one allowing entry, for this user.
void expectOwnerOnly(const std::string& path, bool folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The DACL returned here points into the descriptor, so the descriptor may be freed only after
    // the last look at the entries. The ASSERT macros return from this helper alone; the calling
    // test goes on.
    ASSERT_EQ(GetNamedSecurityInfoW(toWide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE userBuffer[256] = {};
    DWORD size = sizeof userBuffer;
    GetTokenInformation(token, TokenUser, userBuffer, size, &size);
    CloseHandle(token);
    // The SID lies inside userBuffer, which must therefore live until EqualSid below. The token
    // itself is no longer needed.
    const PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;

    ASSERT_NE(dacl, nullptr) << path;
    // Skips only if the list is unprotected and also has a number of entries other than one. A
    // protected list with three entries is not excused and fails below.
    if (!(control & SE_DACL_PROTECTED) && dacl->AceCount != 1) {
        LocalFree(descriptor);
        GTEST_SKIP() << "this system keeps no DACL of its own on files";
    }
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << path;
    ASSERT_EQ(dacl->AceCount, 1) << path;
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // SidStart is the first part of a SID of variable length stored in the entry itself, so its
    // address serves as the SID.
    EXPECT_TRUE(EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), user)) << path;
    EXPECT_EQ(allowed->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
    // The folder's entry must be inheritable, so that what is created inside gets it as well; a
    // file has nothing to pass on.
    EXPECT_EQ((allowed->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0, folder) << path;
    LocalFree(descriptor);
}

TEST(OwnerOnly, HistoryFolderAndFileAreTheirUsersAlone) {
    TempFolder temp;
    const std::string folder = temp.sub("appaware");
    CreateDirectoryW(toWide(folder).c_str(), nullptr);
    ASSERT_EQ(makeOwnerOnlyFolder(folder), 0);
    expectOwnerOnly(folder, true);
    const std::string file = folder + "\\appaware.dat";
    ASSERT_EQ(makeOwnerOnlyFile(file), 0);
    EXPECT_TRUE(entryExists(file));
    expectOwnerOnly(file, false);
    // Made again: kept as it is.
    ASSERT_EQ(makeOwnerOnlyFile(file), 0);
    EXPECT_NE(makeOwnerOnlyFile(temp.path()), 0) << "a folder is no history file";
    EXPECT_NE(makeOwnerOnlyFolder(temp.sub("missing")), 0);
}

TEST(OtherProcessUsesDatabase, SeesAnotherProcessHoldingTheFileOrItsIndex) {
    TempFolder temp;
    const std::string database = temp.sub("appaware.dat");
    EXPECT_FALSE(otherProcessUsesDatabase(database)) << "no file at all";
    writeFile(database, 10);
    EXPECT_FALSE(otherProcessUsesDatabase(database));
    // The child opens with OPEN_ALWAYS, so in the second round it creates the -shm file itself.
    // That file remains after the kill, and the last check shows that its mere existence does not
    // count as use.
    for (const std::string& held : {database, database + "-shm"}) {
        lxtest::ReadyEvent ready;
        lxtest::ChildProcess child({"hold-open", held, ready.name()});
        ASSERT_TRUE(child.started()) << child.startError();
        // Without this wait the check could run before the child has opened the file.
        ASSERT_TRUE(ready.waitFor(20s));
        EXPECT_TRUE(otherProcessUsesDatabase(database)) << held;
        // kill() waits for the process to end, by which time its handles are closed.
        child.kill();
        EXPECT_FALSE(otherProcessUsesDatabase(database)) << held;
    }
}

TEST(DayStartMillis, UtcDateReadAsLocalStandardMidnight) {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    // Windows defines UTC as local time plus bias, in minutes. One hour east of Greenwich the bias
    // is -60, so the offset is -3600000 and local midnight falls at 23:00 UTC the day before.
    const int64_t offset = (static_cast<int64_t>(zone.Bias) + zone.StandardBias) * 60000;
    // Set where the test runs in a zone of its own (TZ for Wine).
    if (const char* expected = std::getenv("LXAW_EXPECT_STANDARD_BIAS_MINUTES")) {
        ASSERT_EQ(offset, std::atoll(expected) * 60000) << "the zone was not applied";
    }
    constexpr int64_t kJanuary15 = 1705276800000LL;  // 2024-01-15 00:00 UTC
    constexpr int64_t kJuly15 = 1721001600000LL;     // 2024-07-15 00:00 UTC
    // The same offset is expected in January and July: daylight saving time, where the zone has
    // it, must not shift the result.
    for (const int64_t midnight : {kJanuary15, kJuly15}) {
        EXPECT_EQ(dayStartMillis(midnight), midnight + offset);
        // The last millisecond still belongs to the same UTC date; one more moves the result on by
        // a whole day.
        EXPECT_EQ(dayStartMillis(midnight + 86399999), midnight + offset);
        EXPECT_EQ(dayStartMillis(midnight + 86400000), midnight + 86400000 + offset);
    }
    if (offset == 0) GTEST_SKIP() << "the local zone is UTC here: only the date was checked";
}

}  // namespace
