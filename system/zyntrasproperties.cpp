// The entry settings of the RAS manager and its polling timer.
#include <cstring>

#include "platform/classes/published.h"
#include "platform/rtl/strings.h"
#include "platform/win32/winerror.h"
#include "system/zyntrasbinding.h"
#include "system/zyntrasdefinition.h"
#include "system/zyntrasmanager.h"

// ---------------------------------------------------------------------------------------------
// The timer

class TZYNRasTimerThread : public TThread {
public:
    explicit TZYNRasTimerThread(TZYNRASTimer* ATimer) : TThread(false), FTimer(ATimer) {}

protected:
    // Sleeps Interval ms while enabled, then ticks in the GUI thread. Any change to the timer
    // wakes the wait, so a new interval, a pause or the end take effect at once.
    void Execute() override {
        // The lock is held for the whole loop except around the tick; both waits release it while
        // they sleep.
        std::unique_lock<std::mutex> Lock(FTimer->FLock);
        while (!FTimer->FStopping) {
            // Blocks while the timer is disabled; SetEnabled(true) or the destructor ends this
            // wait.
            FTimer->FWake.wait(Lock, [this] { return FTimer->FStopping || FTimer->FEnabled; });
            if (FTimer->FStopping) return;
            const Integer Interval = FTimer->FInterval;
            // With a predicate, wait_for returns true when the predicate held (stop, pause or
            // changed interval) and false on a plain timeout. An interval of zero or below is
            // waited as 1 ms.
            const bool Woken = FTimer->FWake.wait_for(
                Lock, std::chrono::milliseconds(std::max<Integer>(Interval, 1)), [this, Interval] {
                    return FTimer->FStopping || !FTimer->FEnabled || FTimer->FInterval != Interval;
                });
            // Any wake-up goes back to the top so the new state is read again; only a timeout
            // reaches the tick.
            if (Woken) continue;
            // The lock is released around the tick because the tick runs in the GUI thread and
            // calls GetEnabled, which takes this same lock.
            Lock.unlock();
            Synchronize([this] {
                // Enabled is checked again because the timer may have been disabled between the
                // timeout and the moment the GUI thread runs this.
                if (FTimer->GetEnabled() && FTimer->FOnTimer) FTimer->FOnTimer(FTimer);
            });
            Lock.lock();
        }
    }

private:
    // Not owned: the timer holds this thread in FThread and releases it in its destructor.
    TZYNRASTimer* FTimer;
};

// The thread reads the timer's fields from the start. FThread is declared after all of them, so
// they are initialised before the thread object is made; keep that member order.
TZYNRASTimer::TZYNRASTimer() : FThread(std::make_unique<TZYNRasTimerThread>(this)) {}

// FStopping is set under the lock and the waits are woken before the thread object is released, so
// either wait in Execute sees the flag and returns.
TZYNRASTimer::~TZYNRASTimer() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.reset();
}

bool TZYNRASTimer::GetEnabled() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FEnabled;
}

void TZYNRASTimer::SetEnabled(bool Value) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FEnabled = Value;
    }
    // Notified after the lock is released; without this notify a disabled thread would sleep on
    // until some other change.
    FWake.notify_all();
}

Integer TZYNRASTimer::GetInterval() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FInterval;
}

void TZYNRASTimer::SetInterval(Integer Value) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FInterval = Value;
    }
    // A new interval cuts the current wait short, so it takes effect at once instead of after the
    // old period.
    FWake.notify_all();
}

// Priority is the thread's own and needs no lock.
TThreadPriority TZYNRASTimer::GetPriority() const {
    return FThread->GetPriority();
}

void TZYNRASTimer::SetPriority(TThreadPriority Value) {
    FThread->SetPriority(Value);
}

// ---------------------------------------------------------------------------------------------
// The entry settings

