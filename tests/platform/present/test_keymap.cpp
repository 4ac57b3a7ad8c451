// The display's key codes as the model's virtual keys.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "platform/present/keymap.h"
#include "platform/win32/user.h"

namespace {

// Each case gives an SDL key code, the virtual key ZynVirtualKeyOf must return for it and the two
// flags that go with it. Every failure message names the key through SDL_GetKeyName, so a bad row
// shows which key failed.
TEST(PresenterKeymap, KeysMapToVirtualKeysWithTheirKind) {
    struct Case {
        SDL_Keycode Code;
        // The expected virtual key. Letters map to their upper-case character and digits to
        // themselves, so SDLK_a gives 'A'.
        Byte Vk;
        // Extended is expected for right Ctrl and Alt, Num Lock, the arrow and paging keys, keypad
        // divide and keypad Enter. Printable is expected for letters, digits, space, punctuation
        // and the keypad digits and divide.
        bool Extended, Printable;
    } Cases[] = {
        {SDLK_a, 'A', false, true},           {SDLK_z, 'Z', false, true},
        {SDLK_0, '0', false, true},           {SDLK_SPACE, VK_SPACE, false, true},
        {SDLK_SEMICOLON, VK_OEM_1, false, true}, {SDLK_QUOTE, VK_OEM_7, false, true},
        {SDLK_KP_0, VK_NUMPAD0, false, true}, {SDLK_KP_9, VK_NUMPAD0 + 9, false, true},
        {SDLK_KP_DIVIDE, VK_DIVIDE, true, true}, {SDLK_F1, VK_F1, false, false},
        {SDLK_F12, VK_F12, false, false},     {SDLK_LSHIFT, VK_SHIFT, false, false},
        {SDLK_RCTRL, VK_CONTROL, true, false}, {SDLK_RALT, VK_MENU, true, false},
        {SDLK_CAPSLOCK, VK_CAPITAL, false, false}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, true, false},
        {SDLK_LEFT, VK_LEFT, true, false},    {SDLK_PAGEDOWN, VK_NEXT, true, false},
        {SDLK_KP_ENTER, VK_RETURN, true, false}, {SDLK_BACKSPACE, VK_BACK, false, false},
    };
    // All three fields are checked for each case, so a key with the right code but a wrong flag
    // still fails.
    for (const Case& C : Cases) {
        const TZynKeyMapping K = ZynVirtualKeyOf(C.Code);
        EXPECT_EQ(K.Vk, C.Vk) << SDL_GetKeyName(C.Code);
        EXPECT_EQ(K.Extended, C.Extended) << SDL_GetKeyName(C.Code);
        EXPECT_EQ(K.Printable, C.Printable) << SDL_GetKeyName(C.Code);
    }
    // Keys the model has no virtual key for are left out, not sent as something else.
    for (SDL_Keycode Unknown :
         std::initializer_list<SDL_Keycode>{SDLK_AUDIOPLAY, SDLK_F13, SDLK_MODE, 0xE9})
        EXPECT_EQ(ZynVirtualKeyOf(Unknown).Vk, 0) << SDL_GetKeyName(Unknown);
}

}  // namespace
