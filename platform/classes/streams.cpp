#include "platform/classes/streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace {

// Reads and writes of more than an Integer's worth go in pieces of this size.
constexpr Int64 MaxChunk = 1 << 30;

String SystemMessage(int Code) {
    return std::system_category().message(Code);
}

}  // namespace

// TStream

void TStream::ReadBuffer(void* Buffer, Integer Count) {
    if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, Integer Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    if (Count < 0) throw EReadError(SReadError);
    const Int64 Result = Count;
    std::vector<char> Buffer(static_cast<size_t>(std::min<Int64>(Count, 0xF000)));
    while (Count != 0) {
        const Integer N = static_cast<Integer>(std::min<Int64>(Count, Buffer.size()));
        Source->ReadBuffer(Buffer.data(), N);
        WriteBuffer(Buffer.data(), N);
        Count -= N;
    }
    return Result;
}

Int64 TStream::GetSize() {
    const Int64 Pos = Seek(0, soFromCurrent);
    const Int64 Result = Seek(0, soFromEnd);
    Seek(Pos, soFromBeginning);
    return Result;
}

void TStream::SetSize(Int64) {}

// THandleStream

Integer THandleStream::Read(void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    ssize_t N;
    do {
        N = read(FHandle, Buffer, static_cast<size_t>(Count));
    } while (N < 0 && errno == EINTR);
    return N < 0 ? 0 : static_cast<Integer>(N);
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
    // A write may be cut short by a signal; go on until all is written or it fails.
    Integer Done = 0;
    while (Done < Count) {
        const ssize_t N = write(FHandle, static_cast<const char*>(Buffer) + Done,
                                static_cast<size_t>(Count - Done));
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        Done += static_cast<Integer>(N);
    }
    return Done;
}

Int64 THandleStream::Seek(Int64 Offset, Word Origin) {
    static_assert(soFromBeginning == SEEK_SET && soFromCurrent == SEEK_CUR &&
                  soFromEnd == SEEK_END);
    return lseek(FHandle, Offset, Origin);
}

void THandleStream::SetSize(Int64 NewSize) {
    Seek(NewSize, soFromBeginning);
    if (ftruncate(FHandle, NewSize) != 0) {
        const int Code = errno;
        throw EOSError(Format(SOSError, {Code, SystemMessage(Code)}), static_cast<DWORD>(Code));
    }
}

// TFileStream
//
// Share modes are kept with open-file-description locks on four bytes far beyond any real
// data: an opener holds a shared lock on the byte of each access it has (read, write) and of
// each access it denies others (deny read, deny write). A new opener is refused when it wants
// an access that an existing opener denies, or denies one that an existing opener has. The
// check and the taking of the locks happen under an exclusive flock of the file, so two
// openers cannot pass the check together. See docs/classes.md for the limits.

namespace {

constexpr off_t ShareLockBase = INT64_MAX - 15;
enum TShareByte { sbRead, sbWrite, sbDenyRead, sbDenyWrite };

// -1: the file system keeps no such locks; 0: free; 1: held by another opener.
int ShareByteHeld(int Fd, TShareByte Byte) {
    struct flock Query = {};
    Query.l_type = F_WRLCK;
    Query.l_whence = SEEK_SET;
    Query.l_start = ShareLockBase + Byte;
    Query.l_len = 1;
    if (fcntl(Fd, F_OFD_GETLK, &Query) != 0) return -1;
    return Query.l_type == F_UNLCK ? 0 : 1;
}

bool HoldShareByte(int Fd, TShareByte Byte) {
    struct flock Lock = {};
    Lock.l_type = F_RDLCK;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = ShareLockBase + Byte;
    Lock.l_len = 1;
    return fcntl(Fd, F_OFD_SETLK, &Lock) == 0;
}

// Returns false when another opener's share mode refuses this one.
bool AcquireShare(int Fd, bool Reads, bool Writes, bool DenyRead, bool DenyWrite) {
    int Result;
    do {
        Result = flock(Fd, LOCK_EX);
    } while (Result != 0 && errno == EINTR);
    if (Result != 0) return true;  // no locks on this file system: nothing to enforce
    bool Allowed = true;
    const struct {
        bool Wanted;
        TShareByte Conflict;
    } Checks[] = {
        {Reads, sbDenyRead}, {Writes, sbDenyWrite}, {DenyRead, sbRead}, {DenyWrite, sbWrite}};
    for (const auto& Check : Checks)
        if (Check.Wanted && ShareByteHeld(Fd, Check.Conflict) == 1) Allowed = false;
    if (Allowed) {
        if (Reads) HoldShareByte(Fd, sbRead);
        if (Writes) HoldShareByte(Fd, sbWrite);
        if (DenyRead) HoldShareByte(Fd, sbDenyRead);
        if (DenyWrite) HoldShareByte(Fd, sbDenyWrite);
    }
    flock(Fd, LOCK_UN);
    return Allowed;
}

String ExpandedName(const String& FileName) {
    if (FileName.empty()) return FileName;
    std::error_code Ignored;
    auto Path = std::filesystem::absolute(FileName, Ignored);
    return Ignored ? FileName : Path.lexically_normal().string();
}

}  // namespace

