// Streams: TStream and its handle, file, memory and string streams.
#pragma once

#include "platform/rtl/files.h"
#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

class TComponent;

// Seek origins.
inline constexpr Word soFromBeginning = 0;
inline constexpr Word soFromCurrent = 1;
inline constexpr Word soFromEnd = 2;

// The TFileStream open modes (low bits) and share modes (bits 4 to 6) are the file-handle
// modes of files.h.

class TStream : public TObject {
public:
    // Read and Write move up to Count bytes and return how many they moved.
    virtual Integer Read(void* Buffer, Integer Count) = 0;
    virtual Integer Write(const void* Buffer, Integer Count) = 0;
    // Returns the new position.
    virtual Int64 Seek(Int64 Offset, Word Origin) = 0;

    // Move exactly Count bytes or raise EReadError / EWriteError.
    void ReadBuffer(void* Buffer, Integer Count);
    void WriteBuffer(const void* Buffer, Integer Count);
    // Copies Count bytes from Source's position, or all of Source when Count is 0; returns the
    // number copied.
    Int64 CopyFrom(TStream* Source, Int64 Count);

    Int64 GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(Int64 Pos) { Seek(Pos, soFromBeginning); }
    virtual Int64 GetSize();
    // Streams that cannot change their size ignore it.
    virtual void SetSize(Int64 NewSize);

    // Form-file streaming; implemented with the form-file reader and writer.
    void WriteComponent(TComponent* Instance);
    TComponent* ReadComponent(TComponent* Instance);
};

// A stream over an open file descriptor, which it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, Word Origin) override;
    void SetSize(Int64 NewSize) override;
    int GetHandle() const { return FHandle; }

protected:
    int FHandle;
};

// A file opened with an open mode and a share mode, or created with fmCreate. The share
// modes hold between all openers that use TFileStream, in this and other processes.
class TFileStream : public THandleStream {
public:
    TFileStream(const String& FileName, Word Mode);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;
    const String& GetFileName() const { return FFileName; }

private:
    String FFileName;
    int FLockHandle = -1;  // a second descriptor for the share locks of a write-only file
};

// A stream over a block of memory.
class TCustomMemoryStream : public TStream {
public:
    Integer Read(void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, Word Origin) override;
    void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);
    void* GetMemory() const { return FMemory; }

protected:
    void SetPointer(void* Ptr, Int64 Size);
    void* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A memory stream that owns and grows its memory. Bytes the stream grows by read as zero.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    ~TMemoryStream() override;
    Integer Write(const void* Buffer, Integer Count) override;
    void SetSize(Int64 NewSize) override;
    void Clear();
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    Int64 GetCapacity() const { return FCapacity; }
    void SetCapacity(Int64 NewCapacity);

private:
    Int64 FCapacity = 0;
};

// A stream over a string.
class TStringStream : public TStream {
public:
    explicit TStringStream(const String& AString = String()) : FDataString(AString) {}
    Integer Read(void* Buffer, Integer Count) override;
    Integer Write(const void* Buffer, Integer Count) override;
    Int64 Seek(Int64 Offset, Word Origin) override;
    void SetSize(Int64 NewSize) override;
    // Reads up to Count characters from the position.
    String ReadString(Integer Count);
    void WriteString(const String& AString);
    const String& GetDataString() const { return FDataString; }

private:
    String FDataString;
    Int64 FPosition = 0;
};
