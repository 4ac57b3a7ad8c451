// The class library's exception family. Every exception carries its message text; the texts
// of the class library itself are the constants in rtlconsts.h.
#pragma once

#include <exception>

#include "platform/rtl/object.h"

class Exception : public TObject, public std::exception {
public:
    explicit Exception(String Msg) : FMessage(std::move(Msg)) {}
    const String& GetMessage() const { return FMessage; }
    void SetMessage(const String& Value) { FMessage = Value; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    String FMessage;
};

// Declares an exception class that adds nothing to its base but its name.
#define ZYN_EXCEPTION(Name, Base)     \
    class Name : public Base {        \
    public:                           \
        using Base::Base;             \
    }

ZYN_EXCEPTION(EAbort, Exception);
ZYN_EXCEPTION(EConvertError, Exception);
ZYN_EXCEPTION(EListError, Exception);
ZYN_EXCEPTION(EStringListError, EListError);
ZYN_EXCEPTION(EInvalidCast, Exception);
ZYN_EXCEPTION(EInvalidOperation, Exception);
ZYN_EXCEPTION(EComponentError, Exception);
ZYN_EXCEPTION(EClassNotFound, Exception);
ZYN_EXCEPTION(EStreamError, Exception);
ZYN_EXCEPTION(EFCreateError, EStreamError);
ZYN_EXCEPTION(EFOpenError, EStreamError);
ZYN_EXCEPTION(EFilerError, EStreamError);
ZYN_EXCEPTION(EReadError, EFilerError);
ZYN_EXCEPTION(EResNotFound, EFilerError);
ZYN_EXCEPTION(EWriteError, EFilerError);
ZYN_EXCEPTION(EThread, Exception);

// An input/output failure with its error number.
class EInOutError : public Exception {
public:
    EInOutError(String Msg, Integer Code = 0) : Exception(std::move(Msg)), ErrorCode(Code) {}
    Integer ErrorCode;
};

// A failure of an operating-system call with its error code.
class EOSError : public Exception {
public:
    EOSError(String Msg, DWORD Code = 0) : Exception(std::move(Msg)), ErrorCode(Code) {}
    DWORD ErrorCode;
};

// Raises the silent exception that ends an operation without a message to the user.
[[noreturn]] void Abort();