TFileStream::TFileStream(const String& FileName, Word Mode)
    : THandleStream(-1), FFileName(FileName) {
    const bool Create = Mode == fmCreate;
    const Word Access = Mode & 0x0F;
    const Word Share = Mode & 0xF0;
    auto Fail = [&](int Code) {
        if (FHandle >= 0) close(FHandle);
        if (FLockHandle >= 0) close(FLockHandle);
        const String Name = ExpandedName(FileName);
        if (Create) throw EFCreateError(Format(SFCreateErrorEx, {Name, SystemMessage(Code)}));
        throw EFOpenError(Format(SFOpenErrorEx, {Name, SystemMessage(Code)}));
    };
    if (!Create && (Access > fmOpenReadWrite || Share > fmShareDenyNone || (Mode & 0xFF00)))
        Fail(EINVAL);

    int Flags = O_CLOEXEC;
    if (Create)
        Flags |= O_RDWR | O_CREAT;  // truncated only once the share check passed
    else
        Flags |= Access == fmOpenRead ? O_RDONLY : Access == fmOpenWrite ? O_WRONLY : O_RDWR;
    FHandle = open(FileName.c_str(), Flags, 0666);
    if (FHandle < 0) Fail(errno);
    struct stat Info;
    if (fstat(FHandle, &Info) != 0) Fail(errno);
    if (S_ISDIR(Info.st_mode)) Fail(EISDIR);

    const bool Reads = Create || Access != fmOpenWrite;
    const bool Writes = Create || Access != fmOpenRead;
    // A created file is not shared; the compatibility mode shares nothing either.
    const bool DenyRead =
        Create || Share == fmShareCompat || Share == fmShareExclusive || Share == fmShareDenyRead;
    const bool DenyWrite =
        Create || Share == fmShareCompat || Share == fmShareExclusive || Share == fmShareDenyWrite;
    // Shared locks need a readable descriptor; a write-only opener takes them on a second one.
    int LockFd = FHandle;
    if (!Reads) {
        FLockHandle = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        LockFd = FLockHandle;
    }
    if (LockFd >= 0 && !AcquireShare(LockFd, Reads, Writes, DenyRead, DenyWrite)) Fail(EBUSY);
    if (Create && ftruncate(FHandle, 0) != 0) Fail(errno);
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) close(FHandle);
    if (FLockHandle >= 0) close(FLockHandle);
}

// TCustomMemoryStream

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    const Int64 Available = FSize - FPosition;
    if (Available <= 0) return 0;
    const Integer N = static_cast<Integer>(std::min<Int64>(Available, Count));
    std::memcpy(Buffer, static_cast<char*>(FMemory) + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, Word Origin) {
    switch (Origin) {
        case soFromBeginning:
            FPosition = Offset;
            break;
        case soFromCurrent:
            FPosition += Offset;
            break;
        case soFromEnd:
            FPosition = FSize + Offset;
            break;
    }
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
    for (Int64 Done = 0; Done < FSize;) {
        const Integer N = static_cast<Integer>(std::min(FSize - Done, MaxChunk));
        Stream->WriteBuffer(static_cast<char*>(FMemory) + Done, N);
        Done += N;
    }
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
    FMemory = Ptr;
    FSize = Size;
}

