/*
 * Maps SDL key codes to Windows virtual-key codes, together with an extended-key flag and a third
 * flag. The third flag is set for the keys that make a character: letters, digits, space,
 * punctuation and keypad keys. ZynVirtualKeyOf tries the character ranges and the punctuation
 * table first, then the function-key and keypad ranges, then the two key tables. A key matched
 * nowhere gets an empty mapping.
 */
#include "platform/present/keymap.h"

#include <SDL_keycode.h>

#include "platform/win32/user.h"

namespace {

struct TNamedKey {
    SDL_Keycode Code;
    Byte Vk;
    bool Extended;
};

// Keys without a character of their own.
const TNamedKey NamedKeys[] = {
    {SDLK_RETURN, VK_RETURN, false},      {SDLK_KP_ENTER, VK_RETURN, true},
    {SDLK_ESCAPE, VK_ESCAPE, false},      {SDLK_BACKSPACE, VK_BACK, false},
    {SDLK_TAB, VK_TAB, false},            {SDLK_CAPSLOCK, VK_CAPITAL, false},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, true}, {SDLK_SCROLLLOCK, VK_SCROLL, false},
    {SDLK_PAUSE, VK_PAUSE, false},        {SDLK_LSHIFT, VK_SHIFT, false},
    {SDLK_RSHIFT, VK_SHIFT, false},       {SDLK_LCTRL, VK_CONTROL, false},
    {SDLK_RCTRL, VK_CONTROL, true},       {SDLK_LALT, VK_MENU, false},
    {SDLK_RALT, VK_MENU, true},           {SDLK_LGUI, VK_LWIN, true},
    {SDLK_RGUI, VK_RWIN, true},           {SDLK_APPLICATION, VK_APPS, true},
    {SDLK_INSERT, VK_INSERT, true},       {SDLK_DELETE, VK_DELETE, true},
    {SDLK_HOME, VK_HOME, true},           {SDLK_END, VK_END, true},
    {SDLK_PAGEUP, VK_PRIOR, true},        {SDLK_PAGEDOWN, VK_NEXT, true},
    {SDLK_LEFT, VK_LEFT, true},           {SDLK_RIGHT, VK_RIGHT, true},
    {SDLK_UP, VK_UP, true},               {SDLK_DOWN, VK_DOWN, true},
};

// Keys of the numeric keypad that make a character.
const TNamedKey KeypadKeys[] = {
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, false}, {SDLK_KP_PLUS, VK_ADD, false},
    {SDLK_KP_MINUS, VK_SUBTRACT, false},    {SDLK_KP_PERIOD, VK_DECIMAL, false},
    {SDLK_KP_DIVIDE, VK_DIVIDE, true},
};

struct TCharKey {
    char C;
    Byte Vk;
};

const TCharKey Punctuation[] = {
    {';', VK_OEM_1}, {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2}, {'`', VK_OEM_3}, {'[', VK_OEM_4},
    {'\\', VK_OEM_5}, {']', VK_OEM_6}, {'\'', VK_OEM_7},
};

}  // namespace

TZynKeyMapping ZynVirtualKeyOf(int32_t KeyCode) {
    // SDL reports letters in lower case, while the virtual-key codes of letters are the upper-case
    // ASCII codes. So 'q' (113) minus 32 gives 81, 'Q'.
    if (KeyCode >= 'a' && KeyCode <= 'z') return {static_cast<Byte>(KeyCode - 32), false, true};
    if (KeyCode >= '0' && KeyCode <= '9') return {static_cast<Byte>(KeyCode), false, true};
    if (KeyCode == ' ') return {VK_SPACE, false, true};
    for (const TCharKey& K : Punctuation)
        if (KeyCode == K.C) return {K.Vk, false, true};
    // F1 to F12 follow each other in both code sets: SDLK_F5 gives VK_F1 + 4, that is VK_F5.
    if (KeyCode >= SDLK_F1 && KeyCode <= SDLK_F12)
        return {static_cast<Byte>(VK_F1 + (KeyCode - SDLK_F1)), false, false};
    // SDLK_KP_3 gives VK_NUMPAD0 + 1 + 2, that is VK_NUMPAD3. The range starts at KP_1, so KP_0
    // gets its own test below.
    if (KeyCode >= SDLK_KP_1 && KeyCode <= SDLK_KP_9)
        return {static_cast<Byte>(VK_NUMPAD0 + 1 + (KeyCode - SDLK_KP_1)), false, true};
    if (KeyCode == SDLK_KP_0) return {VK_NUMPAD0, false, true};
    for (const TNamedKey& K : KeypadKeys)
        if (KeyCode == K.Code) return {K.Vk, K.Extended, true};
    // Keypad Enter, right Ctrl and right Alt share their virtual key with the main key and differ
    // from it only by the extended flag.
    for (const TNamedKey& K : NamedKeys)
        if (KeyCode == K.Code) return {K.Vk, K.Extended, false};
    // Value-initialised: virtual key 0 with both flags false.
    return {};
}
