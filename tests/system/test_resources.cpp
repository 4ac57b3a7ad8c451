// The package's pictures are compiled into its library and found by name through its module.
#include <gtest/gtest.h>

#include "platform/vcl/graphics.h"
#include "platform/win32/resources.h"
#include "platform/win32/winerror.h"
#include "system/zynsystemclass.h"

// Each case loads one message-box bitmap from the package by name. It checks the 32 by 32 size,
// the 4-bit format and one body pixel of the listed colour. It also checks the bottom-left corner,
// which must be clFuchsia in every picture.
TEST(ResourcesTest, MessageBoxPicturesLoadByNameFromThePackage) {
    struct TCase {
        const char* Name;
        POINT Inside;     // a pixel of the symbol's body
        TColor Colour;
    };
    const TCase Cases[] = {
        {"ZYNMSGEXWARNING", {15, 24}, clYellow},
        {"zynmsgexerror", {6, 15}, clRed},  // names compare case-insensitively
        {"ZYNMSGEXINFORMATION", {6, 15}, clWhite},
        {"ZYNMSGEXCONFIRMATION", {6, 15}, clTeal},
    };
    for (const TCase& C : Cases) {
        TBitmap Picture;
        Picture.LoadFromResourceName(ZynSystemInstance(), C.Name);
        EXPECT_EQ(Picture.GetWidth(), 32) << C.Name;
        EXPECT_EQ(Picture.GetHeight(), 32) << C.Name;
        EXPECT_EQ(Picture.GetPixelFormat(), pf4bit) << C.Name;
        EXPECT_EQ(Picture.GetCanvas()->GetPixel(C.Inside.x, C.Inside.y), C.Colour) << C.Name;
        EXPECT_EQ(Picture.GetCanvas()->GetPixel(0, 31), clFuchsia) << C.Name;  // transparent
    }
}

// A missing name throws from the bitmap loader, while FindResource returns null and sets the last
// error instead.
TEST(ResourcesTest, MissingResourcesAreReportedByKind) {
    TBitmap Picture;
    EXPECT_THROW(Picture.LoadFromResourceName(ZynSystemInstance(), "NOSUCHPICTURE"), EResNotFound);
    EXPECT_EQ(FindResource(ZynSystemInstance(), "NOSUCHPICTURE", RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The warning picture exists as RT_BITMAP, so asking for it as RT_RCDATA fails on the type,
    // not the name.
    EXPECT_EQ(FindResource(ZynSystemInstance(), "ZYNMSGEXWARNING", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // Another module (this test program) does not see the package's resources.
    static const char InThisProgram = 0;
    // The address of a static in this program yields the test program's module; the ASSERT guards
    // the comparisons that follow.
    ASSERT_NE(ZynModuleOf(&InThisProgram), nullptr);
    EXPECT_NE(ZynModuleOf(&InThisProgram), ZynSystemInstance());
    EXPECT_EQ(FindResource(ZynModuleOf(&InThisProgram), "ZYNMSGEXWARNING", RT_BITMAP), nullptr);
}
