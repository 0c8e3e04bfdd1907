// The single-instance name: first and later holders in one process and across processes, signals
// collapsing into one, a holder that died, and a name that cannot be made.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Ipc_single_instance.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

const std::string kName = "FULMORA790S_SINGLE_INSTANCE_TEST_OBJECT";

// What a second start does, in a process of its own: the exit status is 0 when it found another
// holder and signalled it, 1 when it became the holder itself.
int startSecondProcess(const std::filesystem::path& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        cSingleInstance instance(folder);
        const bool isFirst = instance.acquire(kName);
        if (!isFirst) instance.signal();
        ::_exit(isFirst ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstance : public ::testing::Test {
protected:
    cTempFolder folder;
};

}  // namespace

TEST_F(SingleInstance, SecondHolderSignalsTheFirstAndSignalsCollapse)
{
    cSingleInstance first(folder.path());
    ASSERT_TRUE(first.acquire(kName));
    EXPECT_TRUE(first.acquire(kName));  // already held
    EXPECT_FALSE(first.wasSignalled());

    cSingleInstance second(folder.path());
    EXPECT_FALSE(second.acquire(kName));
    second.signal();
    second.signal();
    EXPECT_TRUE(first.wasSignalled());
    EXPECT_FALSE(first.wasSignalled());
}

TEST_F(SingleInstance, SecondProcessSignalsAndEnds)
{
    cSingleInstance first(folder.path());
    ASSERT_TRUE(first.acquire(kName));
    EXPECT_EQ(startSecondProcess(folder.path()), 0);
    EXPECT_TRUE(first.wasSignalled());
    EXPECT_FALSE(first.wasSignalled());
}

TEST_F(SingleInstance, EndedHolderFreesTheName)
{
    {
        cSingleInstance first(folder.path());
        ASSERT_TRUE(first.acquire(kName));
    }
    cSingleInstance next(folder.path());
    EXPECT_TRUE(next.acquire(kName));
    EXPECT_EQ(startSecondProcess(folder.path()), 0);
    EXPECT_TRUE(next.wasSignalled());
}

TEST_F(SingleInstance, HolderThatDiedNeverBlocksTheNextStart)
{
    const pid_t child = ::fork();
    if (child == 0) {
        cSingleInstance crashing(folder.path());
        crashing.acquire(kName);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(folder / kName));  // its socket is still there

    cSingleInstance next(folder.path());
    EXPECT_TRUE(next.acquire(kName));
    EXPECT_EQ(startSecondProcess(folder.path()), 0);
    EXPECT_TRUE(next.wasSignalled());
}

TEST_F(SingleInstance, NameThatCannotBeMadeRunsAsFirstInstance)
{
    for (const auto& where : {folder / "missing", folder.path()}) {
        cSingleInstance instance(where);
        const std::string name = where == folder.path() ? "a/b" : kName;
        SCOPED_TRACE(where.string() + " " + name);
        EXPECT_TRUE(instance.acquire(name));
        EXPECT_FALSE(instance.hasName());
        instance.signal();
        EXPECT_FALSE(instance.wasSignalled());
    }
}

TEST_F(SingleInstance, DefaultFolderIsTheUsersRuntimeFolder)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    {
        cSingleInstance instance;
        EXPECT_TRUE(instance.acquire(kName));
        EXPECT_TRUE(std::filesystem::exists(folder / kName));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / kName));
    if (saved) ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}
