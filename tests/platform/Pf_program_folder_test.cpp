// Where the program looks for the files beside it, and the override tests use.
#include <gtest/gtest.h>

#include "platform/Pf_program_folder.h"

using namespace fulmora;

TEST(ProgramFolder, IsTheExecutablesFolderUnlessOverridden)
{
    const auto own = programFolder();
    EXPECT_TRUE(std::filesystem::exists(own / "platform_app_tests"));
    setProgramFolder("/tmp/elsewhere");
    EXPECT_EQ(programFolder(), "/tmp/elsewhere");
    setProgramFolder({});
    EXPECT_EQ(programFolder(), own);
}
