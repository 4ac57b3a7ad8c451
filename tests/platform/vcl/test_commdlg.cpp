// The common dialogs, answered by the scripted user through injected input, over real files in
// a temporary folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/files.h"
#include "platform/vcl/application.h"
#include "platform/vcl/commdlg.h"
#include "platform/vcl/printers.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win32/screen.h"
#include "platform/win32/scripteduser.h"
#include "tests/windowfixture.h"

namespace {

namespace fs = std::filesystem;

// A folder of real files: a.txt, b.txt, notes.md and sub/inner.txt; the current folder is
// restored afterwards (the file dialogs change it unless told not to).
class CommDlgTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        FOldDir = GetCurrentDir();
        String Template = (fs::temp_directory_path() / "commdlgXXXXXX").string();
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder; the test stops
        // here if that fails.
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        // Dir keeps a trailing slash, so names append directly and the tests compare results
        // against Dir + name.
        Dir = Template + "/";
        // Each file holds the single text x, which the save test reads back to see the file was
        // left untouched.
        for (const char* Name : {"a.txt", "b.txt", "notes.md", "sub/inner.txt"}) Write(Name, "x");
    }
    void TearDown() override {
        // The current folder is restored before Dir is removed, so later tests don't start in a
        // deleted folder.
        SetCurrentDir(FOldDir);
        fs::remove_all(Dir);
        TWindowTest::TearDown();
    }
    void Write(const String& Name, const String& Text) {
        // Creates any parent folders first, so sub/inner.txt can be written.
        fs::create_directories(fs::path(Dir + Name).parent_path());
        std::ofstream(Dir + Name) << Text;
    }
    String Read(const String& Name) {
        std::ifstream In(Dir + Name);
        // Reads the whole file as text; if the file can't be opened the iterator range is empty
        // and so is the result.
        return String(std::istreambuf_iterator<char>(In), {});
    }
    String Dir;

private:
    String FOldDir;
};

// A control of the dialog that shows, found from a script step.
template <class T>
T* Part(const char* Name) {
    // Looks the control up by component name on the active form, which is the dialog while a
    // script step runs; dynamic_cast gives null if the component is of another type.
    return dynamic_cast<T*>(Screen->GetActiveForm()->FindComponent(Name));
}

// The screen point of item Index of the dialog's list box Name.
POINT ItemPoint(const char* Name, Integer Index) {
    auto* List = Part<TListBox>(Name);
    const TRect R = List->ItemRect(Index);
    // Aims at the middle of the item's rectangle, converted to screen coordinates because the
    // injected click works on the screen.
    return List->ClientToScreen(POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2});
}

// Script steps on a list's item whose text is Text.
std::function<void(HWND)> ClickItem(const char* List, const String& Text, UINT Modifiers = 0) {
    // Captures by value because the step runs later, while the dialog is modal.
    return [=](HWND) {
        // The index is looked up when the step runs, since the list's order depends on the folder
        // and the filter; ASSERT_GE ends the step if the text is absent.
        const Integer I = Part<TListBox>(List)->GetItems()->IndexOf(Text);
        ASSERT_GE(I, 0) << Text;
        ZynMouseClick(ItemPoint(List, I), zmbLeft, Modifiers);
    };
}
std::function<void(HWND)> DoubleClickItem(const char* List, const String& Text) {
    return [=](HWND) {
        const Integer I = Part<TListBox>(List)->GetItems()->IndexOf(Text);
        ASSERT_GE(I, 0) << Text;
        ZynMouseDoubleClick(ItemPoint(List, I));
    };
}
// Checks what a list shows.
std::function<void(HWND)> ExpectItems(const char* List, const String& Text) {
    // Compares the whole list as comma text, so order counts: the ../ entry and folders, with a
    // trailing slash, come before files.
    return [=](HWND) { EXPECT_EQ(Part<TListBox>(List)->GetItems()->GetCommaText(), Text); };
}

}  // namespace

