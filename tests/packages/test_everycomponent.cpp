// One form file holding a component of every class the packages offer, with event lines bound to
// the form's methods: it loads with nothing registered by the application, and writes back to the
// same bytes.
#include <gtest/gtest.h>

#include <memory>

#include "mail/zyntiemails.h"
#include "mail/zyntmailaccount.h"
#include "platform/classes/formfile.h"
#include "platform/classes/published.h"
#include "platform/vcl/datamodule.h"
#include "system/zyntcmdpipe.h"
#include "system/zyntdiskmonitor.h"
#include "system/zyntformbackground.h"
#include "system/zyntmultithread.h"
#include "system/zyntscheduler.h"
#include "system/zyntstoredata.h"
#include "system/zynttimetrigger.h"

namespace {

// The application's own module: the handlers the form file binds, and a painted background.
class TEverythingModule : public TDataModule {
    // These macros declare the published property and method tables below, through which the
    // form-file reader finds Background and the event handlers by name.
    ZYN_PUBLISHED
    ZYN_PUBLISHED_METHODS
public:
    // The background is created with the module and owned by it, so its properties can be set from
    // the form file as soon as the module exists.
    explicit TEverythingModule(TComponent* AOwner)
        : TDataModule(AOwner), FBackground(std::make_unique<TZYNFormBackground>()) {}
    TZYNFormBackground* GetBackground() const { return FBackground.get(); }

    // Each handler appends one record with the argument it shows, so the test can check which
    // bound method ran and in what order.
    void Notify(TObject* Sender) { Calls.push_back("Notify " + Sender->ClassName()); }
    void StoreError(TObject*) { Calls.push_back("StoreError"); }
    void ScheduleTrigger(TObject*, const String& ScheduleID, bool&) {
        Calls.push_back("ScheduleTrigger " + ScheduleID);
    }
    void AnyTimer(TObject*, TZYNTimedThread*) { Calls.push_back("AnyTimer"); }
    void PipeData(TObject*, const String& Data) { Calls.push_back("PipeData " + Data); }
    void MailInfo(TObject*, const String& Status, const String&, bool) {
        Calls.push_back("MailInfo " + Status);
    }
    void Progress(TObject*, Word, Integer) { Calls.push_back("Progress"); }

    std::vector<String> Calls;

private:
    std::unique_ptr<TZYNFormBackground> FBackground;
};

// Background is published with a getter only, so lines such as Background.Gradient.FillStyle set
// properties on the existing object rather than replace it.
ZYN_PROPERTIES(TEverythingModule, TDataModule) {
    P.Add("Background", &TEverythingModule::GetBackground);
}
// The names in the text's event lines are looked up here, and each member's parameter list is the
// one its event type passes.
ZYN_METHODS(TEverythingModule, TDataModule) {
    using C = TEverythingModule;
    M.Add("Notify", &C::Notify);
    M.Add("StoreError", &C::StoreError);
    M.Add("ScheduleTrigger", &C::ScheduleTrigger);
    M.Add("AnyTimer", &C::AnyTimer);
    M.Add("PipeData", &C::PipeData);
    M.Add("MailInfo", &C::MailInfo);
    M.Add("Progress", &C::Progress);
}

// The text must be exactly what ComponentToText writes, because the test compares bytes; any
// change in order, indentation or which values are written breaks the comparison. ProgressStep is
// 1 because a step of 0 would read back as 1 and write differently.
const char* const EveryComponent = R"(object Everything: TEverythingModule
  Background.Gradient.FillStyle = Circle
  Background.BackgroundStyle = bGradient
  object Store: TZYNStoreData
    DataStore.Section = 'Window'
    DataStore.Datatype = sIniFile
    DataStore.OnError = StoreError
    OnError = StoreError
  end
  object Scheduler: TZYNScheduler
    Schedules = <
      item
        TriggerTime = '23:30:00'
        ScheduleID = 'Nightly'
        OnTrigger = ScheduleTrigger
      end>
    Enabled = False
  end
  object Trigger: TZYNTimeTrigger
    OnTrigger = Notify
    OnNewDate = Notify
  end
  object Threads: TZYNMultiThreader
    Threads = <
      item
        Enabled = False
        ThreadID = 'Poll'
        Interval = 250
        OnTimer = Notify
      end>
    OnAnyTimer = AnyTimer
  end
  object Monitor: TZYNDiskMonitor
    Locations = <
      item
        Location = '/'
        Enabled = False
        OnChangeOccured = Notify
      end>
  end
  object Pipe: TZYNCmdPipe
    OnReceiveData = PipeData
    OnErrorData = PipeData
    OnFinished = Notify
  end
  object Accounts: TZYNAccountHolder
    Accounts = <
      item
        ProgressStep = 1
        SMTPServer = 'mail.example.org'
        AccountName = 'Work'
      end>
  end
  object Outbox: TZYNSMTPMail
    AccountInfo = Accounts
    OnExecute = Notify
    OnError = MailInfo
    OnSendProgress = Progress
  end
  object Inbox: TZYNPOPMail
    AccountInfo = Accounts
    OnServerResponse = MailInfo
    OnDecodeEnd = Notify
  end
end
)";

}  // namespace