ZYN_PROPERTIES(TZYNRASProperties, TPersistent) {
    using C = TZYNRASProperties;
    // Every entry setting is registered with Stored(false): its value lives in the phone book
    // entry and is read from RAS at each access.
    P.Add("Options", &C::GetOptions, &C::SetOptions).Stored(false);
    P.Add("CountryID", &C::GetCountryID, &C::SetCountryID).Stored(false);
    P.Add("CountryCode", &C::GetCountryCode, &C::SetCountryCode).Stored(false);
    P.Add("AreaCode", &C::GetAreaCode, &C::SetAreaCode).Stored(false);
    P.Add("PhoneNumber", &C::GetPhoneNumber, &C::SetPhoneNumber).Stored(false);
    P.Add("IPAddress", &C::GetIPAddress, &C::SetIPAddress).Stored(false);
    P.Add("IPAddressDNS", &C::GetIPAddressDNS, &C::SetIPAddressDNS).Stored(false);
    P.Add("IPAddressDNSAlt", &C::GetIPAddressDNSAlt, &C::SetIPAddressDNSAlt).Stored(false);
    P.Add("IPAddressWINS", &C::GetIPAddressWINS, &C::SetIPAddressWINS).Stored(false);
    P.Add("IPAddressWINSAlt", &C::GetIPAddressWINSAlt, &C::SetIPAddressWINSAlt).Stored(false);
    P.Add("FrameSize", &C::GetFrameSize, &C::SetFrameSize).Stored(false);
    P.Add("NetProtocols", &C::GetNetProtocols, &C::SetNetProtocols).Stored(false);
    P.Add("Script", &C::GetScript, &C::SetScript).Stored(false);
    P.Add("AutoDialDLL", &C::GetAutoDialDLL, &C::SetAutoDialDLL).Stored(false);
    P.Add("AutoDialFunc", &C::GetAutoDialFunc, &C::SetAutoDialFunc).Stored(false);
    P.Add("DeviceType", &C::GetDeviceType, &C::SetDeviceType).Stored(false);
    P.Add("DeviceName", &C::GetDeviceName, &C::SetDeviceName).Stored(false);
    P.Add("X25PadType", &C::GetX25PadType, &C::SetX25PadType).Stored(false);
    P.Add("X25Address", &C::GetX25Address, &C::SetX25Address).Stored(false);
    P.Add("X25Facilities", &C::GetX25Facilities, &C::SetX25Facilities).Stored(false);
    P.Add("X25UserData", &C::GetX25UserData, &C::SetX25UserData).Stored(false);
}

namespace {

// The option bits the options set covers: 0 to 16. Bits above are the system's own and are
// kept as they are when the set is written.
constexpr DWORD OptionMask = 0x1FFFF;

struct TProtocolBit {
    TZYNNetProtocolsFlags Flag;
    DWORD Bit;
};
// The set's member order is not the bit order, so each flag is paired with its bit here instead of
// being shifted by its ordinal.
constexpr TProtocolBit ProtocolBits[] = {{npIPX, 2}, {npTCPIP, 4}, {npNETBEUI, 1}};

// Splits "a.b.c.d" as the component always has (the fourth part is the rest of the text) and
// takes each part only when it is a number from 0 to 255.
bool ParseAddress(const String& Text, RASIPADDR& Address) {
    // The parts are gathered locally so Address is written only when all four parse; a failure
    // leaves it as it was.
    BYTE Parts[4];
    String Rest = Text;
    for (int I = 0; I < 4; ++I) {
        String Part = Rest;
        if (I < 3) {
            const Integer Dot = Pos(".", Rest);
            // Example: "1.2.3" yields "1" and "2", then finds no third dot and fails.
            if (Dot == 0) return false;
            Part = Copy(Rest, 1, Dot - 1);
            // Pos and Copy count from 1, so Dot - 1 characters come before the dot and the rest
            // starts at Dot + 1.
            Rest = Copy(Rest, Dot + 1, static_cast<Integer>(Rest.size()));
        }
        Integer Value = 0;
        // Example: "1.2.3.4.5" leaves "4.5" as the fourth part, which is not a number, so the
        // whole text is refused.
        if (!TryStrToInt(Part, Value) || Value < 0 || Value > 255) return false;
        Parts[I] = static_cast<BYTE>(Value);
    }
    Address = RASIPADDR{Parts[0], Parts[1], Parts[2], Parts[3]};
    return true;
}

}  // namespace

bool TZYNRASProperties::Selected() const {
    // An entry is selected only when RAS is loaded and a connection name is set; otherwise the
    // reads and writes skip RAS silently.
    return FManager->GetInstalled() && !FManager->GetConnection().empty();
}

void TZYNRASProperties::Report(DWORD Code, DWORD BufferSize) {
    // The manager's own two codes have their own texts; any other code gets the RAS text for it.
    // This object is passed as the sender.
    String Text;
    if (Code == ZYN_RAS_NOT_INSTALLED)
        Text = sZYNRasNotInstalled;
    else if (Code == ZYN_RAS_NO_FUNCTION)
        Text = sZYNRasFunctionMissing;
    else
        Text = FManager->ErrorText(Code, BufferSize);
    FManager->ReportError(this, Text, Code);
}

bool TZYNRASProperties::Reload() {
    // Zeroed first, so any failed read, reported or not, leaves an all-zero buffer.
    FEntry = RASENTRYA{};
    if (!Selected()) return false;
    FEntry.dwSize = static_cast<DWORD>(GetRasEntrySize());
    DWORD Size = FEntry.dwSize;
    const String& Book = FManager->GetPhonebook();
    // Size goes in as the record size. An empty phone book name is passed as nullptr here, unlike
    // in Write.
    const DWORD Result = ZYNRasCall<&RasGetEntryProperties>(
        "RasGetEntryPropertiesA", Book.empty() ? nullptr : Book.c_str(),
        FManager->GetConnection().c_str(), &FEntry, &Size, static_cast<BYTE*>(nullptr),
        static_cast<DWORD*>(nullptr));
    if (Result == 0) return true;
    // Every failed read is reported, so each getter that fails raises OnRASError once.
    Report(Result, 256);
    // Cleared again so no partly filled data survives a failed call.
    FEntry = RASENTRYA{};
    return false;
}

