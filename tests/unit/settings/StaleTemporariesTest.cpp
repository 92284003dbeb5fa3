// The temporary files that a save cut short leaves beside the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TempDir.h"
#include "platform/File.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

uint32_t OwnPid() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<uint32_t>(getpid());
#endif
}

} // namespace

TEST(StaleTemporaries, OnlyLeftoversOfEndedProcessesOrOtherProgramsAreRemoved) {
    qvtest::TTempDir dir;
    const std::string own = "Quorvane.ini." + std::to_string(OwnPid()) + ".tmp";
    struct {
        std::string Name;
        bool Stays;
    } files[] = {
        {"Quorvane.ini", true},
        {"Quorvane.ini.4294967292.tmp", false}, // no such process
        {"quorvane.INI.4294967292.TMP", false}, // Windows names ignore letter case
        {own, true},                            // this program, alive: a save may be under way
#ifndef _WIN32
        {"Quorvane.ini." + std::to_string(getppid()) + ".tmp", false}, // alive, another program
#endif
        {"Quorvane.ini.tmp", true}, // not the pattern
        {"Quorvane.ini..tmp", true},
        {"Quorvane.ini.12a.tmp", true},
        {"Quorvane.ini.99999999999.tmp", true}, // no process id
        {"Quorvane.ini.4294967292.tmp.bak", true},
        {"Other.ini.4294967292.tmp", true}, // another file's
        {"remocon.dat.4294967292.tmp", true},
    };
    for (const auto& f : files)
        dir.Write(f.Name, "x");
    std::filesystem::create_directories(
        std::filesystem::u8path(dir.Path("Quorvane.ini.4294967288.tmp")));

    qv::RemoveStaleTemporaries(dir.Path("Quorvane.ini"));

    for (const auto& f : files)
        EXPECT_EQ(qv::FileExists(dir.Path(f.Name)), f.Stays) << f.Name;
    EXPECT_TRUE(qv::DirectoryExists(dir.Path("Quorvane.ini.4294967288.tmp")))
        << "folders are never ours";
}

// A folder that is missing, or a file where the folder should be: nothing is
// thrown, and nothing is created or removed.
TEST(StaleTemporaries, AFolderThatCannotBeListedIsNoErrorAndChangesNothing) {
    for (const char* path : {"missing/Quorvane.ini", "file/Quorvane.ini"}) {
        qvtest::TTempDir dir;
        dir.Write("file", "x");
        dir.Write("Quorvane.ini.4294967292.tmp", "x"); // stale, but not in the folder asked for

        EXPECT_NO_THROW(qv::RemoveStaleTemporaries(dir.Path(path))) << path;

        EXPECT_FALSE(qv::DirectoryExists(dir.Path("missing"))) << path;
        EXPECT_EQ(dir.Read("file"), "x") << path;
        EXPECT_TRUE(qv::FileExists(dir.Path("Quorvane.ini.4294967292.tmp"))) << path;
    }
}
