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
