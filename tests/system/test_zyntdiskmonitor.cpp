/*
 * Tests a folder-watching component against a real folder under the home directory. Each test adds
 * a location to the monitor's collection, changes files, and pumps messages until the location's
 * change handler has run the expected number of times. The fixture's Watch helper sets events and
 * the subtree flag before the path. It then waits 150 ms, so the watch is in place before any file
 * is touched. Changes is one counter shared by every location the fixture's handler is attached
 * to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/classes/formfile.h"
#include "platform/rtl/files.h"
#include "system/zyntdiskmonitor.h"
#include "tests/system/pump.h"

namespace {

class DiskMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, so Root and its sub folder exist for every test;
        // ForceDirectories creates both levels in one call.
        Root = IncludeTrailingPathDelimiter(std::getenv("HOME")) + "watched";
        ForceDirectories(Root + "/sub");
    }
    // Writing one byte creates the file or modifies it, and either is a file event the monitor
    // reports.
    void Touch(const String& Name) { std::ofstream(Root + "/" + Name) << "x"; }
    TZYNDiskLocation* Watch(TZYNMonitorSet Events = {monFiles}, bool Subtree = false) {
        TZYNDiskLocation* L = Monitor.GetLocations()->Add();
        L->SetEvents(Events);
        L->SetSubDirectory(Subtree);
        L->SetLocation(Root);
        // Checking the sender makes a test fail if a change were reported under a different item
        // than the location that was set up.
        L->SetOnChangeOccured([this, L](TObject* Sender) {
            EXPECT_EQ(Sender, L);
            ++Changes;
        });
        PumpFor(150);  // the worker starts and takes its notification
        return L;
    }
    String Root;
    TZYNDiskMonitor Monitor{nullptr};
    int Changes = 0;
};

}  // namespace

TEST_F(DiskMonitorTest, LocationAcceptsOnlyExistingFolders) {
    TZYNDiskLocation* L = Monitor.GetLocations()->Add();
    L->SetLocation(Root);
    Touch("file.txt");
    // A file, a path that does not exist, and the empty string are each refused, and the location
    // keeps the earlier valid Root.
    for (const String& Bad : {Root + "/file.txt", Root + "/missing", String()}) {
        L->SetLocation(Bad);
        EXPECT_EQ(L->GetLocation(), Root);
    }
}

TEST_F(DiskMonitorTest, FileChangesFireOncePerNotification) {
    Watch();
    Touch("new.txt");
    ASSERT_TRUE(PumpUntil([&] { return Changes == 1; }));
    // The extra 300 ms shows that creating and writing one file gives exactly one handler call,
    // not one per underlying change.
    PumpFor(300);
    EXPECT_EQ(Changes, 1);
    ASSERT_TRUE(RenameFile(Root + "/new.txt", Root + "/renamed.txt"));
    ASSERT_TRUE(PumpUntil([&] { return Changes == 2; }));
    ASSERT_TRUE(DeleteFile(Root + "/renamed.txt"));
    ASSERT_TRUE(PumpUntil([&] { return Changes == 3; }));
}

TEST_F(DiskMonitorTest, SubDirectoryDecidesWhetherSubFoldersCount) {
    for (bool Subtree : {false, true}) {
        SCOPED_TRACE(Subtree);
        // Clearing drops the previous round's location so only the new one counts; the file name
        // differs per round (inner0.txt, inner1.txt), so each round creates a new file.
        Monitor.GetLocations()->Clear();
        Changes = 0;
        Watch({monFiles}, Subtree);
        Touch("sub/inner" + std::to_string(Subtree) + ".txt");
        // The result is not asserted: with Subtree false the wait is expected to run out after 600
        // ms.
        PumpUntil([&] { return Changes > 0; }, 600);
        EXPECT_EQ(Changes > 0, Subtree);
    }
}

TEST_F(DiskMonitorTest, PausedLocationReportsNothingUntilEnabledAgain) {
    TZYNDiskLocation* L = Watch();
    L->SetEnabled(false);
    Touch("while-paused.txt");
    PumpFor(400);
    EXPECT_EQ(Changes, 0);
    // Re-enabling does not replay the change made while paused: 200 ms later the count is still
    // zero.
    L->SetEnabled(true);
    PumpFor(200);
    EXPECT_EQ(Changes, 0);
    Touch("after.txt");
    ASSERT_TRUE(PumpUntil([&] { return Changes == 1; }));
}

TEST_F(DiskMonitorTest, DisplayNamesAndFilter) {
    TZYNDiskLocation* L = Monitor.GetLocations()->Add();
    EXPECT_EQ(L->GetDisplayName(), "Location not monitored");
    // With all six events the filter is their sum, 287.
    EXPECT_EQ(L->GetFilter(), 1u);
    L->SetLocation(Root);
    EXPECT_EQ(L->GetDisplayName(), "Monitoring [" + Root + "]");
    L->SetEvents({});
    EXPECT_EQ(L->GetDisplayName(), "Location not monitored");
    L->SetEvents({monFiles, monDirectories, monAttributes, monSize, monLastWrite, monSecurity});
    EXPECT_EQ(L->GetFilter(), 1u + 2 + 4 + 8 + 16 + 256);
}

TEST_F(DiskMonitorTest, LoadedLocationsWatchWithTheirLoadedSettings) {
    // Registration lets TextToComponent create the component from the class name in the text.
    RegisterClass<TZYNDiskMonitor>();
    const String Text = "object M: TZYNDiskMonitor\n"
                        "  Locations = <\n"
                        "    item\n"
                        "      Location = '" + Root + "'\n"
                        "      Events = [monDirectories]\n"
                        "    end>\n"
                        "end\n";
    std::unique_ptr<TComponent> Loaded(TextToComponent(Text));
    auto* M = dynamic_cast<TZYNDiskMonitor*>(Loaded.get());
    ASSERT_EQ(M->GetLocations()->GetCount(), 1);
    TZYNDiskLocation* L = M->GetLocations()->GetZYNDiskLocation(0);
    L->SetOnChangeOccured([&](TObject*) { ++Changes; });
    // No Watch call here: loading alone must start watching with the loaded Events.
    PumpFor(150);
    Touch("a-file.txt");  // not a folder: not watched
    PumpFor(300);
    EXPECT_EQ(Changes, 0);
    ASSERT_TRUE(ForceDirectories(Root + "/a-folder"));
    ASSERT_TRUE(PumpUntil([&] { return Changes == 1; }));
    // Writing the loaded component back gives the same text, so only the properties set in the
    // text are written.
    EXPECT_EQ(ComponentToText(M), Text);
}

TEST_F(DiskMonitorTest, NothingIsWatchedInTheDesigner) {
    // In design mode a location can still be set up and given a handler, but file changes produce
    // no call.
    Monitor.SetDesigning(true);
    Watch();
    Touch("designed.txt");
    PumpFor(300);
    EXPECT_EQ(Changes, 0);
}
