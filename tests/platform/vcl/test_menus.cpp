// Menus of the class library on a form: built from items, picked by the scripted user with the
// mouse and the keyboard, popup menus, short cuts, radio groups, merging and form files.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/formfile.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/scripteduser.h"
#include "tests/windowfixture.h"

namespace {

// The item is owned by Owner, so FindComponent on the owner finds it by Name, and it is appended
// to the end of Parent's items.
TMenuItem* Item(TComponent* Owner, TMenuItem* Parent, const char* Name, const char* Caption) {
    auto* I = new TMenuItem(Owner);
    I->SetName(Name);
    I->SetCaption(Caption);
    Parent->Add(I);
    return I;
}

class MenusTest : public TWindowTest {
protected:
    // Builds a form whose main menu has File, holding Open (Ctrl+O), a separator and Exit, and
    // View, holding two radio items in group 1; every item is owned by the form, not by the menu.
    void SetUp() override {
        TWindowTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("MenuForm");
        Form->SetCaption("Menus");
        Form->SetBounds(100, 100, 400, 300);
        Menu = new TMainMenu(Form.get());
        Menu->SetName("MainMenu1");
        File = Item(Form.get(), Menu->GetItems(), "FileMenu", "&File");
        Open = Item(Form.get(), File, "OpenItem", "&Open...");
        Open->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
        Item(Form.get(), File, "Sep1", "-");
        Exit = Item(Form.get(), File, "ExitItem", "E&xit");
        auto* View = Item(Form.get(), Menu->GetItems(), "ViewMenu", "&View");
        for (const char* N : {"Small", "Large"}) {
            TMenuItem* R = Item(Form.get(), View, N, N);
            R->SetRadioItem(true);
            R->SetGroupIndex(1);
        }
        // Open and Exit record their name when clicked; while the form is modal the click also
        // sets mrOk, which is what ends ShowModal in the mouse case.
        for (TMenuItem* I : {Open, Exit})
            I->SetOnClick([this](TObject* Sender) {
                Clicked = static_cast<TMenuItem*>(Sender)->GetName();
                if (Form->IsModal()) Form->SetModalResult(mrOk);
            });
        Form->SetMenu(Menu);
    }
    void TearDown() override {
        // The form, with the menu and items it owns, is destroyed before the base teardown runs.
        Form.reset();
        TWindowTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
    TMainMenu* Menu = nullptr;
    TMenuItem *File = nullptr, *Open = nullptr, *Exit = nullptr;
    String Clicked;
};

TEST_F(MenusTest, TheMenuBarIsPickedWithTheMouseAndTheKeys) {
    struct TCase {
        const char* What;
        std::function<void()> Script;
        const char* Expected;
    };
    // Each key script arms its ZynWhenModal steps before the Alt+F press that opens the File menu.
    const TCase Cases[] = {
        {"Alt+F, up, Enter",
         [] {
             // From the open File menu one Up lands on Exit, its last item, and Enter runs it.
             ZynWhenModal().Key(VK_UP).Key(VK_RETURN);
             ZynKeyPress('F', ZYN_ALT);
         },
         "ExitItem"},
        {"Alt+F, access key",
         [] {
             // O is Open's access key, from the & in its caption.
             ZynWhenModal().Key('O');
             ZynKeyPress('F', ZYN_ALT);
         },
         "OpenItem"},
        {"mouse", [] { ZynWhenModal("Menus").PickMenu("File|Open..."); }, "OpenItem"},
    };
    // The mouse picks in the modal form; the keys go to the form shown.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Clicked.clear();
        // Only the mouse case runs the form modally and expects mrOk from the click handler; the
        // key cases show the form, run the script, then hide it again.
        if (String(C.What) == "mouse") {
            C.Script();
            EXPECT_EQ(Form->ShowModal(), mrOk);
        } else {
            Form->Show();
            Application->ProcessMessages();
            C.Script();
            Application->ProcessMessages();
            Form->Hide();
        }
        EXPECT_EQ(Clicked, C.Expected);
    }
}

TEST_F(MenusTest, TheOSMenuFollowsTheItems) {
    Form->Show();
    const HMENU Bar = GetMenu(Form->GetHandle());
    // The form's OS menu bar is the main menu's own handle.
    ASSERT_EQ(Bar, Menu->GetHandle());
    const HMENU FileMenu = GetSubMenu(Bar, 0);
    char Text[64];
    GetMenuString(FileMenu, 0, Text, sizeof Text, MF_BYPOSITION);
    // The OS item text carries the short cut's text after a tab.
    EXPECT_STREQ(Text, "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuState(FileMenu, 1, MF_BYPOSITION), MF_SEPARATOR);
    Exit->SetEnabled(false);
    EXPECT_EQ(GetMenuState(GetSubMenu(Bar, 0), Exit->GetCommand(), MF_BYCOMMAND) & MF_GRAYED,
              MF_GRAYED);
    // A hidden item is left out of the OS menu, leaving the separator and Exit.
    Open->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(Bar, 0)), 2);