bool TZYNRASProperties::Write() {
    // Writing takes the phone book as a text, the default one as an empty text.
    const DWORD Result = ZYNRasCall<&RasSetEntryProperties>(
        "RasSetEntryPropertiesA", FManager->GetPhonebook().c_str(),
        FManager->GetConnection().c_str(), &FEntry, FEntry.dwSize, static_cast<BYTE*>(nullptr),
        DWORD{0});
    if (Result == 0) return true;
    // A failed write is reported; the buffer keeps the changed values until the next Reload
    // replaces them.
    Report(Result, 513);
    return false;
}

void TZYNRASProperties::Modify(const std::function<bool(RASENTRYA&)>& Change) {
    // Only a freshly read entry is written back: a failed read leaves the entry untouched.
    if (!Selected() || !Reload()) return;
    // Change returns false to refuse the value; then nothing is written.
    if (Change(FEntry)) Write();
}

template <size_t N>
String TZYNRASProperties::GetText(char (RASENTRYA::*Field)[N]) {
    // An empty text when the entry cannot be read.
    if (!Reload()) return String();
    const char* Text = FEntry.*Field;
    // strnlen keeps the read within the field even when it holds no terminator.
    return String(Text, strnlen(Text, N));
}

template <size_t N>
void TZYNRASProperties::SetText(char (RASENTRYA::*Field)[N], const String& Value) {
    Modify([&](RASENTRYA& E) {
        // A text longer than its field is refused rather than cut.
        if (Value.size() > N - 1) {
            // Example: a field of 11 characters takes at most 10 plus the terminator; an
            // 11-character text is reported and the entry stays unwritten.
            Report(static_cast<DWORD>(ERROR_INVALID_PARAMETER), 513);
            return false;
        }
        // Size + 1 copies the terminator too.
        std::memcpy(E.*Field, Value.c_str(), Value.size() + 1);
        // Example: Interval 1000 changed to 500 after 300 ms wakes this wait; the loop then starts
        // a full 500 ms wait, not the 200 ms left.
        return true;
    });
}

String TZYNRASProperties::GetAddress(RASIPADDR RASENTRYA::*Field) {
    if (!Reload()) return "0.0.0.0";
    const RASIPADDR& A = FEntry.*Field;
    return IntToStr(A.a) + "." + IntToStr(A.b) + "." + IntToStr(A.c) + "." + IntToStr(A.d);
}

void TZYNRASProperties::SetAddress(RASIPADDR RASENTRYA::*Field, const String& Value,
                                   DWORD OptionBit) {
    // Checked before parsing so that with no entry selected a bad text raises no error.
    if (!Selected()) return;
    RASIPADDR Address{};
    // The text is parsed before the entry is read, so an invalid address costs no RAS call and is
    // reported with code 0.
    if (!ParseAddress(Value, Address)) {
        FManager->ReportError(this, sZYNRasInvalidIP, 0);
        return;
    }
    Modify([&](RASENTRYA& E) {
        E.*Field = Address;
        // Setting an address turns OptionBit on; nothing here turns it off. A bit of 0 leaves the
        // options as they are.
        E.dwfOptions |= OptionBit;
        return true;
    });
}

TZYNConnectionOptions TZYNRASProperties::GetOptions() {
    TZYNConnectionOptions Result;
    if (!Reload()) return Result;
    // Bit n of the options is member n of the set. Example: 0x5 gives coUseCountryAndAreaCodes and
    // coSpecificNameServers; bits above 16 are ignored.
    for (int Bit = 0; Bit <= static_cast<int>(coSecureLocalFiles); ++Bit)
        if (FEntry.dwfOptions & (DWORD{1} << Bit))
            Result.Include(static_cast<TZYNConnectionOptionFlags>(Bit));
    return Result;
}

void TZYNRASProperties::SetOptions(TZYNConnectionOptions Value) {
    Modify([&](RASENTRYA& E) {
        DWORD Bits = 0;
        for (int Bit = 0; Bit <= static_cast<int>(coSecureLocalFiles); ++Bit)
            if (Value.Contains(static_cast<TZYNConnectionOptionFlags>(Bit)))
                Bits |= DWORD{1} << Bit;
        // Example: stored 0x40000003 written with {coSpecificIpAddr} gives (0x40000003 & ~0x1FFFF)
        // | 0x2 = 0x40000002.
        E.dwfOptions = (E.dwfOptions & ~OptionMask) | Bits;
        return true;
    });
}

