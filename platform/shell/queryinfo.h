// Info tips of shell items: a folder may answer GetUIObjectOf(IID_IQueryInfo) for an item with
// a text to show when the pointer rests on it.
#pragma once

#include "platform/shell/shellids.h"

struct IQueryInfo : IUnknown {
    // A tip allocated with the task allocator, which the caller frees.
    virtual HRESULT GetInfoTip(DWORD dwFlags, LPWSTR* ppwszTip) = 0;
    virtual HRESULT GetInfoFlags(DWORD* pdwFlags) = 0;
};