    // Radio items of one group exclude each other, in the items and in the OS menu.
    auto* Small = static_cast<TMenuItem*>(Form->FindComponent("Small"));
    auto* Large = static_cast<TMenuItem*>(Form->FindComponent("Large"));
    Small->SetChecked(true);
    // Both radio items share group index 1, so checking Large unchecks Small.
    Large->SetChecked(true);
    EXPECT_FALSE(Small->GetChecked());
    MENUITEMINFO Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_STATE | MIIM_FTYPE;
    // FALSE makes the lookup go by command, the id each item reports through GetCommand.
    ASSERT_TRUE(GetMenuItemInfo(Bar, Large->GetCommand(), FALSE, &Info));
    EXPECT_EQ(Info.fType & MFT_RADIOCHECK, MFT_RADIOCHECK);
    EXPECT_EQ(Info.fState & MFS_CHECKED, MFS_CHECKED);
    ASSERT_TRUE(GetMenuItemInfo(Bar, Small->GetCommand(), FALSE, &Info));
    EXPECT_EQ(Info.fState & MFS_CHECKED, 0u);
    // Items, found and removed.
    EXPECT_EQ(Menu->GetItems()->Find("file"), File);
    EXPECT_EQ(File->IndexOf(Exit), 2);
    // Deleting the item frees it as well, so the form no longer finds it by name.
    File->Delete(2);
    EXPECT_EQ(File->GetCount(), 2);
    EXPECT_EQ(Form->FindComponent("ExitItem"), nullptr);
}

TEST_F(MenusTest, ShortCutsFireTheirItemFromTheFormsKeys) {
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Form->Show();
    // The focused edit is where typed keys go when they are no short cut.
    Edit->SetFocus();
    auto* Popup = new TPopupMenu(Form.get());
    TMenuItem* Copy = Item(Form.get(), Popup->GetItems(), "CopyItem", "&Copy");
    Copy->SetShortCut(TextToShortCut("Ctrl+Ins"));
    Copy->SetOnClick([this](TObject*) { Clicked = "CopyItem"; });
    Edit->SetPopupMenu(Popup);
    struct TCase {
        Byte Key;
        UINT Mods;
        const char* Expected;
    };
    // Ctrl+O fires the main menu's Open, Ctrl+Ins fires Copy on the focused edit's popup menu, and
    // a plain O fires nothing.
    for (const TCase& C : {TCase{'O', ZYN_CTRL, "OpenItem"}, TCase{VK_INSERT, ZYN_CTRL, "CopyItem"},
                           TCase{'O', 0, ""}}) {
        Clicked.clear();
        ZynKeyPress(C.Key, C.Mods);
        Application->ProcessMessages();
        EXPECT_EQ(Clicked, C.Expected) << int(C.Key);
    }
    EXPECT_EQ(Edit->GetText(), "o");  // a key that is no short cut reaches the control
    // A disabled item's short cut fires nothing.
    Open->SetEnabled(false);
    ZynKeyPress('O', ZYN_CTRL);
    Application->ProcessMessages();
    EXPECT_EQ(Clicked, "");
}

TEST_F(MenusTest, APopupMenuOpensOnARightClickAndRunsTheItem) {
    auto* Popup = new TPopupMenu(Form.get());
    Item(Form.get(), Popup->GetItems(), "CutItem", "Cu&t");
    TMenuItem* Paste = Item(Form.get(), Popup->GetItems(), "PasteItem", "&Paste");
    TComponent* Target = nullptr;
    Paste->SetOnClick([&](TObject*) { Target = Popup->GetPopupComponent(); });
    bool Announced = false;
    Popup->SetOnPopup([&](TObject*) { Announced = true; });
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(10, 10, 100, 21);
    Edit->SetParent(Form.get());
    Edit->SetPopupMenu(Popup);
    Form->Show();
    ZynPumpMessages();
    // The click on Paste is armed before the right click that opens the popup.
    ZynWhenModal().Click("Paste");
    const POINT At = Edit->ClientToScreen(POINT{20, 10});
    ZynMouseClick(At, zmbRight);
    Application->ProcessMessages();
    EXPECT_TRUE(Announced);
    // GetPopupComponent reports the control the popup was opened over.
    EXPECT_EQ(Target, Edit);
}