TEST_F(CommDlgTest, OpenListsFoldersFirstAndOpensATypedName) {
    TOpenDialog Open(nullptr);
    Open.SetInitialDir(Dir);
    String Folders;
    // Appends the folder's last name on each folder change, so the string records every visit in
    // order.
    Open.SetOnFolderChange([&](TObject*) {
        Folders += ExtractFileName(ExcludeTrailingPathDelimiter(Open.GetFolder())) + ";";
    });
    // The script is queued before Execute and runs once a modal window titled Open shows.
    ZynWhenModal("Open")
        .Inspect(ExpectItems("Files", "../,sub/,a.txt,b.txt,notes.md"))
        .Type("b.txt")
        .Key(VK_RETURN);
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), Dir + "b.txt");
    EXPECT_EQ(Open.GetFiles()->GetCommaText(), Dir + "b.txt");
    // Only one change, for entering the initial folder.
    EXPECT_EQ(Folders, ExtractFileName(ExcludeTrailingPathDelimiter(Dir)) + ";");
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), Dir);  // no ofNoChangeDir
}

TEST_F(CommDlgTest, OpenNavigatesByDoubleClickAndUpAgainWithDotDot) {
    TOpenDialog Open(nullptr);
    Open.SetInitialDir(Dir);
    // ofNoChangeDir is added so the process's current folder stays where it was.
    Open.SetOptions(Open.GetOptions() + TOpenOptions{ofNoChangeDir});
    const String Before = GetCurrentDir();
    ZynWhenModal("Open")
        .Inspect(DoubleClickItem("Files", "sub/"))
        .Inspect(ExpectItems("Files", "../,inner.txt"))
        .Inspect(DoubleClickItem("Files", "../"))
        .Inspect(ExpectItems("Files", "../,sub/,a.txt,b.txt,notes.md"))
        .Inspect(DoubleClickItem("Files", "sub/"))
        .Inspect(DoubleClickItem("Files", "inner.txt"));  // a file: opens it
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), Dir + "sub/inner.txt");
    EXPECT_EQ(GetCurrentDir(), Before);

    // A path typed into the name opens that folder; Enter on a folder of the list opens it.
    ZynWhenModal("Open")
        .Type(Dir + "sub")
        .Key(VK_RETURN)
        .Inspect(ExpectItems("Files", "../,inner.txt"))
        .Inspect(ClickItem("Files", "../"))
        .Key(VK_RETURN)
        .Inspect(ExpectItems("Files", "../,sub/,a.txt,b.txt,notes.md"))
        .Click("Cancel");
    // Cancel makes Execute return false and keeps the file name chosen earlier.
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.GetFileName(), Dir + "sub/inner.txt");
}

TEST_F(CommDlgTest, TheFilterHidesFilesAndTheChosenTypeIsKept) {
    TOpenDialog Open(nullptr);
    Open.SetInitialDir(Dir);
    // Entries are description|pattern pairs, and one pattern may hold several masks split by ;.
    // FilterIndex counts from 1, so 2 selects Notes and only notes.md shows.
    Open.SetFilter("Text files (*.txt)|*.txt|Notes|*.md;*.rst|All files (*)|*");
    Open.SetFilterIndex(2);
    int TypeChanges = 0;
    Open.SetOnTypeChange([&](TObject*) { ++TypeChanges; });
    ZynWhenModal("Open")
        .Inspect(ExpectItems("Files", "../,sub/,notes.md"))
        .Inspect([](HWND) { Part<TComboBox>("FileType")->SetFocus(); })
        .Key(VK_UP)
        .Inspect(ExpectItems("Files", "../,sub/,a.txt,b.txt"))
        .Click("Cancel");
    // VK_UP moved the type box from Notes to Text files, which hid notes.md and showed the two
    // .txt files.
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.GetFilterIndex(), 2);  // cancelled: unchanged
    // The type change fired OnTypeChange even though the dialog was then cancelled.
    EXPECT_EQ(TypeChanges, 1);

    // Starting from index 2 again, VK_DOWN moves to All files, index 3, where every file shows.
    ZynWhenModal("Open")
        .Inspect([](HWND) { Part<TComboBox>("FileType")->SetFocus(); })
        .Key(VK_DOWN)
        .Inspect(ExpectItems("Files", "../,sub/,a.txt,b.txt,notes.md"))
        .Inspect(ClickItem("Files", "notes.md"))
        .Click("&Open");
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.GetFilterIndex(), 3);
    EXPECT_EQ(Open.GetFileName(), Dir + "notes.md");
}

