// Entry of the window tests: one application object on Qt's offscreen platform, in a bare C
// locale whatever the caller's environment, so every test sees the same program-wide state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/kit/Gui_error_box.h"
#include "gui/kit/Gui_i18n.h"
#include "support/Test_folders.h"

int main(int argc, char** argv)
{
    // Test discovery runs this program without the test environment, so set it here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 1);
    for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LANG"}) unsetenv(name);
    fulmora::cApplication app(argc, argv);
    fulmora::setLocaleFolder(QString::fromStdString(fulmora::testing::builtLocaleFolder().string()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
