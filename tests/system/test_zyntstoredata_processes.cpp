// A value written by the data store in one process is read by another process at once.
#include <gtest/gtest.h>

#include "system/zyntstoredata.h"
#include "tests/helpers/childprocess.h"

TEST(StoreDataProcessesTest, AValueWrittenInOneProcessIsReadInAnotherAtOnce) {
    for (const char* Medium : {"reg", "ini"}) {
        TZYNStoreData Store(nullptr);
        Store.GetDataStore()->SetDatatype(String(Medium) == "ini" ? sIniFile : sRegistry);
        Store.WriteStr("FromParent", std::string("parent wrote ") + Medium);
        TChildProcess Reader(StoreChild(), {"store-read", Medium, "FromParent"});
        std::string Line;
        EXPECT_TRUE(Reader.ReadLine(Line)) << Medium;
        EXPECT_EQ(Line, std::string("parent wrote ") + Medium);
        EXPECT_EQ(Reader.Wait(), 0);

        TChildProcess Writer(StoreChild(), {"store-write", Medium, "FromChild", "child wrote"});
        EXPECT_TRUE(Writer.ReadLine(Line) && Line == "written") << Line;
        // Read while the child still runs: the write is there as soon as it returned.
        EXPECT_EQ(Store.ReadStr("FromChild", "<missing>"), "child wrote") << Medium;
        EXPECT_EQ(Writer.Wait(), 0);
    }
}

TEST(StoreDataProcessesTest, AKeyAnotherProcessDeletedAndWroteAgainIsSeen) {
    TZYNStoreData Store(nullptr);
    Store.WriteStr("Name", "parent");  // the component keeps its key open from here on
    for (const std::vector<std::string>& Args :
         {std::vector<std::string>{"reg-delete", "Software\\Company"},
          std::vector<std::string>{"store-write", "reg", "Name", "child"}}) {
        TChildProcess Child(StoreChild(), Args);
        EXPECT_EQ(Child.Wait(), 0) << Args[0];
    }
    EXPECT_EQ(Store.ReadStr("Name", "<missing>"), "child");

    TChildProcess Deleter(StoreChild(), {"reg-delete", "Software\\Company"});
    EXPECT_EQ(Deleter.Wait(), 0);
    Store.WriteStr("Name", "parent again");
    TChildProcess Reader(StoreChild(), {"store-read", "reg", "Name"});
    std::string Line;
    EXPECT_TRUE(Reader.ReadLine(Line));
    EXPECT_EQ(Line, "parent again");
}