TEST_F(CommDlgTest, MultiSelectGivesEveryFileChosen) {
    TOpenDialog Open(nullptr);
    Open.SetInitialDir(Dir);
    Open.SetOptions(Open.GetOptions() + TOpenOptions{ofAllowMultiSelect});
    int Selections = 0;
    Open.SetOnSelectionChange([&](TObject*) { ++Selections; });
    ZynWhenModal("Open")
        .Inspect(ClickItem("Files", "a.txt"))
        .Inspect(ClickItem("Files", "notes.md", ZYN_CTRL))
        .Inspect(
            [](HWND) { EXPECT_EQ(Part<TEdit>("FileName")->GetText(), "\"a.txt\" \"notes.md\""); })
        .Click("&Open");
    ASSERT_TRUE(Open.Execute());
    // Files holds full paths in selection order, and FileName is the first of them.
    EXPECT_EQ(Open.GetFiles()->GetCommaText(), Dir + "a.txt," + Dir + "notes.md");
    EXPECT_EQ(Open.GetFileName(), Dir + "a.txt");
    // Each of the two clicks changed the selection, so OnSelectionChange fired twice.
    EXPECT_EQ(Selections, 2);
}

TEST_F(CommDlgTest, FileMustExistRefusesAMissingNameAndStaysOpen) {
    TOpenDialog Open(nullptr);
    Open.SetInitialDir(Dir);
    Open.SetFileName("/old/choice.txt");
    Open.SetOptions(Open.GetOptions() + TOpenOptions{ofFileMustExist});
    // Enter on the missing name opens the warning, which the next script answers. Only then does
    // the Open script go on to click Cancel.
    ZynWhenModal("Open").Type("missing.txt").Key(VK_RETURN).Click("Cancel");
    ZynWhenModal("Warning")
        .Inspect([this](HWND) {
            EXPECT_EQ(
                Part<TLabel>("Message")->GetCaption(),
                Dir +
                    "missing.txt\nFile not found.\nPlease verify the correct file name was given.");
        })
        .Click("OK");
    EXPECT_FALSE(Open.Execute());
    // A refused name leaves FileName and Files as they were before Execute.
    EXPECT_EQ(Open.GetFileName(), "/old/choice.txt");
    EXPECT_EQ(Open.GetFiles()->GetCount(), 0);

    // OnCanClose may refuse too; the name is the candidate while it is asked.
    String Asked;
    // While OnCanClose runs, FileName holds the candidate path. Refusing keeps the dialog open,
    // and the Escape that follows cancels and puts the old name back.
    Open.SetOnCanClose([&](TObject*, bool& CanClose) {
        Asked = Open.GetFileName();
        CanClose = false;
    });
    ZynWhenModal("Open").Type("a.txt").Key(VK_RETURN).Key(VK_ESCAPE);
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Asked, Dir + "a.txt");
    EXPECT_EQ(Open.GetFileName(), "/old/choice.txt");
}

TEST_F(CommDlgTest, SaveAppendsTheDefaultExtensionAndAsksBeforeReplacing) {
    TSaveDialog Save(nullptr);
    Save.SetInitialDir(Dir);
    Save.SetDefaultExt("txt");
    // ofOverwritePrompt makes an existing target raise a Yes/No warning before the dialog closes.
    Save.SetOptions(Save.GetOptions() + TOpenOptions{ofOverwritePrompt});
    // "a" becomes a.txt, which exists: No keeps the dialog open, the file untouched.
    ZynWhenModal("Save As").Type("a").Key(VK_RETURN).Click("Cancel");
    ZynWhenModal("Warning").Click("&No");
    EXPECT_FALSE(Save.Execute());
    // FileName was empty before this run, and the cancelled dialog leaves it empty.
    EXPECT_EQ(Save.GetFileName(), "");
    EXPECT_EQ(Read("a.txt"), "x");

    // Clicking Save acts like Enter: a gains the default extension to become a.txt, and the
    // warning appears again.
    ZynWhenModal("Save As").Type("a").Click("&Save");
    ZynWhenModal("Warning")
        .Inspect([this](HWND) {
            EXPECT_EQ(Part<TLabel>("Message")->GetCaption(),
                      Dir + "a.txt already exists.\nDo you want to replace it?");
        })
        .Click("&Yes");
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.GetFileName(), Dir + "a.txt");
    // The flag stays clear because the chosen extension is the default one.
    EXPECT_FALSE(Save.GetOptions().Contains(ofExtensionDifferent));

    // A new name is not asked about; another extension is kept and reported.
    ZynWhenModal("Save As").Type("report.md").Key(VK_RETURN);
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.GetFileName(), Dir + "report.md");
    // report.md has an extension other than DefaultExt, so it is kept as typed and the flag is
    // set.
    EXPECT_TRUE(Save.GetOptions().Contains(ofExtensionDifferent));
    EXPECT_FALSE(FileExists(Dir + "report.md"));  // the dialog only chooses
}