TEST_F(MenusTest, MergingReplacesTheItemsOfAGroup) {
    // File and the other menu's Document share group 0, so merging puts Document in File's place;
    // Edit, in group 1, lands between it and View in group 2.
    File->SetGroupIndex(0);
    Menu->GetItems()->GetItem(1)->SetGroupIndex(2);  // View
    TMainMenu Other(nullptr);
    TMenuItem* Edit = Item(&Other, Other.GetItems(), "EditMenu", "&Edit");
    Edit->SetGroupIndex(1);
    TMenuItem* NewFile = Item(&Other, Other.GetItems(), "DocMenu", "&Document");
    NewFile->SetGroupIndex(0);
    TMenuItem* CloseDoc = Item(&Other, NewFile, "CloseDoc", "&Close");
    Form->Show();
    // Joins the captions of the OS menu bar in order, each followed by ';'.
    auto Captions = [&] {
        String Out;
        const HMENU Bar = Menu->GetHandle();
        for (int I = 0; I < GetMenuItemCount(Bar); ++I) {
            char T[32];
            GetMenuString(Bar, static_cast<UINT>(I), T, sizeof T, MF_BYPOSITION);
            Out += String(T) + ";";
        }
        return Out;
    };
    EXPECT_EQ(Captions(), "&File;&View;");
    Menu->Merge(&Other);
    EXPECT_EQ(Captions(), "&Document;&Edit;&View;");
    // A merged item is found through the main menu by its command.
    EXPECT_EQ(Menu->FindItem(CloseDoc->GetCommand()), CloseDoc);  // its command runs it
    // Unmerging takes Document and Edit out and brings File back.
    Menu->Unmerge(&Other);
    EXPECT_EQ(Captions(), "&File;&View;");
}

TEST(ShortCutText, ConvertsBothWays) {
    struct TCase {
        TShortCut Value;
        const char* Text;
    };
    const TCase Cases[] = {
        {ShortCut('S', TShiftState{ssCtrl}), "Ctrl+S"},
        {ShortCut(VK_DELETE, TShiftState{ssShift}), "Shift+Del"},
        {ShortCut(VK_F1 + 4, TShiftState{}), "F5"},
        {ShortCut(VK_INSERT, TShiftState{ssCtrl, ssAlt}), "Ctrl+Alt+Ins"},
        {ShortCut(VK_RETURN, TShiftState{ssShift, ssCtrl}), "Shift+Ctrl+Enter"},
        {ShortCut('7', TShiftState{ssAlt}), "Alt+7"},
        {ShortCut(VK_PRIOR, TShiftState{}), "PgUp"},
    };
    // Each case is checked both ways, value to text and text back to the same value.
    for (const TCase& C : Cases) {
        EXPECT_EQ(ShortCutToText(C.Value), C.Text);
        EXPECT_EQ(TextToShortCut(C.Text), C.Value) << C.Text;
    }
    // Parsing ignores case.
    EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', TShiftState{ssCtrl}));
    // Text that cannot be parsed gives 0.
    for (const char* Bad : {"", "Ctrl+", "Ctrl+Nothing", "Hyper+S"})
        EXPECT_EQ(TextToShortCut(Bad), 0) << Bad;
    Word Key;
    TShiftState Shift;
    // Splits a short cut back into its key and its shift state.
    ShortCutToKey(TextToShortCut("Ctrl+Alt+Ins"), Key, Shift);
    EXPECT_EQ(Key, VK_INSERT);
    EXPECT_EQ(Shift, (TShiftState{ssCtrl, ssAlt}));
}

TEST_F(MenusTest, AFormFileWithMenusRoundTrips) {
    // Registering TForm lets TextToComponent create the form from the class name in the text.
    RegisterClass<TForm>();
    auto* Popup = new TPopupMenu(Form.get());
    Popup->SetName("PopupMenu1");
    Popup->SetAutoPopup(false);
    Item(Form.get(), Popup->GetItems(), "CopyItem", "&Copy")->SetDefault(true);
    Form->SetPopupMenu(Popup);
    static_cast<TMenuItem*>(Form->FindComponent("Large"))->SetChecked(true);
    const String Text = ComponentToText(Form.get());
    // The main menu and its items are written as nested objects, and the form refers to its menus
    // by name.
    for (const char* Expected : {"  object MainMenu1: TMainMenu\n    object FileMenu: TMenuItem\n  "
                                 "    Caption = '&File'\n",
                                 "ShortCut = 16463", "RadioItem = True", "  Menu = MainMenu1\n",
                                 "PopupMenu = PopupMenu1", "AutoPopup = False"})
        EXPECT_NE(Text.find(Expected), String::npos) << Expected << "\n" << Text;
    // With no target given, TextToComponent creates a new component, owned here by the unique_ptr.
    std::unique_ptr<TComponent> Copy(TextToComponent(Text));
    auto* Read = dynamic_cast<TForm*>(Copy.get());
    ASSERT_TRUE(Read);
    ASSERT_TRUE(Read->GetMenu());
    EXPECT_EQ(Read->GetMenu()->GetItems()->GetItem(0)->GetItem(0), Read->FindComponent("OpenItem"));
    // Writing the copy again must give the same text.
    EXPECT_EQ(ComponentToText(Read), Text);
}

}  // namespace
