// The application object's single-instance operations and the version text. The shared objects it
// creates are pinned with the program's application object.
#include <gtest/gtest.h>

#include "app/App_app.h"
#include "support/Temp_folder.h"

using namespace fulmora;
using fulmora::testing::cTempFolder;

namespace {

class cTestApp : public cApp {
public:
    using cApp::cApp;
    int init() override { return 0; }
    int shutdown() override { return 0; }
};

}  // namespace

TEST(App, SecondInstanceSignalsTheFirstOnce)
{
    cTempFolder folder;
    cTestApp first(folder.path());
    cTestApp second(folder.path());
    ASSERT_TRUE(first.acquireSingleInstance(kSingleInstanceName));
    EXPECT_FALSE(second.acquireSingleInstance(kSingleInstanceName));
    second.signalFirstInstance();
    second.signalFirstInstance();
    EXPECT_TRUE(first.wasSignalled());
    EXPECT_FALSE(first.wasSignalled());
}

TEST(App, VersionText)
{
    EXPECT_EQ(versionText(true), "2.22.70");
    EXPECT_EQ(versionText(false), "2.22");
    EXPECT_EQ(versionText(true, sProgramVersion{2, 22, 70, 3}), "2.22.70 rc3");
    EXPECT_EQ(versionText(false, sProgramVersion{2, 22, 70, 3}), "2.22");
    EXPECT_EQ(versionText(true, std::nullopt), "");
    EXPECT_EQ(versionText(false, std::nullopt), "");
}
