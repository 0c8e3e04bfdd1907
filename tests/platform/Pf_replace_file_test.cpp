// Files the user keeps: written whole beside the target and renamed into place, the old file's mode
// kept, and a failure that names its cause and leaves the target and the folder as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Pf_replace_file.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

std::size_t entryCount(const std::filesystem::path& folder)
{
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
}

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode)
{
    const cTempFolder folder;
    EXPECT_FALSE(replaceFile(folder / "new.kx9", std::string_view("\0abc", 4)));
    EXPECT_EQ(folder.read("new.kx9"), std::string("\0abc", 4));
    EXPECT_EQ(modeOf(folder / "new.kx9"), 0644u);

    folder.write("old.kx9", "old contents");
    ::chmod((folder / "old.kx9").c_str(), 0600);
    EXPECT_FALSE(replaceFile(folder / "old.kx9", "new"));
    EXPECT_EQ(folder.read("old.kx9"), "new");
    EXPECT_EQ(modeOf(folder / "old.kx9"), 0600u);
    EXPECT_EQ(entryCount(folder.path()), 2u);
}

TEST(ReplaceFile, AFailureNamesItsCauseAndLeavesNothingBehind)
{
    const cTempFolder folder;
    EXPECT_EQ(replaceFile(folder / "gone" / "a.kx9", "x"), std::errc::no_such_file_or_directory);

    // A folder in the target's place cannot be replaced: it stays, and no temporary file is left.
    std::filesystem::create_directory(folder / "taken.kx9");
    folder.write("taken.kx9/inside", "kept");
    EXPECT_TRUE(replaceFile(folder / "taken.kx9", "x"));
    EXPECT_EQ(folder.read("taken.kx9/inside"), "kept");
    EXPECT_EQ(entryCount(folder.path()), 1u);
}

}  // namespace
