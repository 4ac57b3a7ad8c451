/*
 * Drives a hot-key holder through a modelled session keyboard: each item registers its shortcut as
 * a system hot key, and a press reaches the item's own handler first and then the holder's
 * handler, with the item as sender. The fixture resets the input model before each test, Press
 * injects a keystroke and pumps messages so the posted hot-key message is handled before the
 * asserts run, and Held searches the registrations by Win32 modifier flags. The tests cover
 * changing, clearing and deactivating a key, a combination already taken by another window, and
 * design mode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/menus.h"
#include "platform/win32/session.h"
#include "system/zynthotkeyholder.h"

namespace {

// One logged handler call: Ctrl records whether the shift state held ssCtrl, and Who is a literal
// naming the handler that wrote the entry.
struct TPress {
    TObject* Sender;
    Word Key;
    bool Ctrl;
    const char* Who;
};

class HotKeyHolderTest : public ::testing::Test {
protected:
    void SetUp() override { ZynResetInput(); }
    // Presses a combination on the keyboard and runs what it posted.
    static void Press(Byte Key, UINT Mods) {
        ZynKeyPress(Key, Mods);
        ZynPumpMessages();
    }
    // Matches Win32 MOD_ flags and a virtual key, so a shortcut built with ssCtrl and ssAlt shows
    // up here as MOD_CONTROL | MOD_ALT.
    static bool Held(UINT Mods, UINT Key) {
        for (const auto& K : ZynHotKeys())
            if (K.Modifiers == Mods && K.Key == Key) return true;
        return false;
    }
};

TEST_F(HotKeyHolderTest, AKeyFiresTheItemThenTheHolderForEveryItem) {
    TZYNHotKeyHolder Holder(nullptr);
    std::vector<TPress> Log;
    Holder.SetOnKeyDown([&](TObject* Sender, Word& Key, TShiftState Shift) {
        Log.push_back({Sender, Key, Shift.Contains(ssCtrl), "holder"});
    });
    TZYNHotKey* WithHandler = Holder.GetGlobalKeys()->Add();
    WithHandler->SetOnKeyDown([&](TObject* Sender, Word& Key, TShiftState Shift) {
        Log.push_back({Sender, Key, Shift.Contains(ssCtrl), "item"});
    });
    WithHandler->SetGlobalKey(ShortCut('J', TShiftState{ssCtrl, ssAlt}));
    EXPECT_EQ(WithHandler->GetDisplayName(), "Ctrl+Alt+J");
    TZYNHotKey* Plain = Holder.GetGlobalKeys()->Add();
    // This item has no handler of its own, so a press of its key can only be logged by the holder.
    Plain->SetGlobalKey(ShortCut(VK_F1 + 8, TShiftState{ssShift}));
    EXPECT_TRUE(Held(MOD_CONTROL | MOD_ALT, 'J'));

    Press('J', ZYN_CTRL | ZYN_ALT);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_STREQ(Log[0].Who, "item");
    EXPECT_STREQ(Log[1].Who, "holder");
    // The holder's handler receives the item that fired as sender, not the holder.
    EXPECT_EQ(Log[1].Sender, WithHandler);
    EXPECT_EQ(Log[1].Key, 'J');
    EXPECT_TRUE(Log[1].Ctrl);

    // An item without a handler of its own still reaches the holder's handler.
    Log.clear();
    Press(VK_F1 + 8, ZYN_SHIFT);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_STREQ(Log[0].Who, "holder");
    EXPECT_EQ(Log[0].Sender, Plain);
}

TEST_F(HotKeyHolderTest, ChangingTheKeyGivesTheOldOneBack) {
    TZYNHotKeyHolder Holder(nullptr);
    int Fired = 0;
    Holder.SetOnKeyDown([&](TObject*, Word&, TShiftState) { ++Fired; });
    TZYNHotKey* Item = Holder.GetGlobalKeys()->Add();
    Item->SetGlobalKey(ShortCut('Q', TShiftState{ssCtrl}));
    Item->SetGlobalKey(ShortCut('W', TShiftState{ssCtrl}));
    EXPECT_FALSE(Held(MOD_CONTROL, 'Q'));
    EXPECT_TRUE(Held(MOD_CONTROL, 'W'));
    // The Q registration was released rather than kept beside W.
    EXPECT_EQ(ZynHotKeys().size(), 1u);
    Press('Q', ZYN_CTRL);
    EXPECT_EQ(Fired, 0);
    Press('W', ZYN_CTRL);
    EXPECT_EQ(Fired, 1);

    // None stops it; Active off and on again registers the same key again.
    Item->SetGlobalKey(0);
    EXPECT_TRUE(ZynHotKeys().empty());
    Press('W', ZYN_CTRL);
    EXPECT_EQ(Fired, 1);
    Item->SetGlobalKey(ShortCut('E', TShiftState{ssAlt}));
    // Deactivating releases the registration but keeps Alt+E, which SetActive(true) then registers
    // again.
    Item->SetActive(false);
    EXPECT_TRUE(ZynHotKeys().empty());
    Item->SetActive(true);
    EXPECT_TRUE(Held(MOD_ALT, 'E'));
    Holder.GetGlobalKeys()->Clear();
    EXPECT_TRUE(ZynHotKeys().empty());
}

TEST_F(HotKeyHolderTest, AKeyHeldElsewhereNeverFiresAndTheDesignerRegistersNothing) {
    HWND Other = CreateWindowEx(0, "STATIC", "other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(Other, 1, MOD_CONTROL, 'R'));
    TZYNHotKeyHolder Holder(nullptr);
    int Fired = 0;
    Holder.SetOnKeyDown([&](TObject*, Word&, TShiftState) { ++Fired; });
    TZYNHotKey* Item = Holder.GetGlobalKeys()->Add();
    Item->SetGlobalKey(ShortCut('R', TShiftState{ssCtrl}));
    // The only registration belongs to the other window, so the holder's Ctrl+R was never added
    // and the press never reaches the holder.
    ASSERT_EQ(ZynHotKeys().size(), 1u);
    EXPECT_EQ(ZynHotKeys()[0].Window, Other);
    Press('R', ZYN_CTRL);
    EXPECT_EQ(Fired, 0);
    DestroyWindow(Other);

    TZYNHotKeyHolder Designed(nullptr);
    // With design mode set before the key, neither SetGlobalKey nor the Active toggle registers
    // anything.
    Designed.SetDesigning(true);
    TZYNHotKey* Designing = Designed.GetGlobalKeys()->Add();
    Designing->SetGlobalKey(ShortCut('T', TShiftState{ssCtrl}));
    Designing->SetActive(false);
    Designing->SetActive(true);
    EXPECT_FALSE(Held(MOD_CONTROL, 'T'));
}

}  // namespace
