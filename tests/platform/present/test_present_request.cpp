// ZYN_PRESENT=1 where there is no display to present on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/vcl/application.h"
#include "platform/win32/present.h"

namespace {

TEST(PresentRequest, WithoutADisplayRunReportsWhyAndReturns) {
    setenv("ZYN_PRESENT", "1", 1);
    setenv("SDL_VIDEODRIVER", "nosuchdriver", 1);
    Application->ZynClearShownExceptions();
    Application->Run();  // returns instead of running a loop nobody sees
    unsetenv("ZYN_PRESENT");
    EXPECT_FALSE(ZynPresenting());
    ASSERT_EQ(Application->ZynShownExceptions().size(), 1u);
    EXPECT_EQ(Application->ZynShownExceptions()[0].rfind("No display to present on: ", 0), 0u)
        << Application->ZynShownExceptions()[0];

    String Error;
    EXPECT_FALSE(ZynPresent(&Error));
    EXPECT_EQ(Error.rfind("No display to present on: ", 0), 0u) << Error;

    // Without a display SDL falls back to a driver that shows nothing: that is no display
    // either, not a presenter that says it works.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
    EXPECT_FALSE(ZynPresent(&Error));
    EXPECT_FALSE(ZynPresenting());
    EXPECT_NE(Error.find("only its offscreen driver"), String::npos) << Error;
}

}  // namespace