TEST(EveryComponentTest, AFormFileWithEveryComponentLoadsBindsAndWritesBackTheSameBytes) {
    // Only the module's class is registered here; the package classes must already be known for
    // the text to load.
    RegisterClass<TEverythingModule>();  // the application's own class; the packages' are known
    // Root owns the module, and through it every component the text creates.
    std::unique_ptr<TComponent> Root(TextToComponent(EveryComponent));
    auto* Module = dynamic_cast<TEverythingModule*>(Root.get());
    ASSERT_NE(Module, nullptr);
    EXPECT_EQ(ComponentToText(Module), EveryComponent);

    // The bindings reach the module's methods.
    auto* Store = static_cast<TZYNStoreData*>(Module->FindComponent("Store"));
    // Each event is fired through its getter, so the log shows the bindings made by loading.
    Store->GetOnError()(Store);
    auto* Pipe = static_cast<TZYNCmdPipe*>(Module->FindComponent("Pipe"));
    Pipe->GetOnReceiveData()(Pipe, "chunk");
    auto* Scheduler = static_cast<TZYNScheduler*>(Module->FindComponent("Scheduler"));
    bool Active = true;
    // The scheduler's trigger event belongs to the first schedule item, not to the component.
    Scheduler->GetSchedules()->GetZYNScheduledTime(0)->GetOnTrigger()(Scheduler, "Nightly", Active);
    auto* Inbox = static_cast<TZYNPOPMail*>(Module->FindComponent("Inbox"));
    Inbox->GetOnServerResponse()(Inbox, "+OK", "", false);
    // The order follows the calls above.
    EXPECT_EQ(Module->Calls, (std::vector<String>{"StoreError", "PipeData chunk",
                                                  "ScheduleTrigger Nightly", "MailInfo +OK"}));
    // AccountInfo names a sibling, and after loading it points to that same component.
    EXPECT_EQ(Inbox->GetAccountInfo(), Module->FindComponent("Accounts"));
    EXPECT_EQ(Module->GetBackground()->GetGradient()->GetFillStyle(), Circle);
}

// Each name, including the collection and item classes, must be known to GetClass without the test
// registering it.
TEST(EveryComponentTest, EveryPackageClassIsRegisteredByItsLibrary) {
    for (const char* Name :
         {"TZYNStoreData", "TZYNScheduler", "TZYNSchedules", "TZYNScheduledTime", "TZYNTimeTrigger",
          "TZYNMultiThreader", "TZYNTimedThreads", "TZYNDiskMonitor", "TZYNDiskLocations",
          "TZYNCmdPipe", "TZYNFormBackground", "TZYNAccountHolder", "TZYNMailAccounts",
          "TZYNSMTPMail", "TZYNPOPMail", "TZYNMessages", "TZYNAttachments"})
        EXPECT_NE(GetClass(Name), nullptr) << Name;
}