// TMemoryStream

TMemoryStream::~TMemoryStream() {
    std::free(FMemory);
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
    // Never below the data: the memory must hold every byte the stream reports.
    NewCapacity = std::max(NewCapacity, FSize);
    if (NewCapacity > 0) NewCapacity = (NewCapacity + 0x1FFF) & ~Int64(0x1FFF);
    if (NewCapacity == FCapacity) return;
    if (NewCapacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
    } else {
        void* Memory = std::realloc(FMemory, static_cast<size_t>(NewCapacity));
        if (!Memory) throw EStreamError(SMemoryStreamError);
        FMemory = Memory;
    }
    FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
    NewSize = std::max<Int64>(NewSize, 0);
    const Int64 OldSize = FSize;
    if (NewSize < FSize) FSize = NewSize;
    SetCapacity(NewSize);
    if (NewSize > OldSize)
        std::memset(static_cast<char*>(FMemory) + OldSize, 0,
                    static_cast<size_t>(NewSize - OldSize));
    FSize = NewSize;
    if (FPosition > NewSize) FPosition = NewSize;
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    const Int64 End = FPosition + Count;
    if (End > FSize) {
        // Grow by a quarter at least, so that many small writes stay cheap.
        if (End > FCapacity) SetCapacity(std::max(End, FCapacity + FCapacity / 4));
        // A write past the end leaves a gap of zeros, not of whatever the memory held.
        if (FPosition > FSize)
            std::memset(static_cast<char*>(FMemory) + FSize, 0,
                        static_cast<size_t>(FPosition - FSize));
        FSize = End;
    }
    std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

void TMemoryStream::Clear() {
    FSize = 0;
    FPosition = 0;
    SetCapacity(0);
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    const Int64 Count = Stream->GetSize();
    SetSize(Count);
    for (Int64 Done = 0; Done < Count;) {
        const Integer N = static_cast<Integer>(std::min(Count - Done, MaxChunk));
        Stream->ReadBuffer(static_cast<char*>(FMemory) + Done, N);
        Done += N;
    }
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

// TStringStream: writing overwrites at the position and extends the string when it runs past
// the end; the position stays within the string.

Integer TStringStream::Read(void* Buffer, Integer Count) {
    const Int64 Available = static_cast<Int64>(FDataString.size()) - FPosition;
    if (Count <= 0 || Available <= 0) return 0;
    const Integer N = static_cast<Integer>(std::min<Int64>(Available, Count));
    std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

Integer TStringStream::Write(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    const size_t End = static_cast<size_t>(FPosition) + static_cast<size_t>(Count);
    if (End > FDataString.size()) FDataString.resize(End);
    std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = static_cast<Int64>(End);
    return Count;
}

Int64 TStringStream::Seek(Int64 Offset, Word Origin) {
    const Int64 Size = static_cast<Int64>(FDataString.size());
    Int64 Pos = FPosition;
    switch (Origin) {
        case soFromBeginning:
            Pos = Offset;
            break;
        case soFromCurrent:
            Pos += Offset;
            break;
        case soFromEnd:
            Pos = Size + Offset;
            break;
    }
    FPosition = std::clamp<Int64>(Pos, 0, Size);
    return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
    FDataString.resize(static_cast<size_t>(std::max<Int64>(NewSize, 0)));
    if (FPosition > static_cast<Int64>(FDataString.size()))
        FPosition = static_cast<Int64>(FDataString.size());
}

String TStringStream::ReadString(Integer Count) {
    const Int64 Available = static_cast<Int64>(FDataString.size()) - FPosition;
    const Int64 N = std::clamp<Int64>(Count, 0, std::max<Int64>(Available, 0));
    String Result = FDataString.substr(static_cast<size_t>(FPosition), static_cast<size_t>(N));
    FPosition += N;
    return Result;
}

void TStringStream::WriteString(const String& AString) {
    WriteBuffer(AString.data(), static_cast<Integer>(AString.size()));
}