Cardinal TZYNRASProperties::GetCountryID() {
    // A failed read and a stored 0 both return 0.
    return Reload() ? FEntry.dwCountryID : 0;
}

void TZYNRASProperties::SetCountryID(Cardinal Value) {
    Modify([&](RASENTRYA& E) {
        E.dwCountryID = Value;
        // A nonzero ID turns the country-and-area-code option on and 0 turns it off, so this also
        // changes Options.
        if (Value)
            E.dwfOptions |= RASEO_UseCountryAndAreaCodes;
        else
            E.dwfOptions &= ~RASEO_UseCountryAndAreaCodes;
        return true;
    });
}

Cardinal TZYNRASProperties::GetCountryCode() {
    return Reload() ? FEntry.dwCountryCode : 0;
}

void TZYNRASProperties::SetCountryCode(Cardinal Value) {
    // The country code and frame size are written as given, with no check and no option change.
    Modify([&](RASENTRYA& E) {
        E.dwCountryCode = Value;
        return true;
    });
}

Cardinal TZYNRASProperties::GetFrameSize() {
    return Reload() ? FEntry.dwFrameSize : 0;
}

void TZYNRASProperties::SetFrameSize(Cardinal Value) {
    Modify([&](RASENTRYA& E) {
        E.dwFrameSize = Value;
        return true;
    });
}

TZYNNetProtocols TZYNRASProperties::GetNetProtocols() {
    TZYNNetProtocols Result;
    if (!Reload()) return Result;
    for (const TProtocolBit& P : ProtocolBits)
        if (FEntry.dwfNetProtocols & P.Bit) Result.Include(P.Flag);
    return Result;
}

void TZYNRASProperties::SetNetProtocols(TZYNNetProtocols Value) {
    Modify([&](RASENTRYA& E) {
        // Only the three mapped bits are set or cleared; any other protocol bit stays as read.
        for (const TProtocolBit& P : ProtocolBits) {
            if (Value.Contains(P.Flag))
                E.dwfNetProtocols |= P.Bit;
            else
                E.dwfNetProtocols &= ~P.Bit;
        }
        return true;
    });
}

// Each text property reads the whole entry on get and does a full read, change and write on set,
// so two settings mean two full round trips.
#define ZYN_RAS_TEXT_PROPERTY(Name, Field)                   \
    String TZYNRASProperties::Get##Name() {                  \
        return GetText(&RASENTRYA::Field);                   \
    }                                                        \
    void TZYNRASProperties::Set##Name(const String& Value) { \
        SetText(&RASENTRYA::Field, Value);                   \
    }

ZYN_RAS_TEXT_PROPERTY(AreaCode, szAreaCode)
ZYN_RAS_TEXT_PROPERTY(PhoneNumber, szLocalPhoneNumber)
ZYN_RAS_TEXT_PROPERTY(Script, szScript)
ZYN_RAS_TEXT_PROPERTY(AutoDialDLL, szAutodialDll)
ZYN_RAS_TEXT_PROPERTY(AutoDialFunc, szAutodialFunc)
ZYN_RAS_TEXT_PROPERTY(DeviceType, szDeviceType)
ZYN_RAS_TEXT_PROPERTY(DeviceName, szDeviceName)
ZYN_RAS_TEXT_PROPERTY(X25PadType, szX25PadType)
ZYN_RAS_TEXT_PROPERTY(X25Address, szX25Address)
ZYN_RAS_TEXT_PROPERTY(X25Facilities, szX25Facilities)
ZYN_RAS_TEXT_PROPERTY(X25UserData, szX25UserData)
#undef ZYN_RAS_TEXT_PROPERTY

#define ZYN_RAS_ADDRESS_PROPERTY(Name, Field, Bit)           \
    String TZYNRASProperties::Get##Name() {                  \
        return GetAddress(&RASENTRYA::Field);                \
    }                                                        \
    void TZYNRASProperties::Set##Name(const String& Value) { \
        SetAddress(&RASENTRYA::Field, Value, Bit);           \
    }

ZYN_RAS_ADDRESS_PROPERTY(IPAddress, ipaddr, RASEO_SpecificIpAddr)
ZYN_RAS_ADDRESS_PROPERTY(IPAddressDNS, ipaddrDns, 0)
ZYN_RAS_ADDRESS_PROPERTY(IPAddressDNSAlt, ipaddrDnsAlt, 0)
ZYN_RAS_ADDRESS_PROPERTY(IPAddressWINS, ipaddrWins, 0)
ZYN_RAS_ADDRESS_PROPERTY(IPAddressWINSAlt, ipaddrWinsAlt, 0)
#undef ZYN_RAS_ADDRESS_PROPERTY