TEST_F(CommDlgTest, FontDialogPicksFamilyStyleAndSizeDrawingTheSample) {
    TFontDialog Fonts(nullptr);
    Fonts.GetFont()->SetName("DejaVu Sans");
    Fonts.GetFont()->SetSize(10);
    // fdLimitSize limits the size list to MinFontSize through MaxFontSize, so it runs from 9 to
    // 24.
    Fonts.SetOptions(Fonts.GetOptions() + TFontDialogOptions{fdLimitSize});
    Fonts.SetMinFontSize(9);
    Fonts.SetMaxFontSize(24);
    // The sample's pixels, to see that it follows the choice.
    const auto Sample = [](std::vector<COLORREF>& Out) {
        return [&Out](HWND Window) {
            RECT R;
            GetWindowRect(Window, &R);
            Out.clear();
            for (int Y = R.bottom - 80; Y < R.bottom - 20; ++Y)
                for (int X = R.left + 180; X < R.left + 330; ++X)
                    Out.push_back(ZynScreenPixel(X, Y));
        };
    };
    std::vector<COLORREF> Before, After;
    ZynWhenModal("Font")
        .Inspect([](HWND) {
            EXPECT_EQ(Part<TListBox>("FontSize")->GetItems()->GetCommaText(),
                      "9,10,11,12,14,16,18,20,22,24");
        })
        .Inspect(Sample(Before))
        .Inspect(ClickItem("FontName", "DejaVu Serif"))
        .Inspect(ClickItem("FontStyle", "Bold Italic"))
        .Inspect(ClickItem("FontSize", "14"))
        .Click("&Underline")
        .Inspect(Sample(After))
        .Click("OK");
    ASSERT_TRUE(Fonts.Execute());
    // The sample's pixels changed, so it was redrawn for the new choice.
    EXPECT_NE(Before, After);
    EXPECT_EQ(Fonts.GetFont()->GetName(), "DejaVu Serif");
    EXPECT_EQ(Fonts.GetFont()->GetSize(), 14);
    // Underline comes from its check box, the other two styles from the style list.
    EXPECT_EQ(Fonts.GetFont()->GetStyle(), (TFontStyles{fsBold, fsItalic, fsUnderline}));

    // Cancel leaves the font as it was.
    ZynWhenModal("Font").Inspect(ClickItem("FontName", "DejaVu Sans Mono")).Key(VK_ESCAPE);
    EXPECT_FALSE(Fonts.Execute());
    EXPECT_EQ(Fonts.GetFont()->GetName(), "DejaVu Serif");
}

// Clicks the first pixel of the dialog that shows Color (a swatch, as a person would find it).
std::function<void(HWND)> ClickColor(COLORREF Color) {
    // Scans the dialog's screen rectangle row by row and clicks 3 pixels beyond the first matching
    // pixel, so the click lands inside the swatch rather than on its corner.
    return [Color](HWND Window) {
        RECT R;
        GetWindowRect(Window, &R);
        for (int Y = R.top; Y < R.bottom; ++Y)
            for (int X = R.left; X < R.right; ++X)
                if (ZynScreenPixel(X, Y) == Color) {
                    ZynMouseClick(POINT{X + 3, Y + 3});
                    return;
                }
        ADD_FAILURE() << "no swatch of colour " << Color;
    };
}

