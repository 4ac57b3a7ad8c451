// zyndesk ras and mail: dial scripts set from the command line reach the dial-up model, and the
// mail client's folders are listed as the client wrote them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/mapi.h"
#include "platform/win32/ras.h"
#include "tests/helpers/childprocess.h"
#include "tests/tools/zyndesk/deskrun.h"

namespace {

TEST(ZynDeskDialUpMailTest, ScriptsDialsAndRefusesBadOnes) {
    // Stores a failing dial script under the entry "Office" for the dial-up model to use.
    ASSERT_EQ(RunDesk({"ras", "script", "Office", "--fail-at", "Authenticate", "--error", "678",
                    "--step", "0"})
                  .Code,
              0);
    const TZynRasDialScript S = ZynRasDialScript("Office");
    EXPECT_TRUE(S.Fails);
    EXPECT_EQ(S.FailAt, RASCS_Authenticate);
    // The 678 given on the command line arrives as ERROR_NO_ANSWER.
    EXPECT_EQ(S.Error, ERROR_NO_ANSWER);
    EXPECT_EQ(S.StepMs, 0u);
    // A missing entry name, an unknown state, a negative step, ras open or dial without an entry
    // and an unknown mail folder are all usage errors.
    for (const std::vector<std::string>& Bad : {std::vector<std::string>{"ras", "script"},
                                                {"ras", "script", "X", "--fail-at", "Nowhere"},
                                                {"ras", "script", "X", "--step", "-1"},
                                                {"ras", "open"},
                                                {"ras", "dial"},
                                                {"mail", "inbox"}})
        EXPECT_EQ(RunDesk(Bad).Code, 2) << Bad.back();
    // Hanging up an entry that is not connected gives exit code 1, not a usage error.
    EXPECT_EQ(RunDesk({"ras", "hangup", "Nobody"}).Code, 1);
}

TEST(ZynDeskDialUpMailTest, ListsTheMailClientsFolders) {
    // Installs the mail model and makes "Office" the default profile, so MAPISendMail with no
    // session handle has a profile to use.
    ZynMapiInstall();
    ZynMapiSetProfile({"Office", "", "ann@zyn.invalid", "Ann"});
    ZynMapiSetDefaultProfile("Office");
    // These are writable char arrays because the MAPI structures take non-const char pointers.
    char Subject[] = "Quarterly figures";
    char Name[] = "Bob";
    char Address[] = "SMTP:bob@zyn.invalid";
    char Fax[] = "FAX:+49 30 555";
    // The same name appears with an SMTP address and a FAX address; the checks below show the two
    // copies listed under outbox and fax respectively.
    MapiRecipDesc To[2] = {{0, MAPI_TO, Name, Address, 0, nullptr},
                           {0, MAPI_TO, Name, Fax, 0, nullptr}};
    MapiMessage M{};
    M.lpszSubject = Subject;
    M.nRecipCount = 2;
    M.lpRecips = To;
    ASSERT_EQ(MAPISendMail(0, 0, &M, 0, 0), SUCCESS_SUCCESS);
    const TDeskRun All = RunDesk({"mail", "all"});
    EXPECT_EQ(All.Code, 0);
    EXPECT_NE(All.Out.find("outbox\t"), std::string::npos) << All.Out;
    // The address prefix is stripped, and the name is quoted before the address.
    EXPECT_NE(All.Out.find("\t\"Bob\" <bob@zyn.invalid>\tQuarterly figures\n"), std::string::npos)
        << All.Out;
    EXPECT_NE(All.Out.find("fax\t"), std::string::npos) << All.Out;
    EXPECT_NE(All.Out.find("\t+49 30 555\tQuarterly figures\n"), std::string::npos) << All.Out;
    // Nothing has been sent yet, so the sent folder lists nothing.
    EXPECT_EQ(RunDesk({"mail", "sent"}).Out, "");
}

}  // namespace