TEST_F(CommDlgTest, ColorDialogPicksABasicOrCustomSwatch) {
    TColorDialog Colors(nullptr);
    // Custom colours are given as name=hex entries; ColorB gives the swatch picked next.
    Colors.GetCustomColors()->Add("ColorA=FFFFFF");
    Colors.GetCustomColors()->Add("ColorB=123456");
    Colors.SetColor(clRed);
    ZynWhenModal("Color").Inspect(ClickColor(RGB(0x12, 0x34, 0x56))).Click("OK");
    ASSERT_TRUE(Colors.Execute());
    // The custom swatch yields its exact RGB value.
    EXPECT_EQ(Colors.GetColor(), static_cast<TColor>(RGB(0x12, 0x34, 0x56)));

    ZynWhenModal("Color").Inspect(ClickColor(RGB(0, 0, 255))).Click("OK");
    ASSERT_TRUE(Colors.Execute());
    // A pure blue swatch comes back as clBlue.
    EXPECT_EQ(Colors.GetColor(), clBlue);

    ZynWhenModal("Color").Inspect(ClickColor(RGB(255, 255, 0))).Click("Cancel");
    EXPECT_FALSE(Colors.Execute());
    // Cancel keeps the last accepted colour.
    EXPECT_EQ(Colors.GetColor(), clBlue);
}

TEST_F(CommDlgTest, PrinterSetupKeepsTheChoice) {
    TPrinter* P = Printer();
    // The test assumes the first printer is selected to begin with.
    ASSERT_EQ(P->GetPrinterIndex(), 0);
    const Integer PortraitWidth = P->GetPageWidth();
    TPrinterSetupDialog Setup(nullptr);
    const auto Pick = [](const char* Combo) {
        return [Combo](HWND) { Part<TComboBox>(Combo)->SetFocus(); };
    };
    // Each Pick step focuses a combo box, so the VK_DOWN after it moves that box one entry down.
    ZynWhenModal("Print Setup")
        .Inspect(Pick("PrinterName"))
        .Key(VK_DOWN)
        .Inspect(Pick("PaperSize"))
        .Key(VK_DOWN)
        .Click("&Landscape")
        .Click("Cancel");
    EXPECT_FALSE(Setup.Execute());
    // The cancelled dialog leaves the printer, orientation and page size unchanged.
    EXPECT_EQ(P->GetPrinterIndex(), 0);
    EXPECT_EQ(P->GetOrientation(), poPortrait);

    ZynWhenModal("Print Setup")
        .Inspect(Pick("PrinterName"))
        .Key(VK_DOWN)
        .Inspect(Pick("PaperSize"))
        .Key(VK_DOWN)
        .Click("&Landscape")
        .Click("OK");
    ASSERT_TRUE(Setup.Execute());
    EXPECT_EQ(P->GetPrinters()->Get(P->GetPrinterIndex()), "Colour Inkjet");
    EXPECT_EQ(P->GetPaperName(), "Letter");
    EXPECT_EQ(P->GetOrientation(), poLandscape);
    // 2794 * 300 / 254 is 3300 in integer arithmetic; in landscape the page width takes this
    // value.
    EXPECT_EQ(P->GetPageWidth(), 2794 * 300 / 254);  // the long side across
    EXPECT_NE(P->GetPageWidth(), PortraitWidth);
    // Shown again, the dialog starts from the kept choice.
    ZynWhenModal("Print Setup")
        .Inspect([](HWND) {
            EXPECT_EQ(Part<TComboBox>("PrinterName")->GetText(), "Colour Inkjet");
            EXPECT_TRUE(Part<TRadioButton>("Landscape")->GetChecked());
        })
        .Click("OK");
    EXPECT_TRUE(Setup.Execute());
    // An out-of-range printer index or an unknown paper name raises EPrinter; the paper name stays
    // as it was.
    EXPECT_THROW(P->SetPrinterIndex(3), EPrinter);
    EXPECT_THROW(P->SetPaperName("B9"), EPrinter);
    EXPECT_EQ(P->GetPaperName(), "Letter");
}
