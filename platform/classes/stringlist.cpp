/*
 * TStrings builds its list operations on a few virtual primitives that a concrete list supplies:
 * Get, GetCount, GetObject, Put, PutObject, Insert, Delete and Clear. These operations are names
 * and values, plain and delimited text, streams and files, and moving lines. TStringList supplies
 * the primitives over a vector of string and object pairs. Batch operations run inside
 * BeginUpdate/EndUpdate, so TStringList's OnChanging and OnChange fire once around the batch
 * instead of once per line. A sorted TStringList places new lines with Find's binary search and
 * rejects Put, Insert, Exchange and Move. An owning list deletes the objects of the lines it
 * removes.
 */
#include "platform/classes/stringlist.h"

#include "platform/classes/quicksort.h"
#include "platform/classes/streams.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"

namespace {

// Pairs BeginUpdate with EndUpdate so the update count drops back even when a step throws, for
// example a duplicate error raised by Add inside SetText.
class TUpdateScope {
public:
    explicit TUpdateScope(TStrings& List) : FList(List) { FList.BeginUpdate(); }
    ~TUpdateScope() { FList.EndUpdate(); }

private:
    TStrings& FList;
};

// Space and every byte below it count as blank. The unsigned cast keeps bytes 128 to 255 from
// turning negative, and so blank, where Char is signed.
bool IsBlank(Char C) {
    return static_cast<unsigned char>(C) <= ' ';
}

}  // namespace

// TStrings

void TStrings::Error(const char* Msg, Integer Data) {
    // Msg is a format with one argument, filled with Data, for example the bad index.
    throw EStringListError(Format(Msg, {Data}));
}

// A list without objects reports null for every line. The base PutObject below drops what it is
// given.
TObject* TStrings::GetObject(Integer) const {
    return nullptr;
}

// The object is fetched before Delete removes the line, and it is reinserted with the new string.
// The single update makes observers see one change.
void TStrings::Put(Integer Index, const String& S) {
    TObject* Object = GetObject(Index);
    TUpdateScope Update(*this);
    Delete(Index);
    InsertObject(Index, S, Object);
}

void TStrings::PutObject(Integer, TObject*) {}

Integer TStrings::Add(const String& S) {
    const Integer Result = GetCount();
    Insert(Result, S);
    return Result;
}

Integer TStrings::AddObject(const String& S, TObject* AObject) {
    const Integer Result = Add(S);
    PutObject(Result, AObject);
    return Result;
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

// Each line is copied with its object, inside one update.
void TStrings::AddStrings(TStrings* Strings) {
    TUpdateScope Update(*this);
    for (Integer I = 0; I < Strings->GetCount(); ++I)
        AddObject(Strings->Get(I), Strings->GetObject(I));
}

// Assigning a list to itself returns early: Clear would empty the source before AddStrings read
// it. A source that is not a TStrings goes to TPersistent::Assign.
void TStrings::Assign(TPersistent* Source) {
    if (auto* Strings = dynamic_cast<TStrings*>(Source)) {
        if (Strings == this) return;
        TUpdateScope Update(*this);
        Clear();
        FDelimiter = Strings->FDelimiter;
        FQuoteChar = Strings->FQuoteChar;
        FNameValueSeparator = Strings->FNameValueSeparator;
        AddStrings(Strings);
        return;
    }
    TPersistent::Assign(Source);
}

// Only the step from 0 to 1 reports the start; nested calls only count.
void TStrings::BeginUpdate() {
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount == 0) return;  // unbalanced: nothing is being updated
    --FUpdateCount;
    // Only the step from 1 back to 0 reports the end.
    if (FUpdateCount == 0) SetUpdateState(false);
}

bool TStrings::Equals(TStrings* Strings) const {
    const Integer Count = GetCount();
    if (Count != Strings->GetCount()) return false;
    for (Integer I = 0; I < Count; ++I)
        if (Get(I) != Strings->Get(I)) return false;
    return true;
}

// The first line's string and object are saved before Put overwrites Index1.
void TStrings::Exchange(Integer Index1, Integer Index2) {
    TUpdateScope Update(*this);
    TObject* TempObject = GetObject(Index1);
    const String TempString = Get(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, TempString);
    PutObject(Index2, TempObject);
}

// NewIndex counts positions in the list as it stands after the Delete.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    TUpdateScope Update(*this);
    const String TempString = Get(CurIndex);
    TObject* TempObject = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, TempString, TempObject);
}

// Returns the first match under CompareStrings, which in this base class ignores case.
Integer TStrings::IndexOf(const String& S) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (CompareStrings(Get(I), S) == 0) return I;
    return -1;
}

// A line without the separator never matches. For example, "Key=1" is found for "key" under the
// base comparison.
Integer TStrings::IndexOfName(const String& Name) const {
    for (Integer I = 0; I < GetCount(); ++I) {
        const String S = Get(I);
        const auto P = S.find(FNameValueSeparator);
        if (P != String::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (GetObject(I) == AObject) return I;
    return -1;
}

void TStrings::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

// Reads from the current position to the end, not the whole stream. A negative remainder is
// treated as nothing to read.
void TStrings::LoadFromStream(TStream* Stream) {
    TUpdateScope Update(*this);
    const Int64 Size = Stream->GetSize() - Stream->GetPosition();
    String S(static_cast<size_t>(Size > 0 ? Size : 0), '\0');
    // A stream may deliver less than its size claims (a file cut short meanwhile): keep what
    // arrived.
    S.resize(static_cast<size_t>(Stream->Read(S.data(), static_cast<Integer>(S.size()))));
    SetText(S);
}

void TStrings::SaveToFile(const String& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TStrings::SaveToStream(TStream* Stream) {
    const String S = GetText();
    // WriteBuffer raises unless every byte of the text is written.
    Stream->WriteBuffer(S.data(), static_cast<Integer>(S.size()));
}

// Splits at the first separator only: "a=b=c" gives the name "a".
String TStrings::GetName(Integer Index) const {
    const String S = Get(Index);
    const auto P = S.find(FNameValueSeparator);
    return P == String::npos ? String() : S.substr(0, P);
}

String TStrings::GetValue(const String& Name) const {
    const Integer I = IndexOfName(Name);
    return I < 0 ? String() : GetValueFromIndex(I);
}

// Only the first line with that name is replaced or deleted.
void TStrings::SetValue(const String& Name, const String& Value) {
    const Integer I = IndexOfName(Name);
    if (!Value.empty()) {
        const String Line = Name + FNameValueSeparator + Value;
        if (I < 0)
            Add(Line);
        else
            Put(I, Line);
    } else if (I >= 0) {
        Delete(I);
    }
}

// "a=b=c" gives the value "b=c".
String TStrings::GetValueFromIndex(Integer Index) const {
    const String S = Get(Index);
    const auto P = S.find(FNameValueSeparator);
    return P == String::npos ? String() : S.substr(P + 1);
}

// Each line, the last included, is followed by sLineBreak, so an empty list gives an empty string.
String TStrings::GetText() const {
    String Result;
    for (Integer I = 0; I < GetCount(); ++I) {
        Result += Get(I);
        Result += sLineBreak;
    }
    return Result;
}

// For example, "a\r\nb\n" gives "a" and "b": CR followed by LF counts as one break, and the loop
// ends at the final break without adding an empty line. "a\n\nb" gives "a", "", "b".
void TStrings::SetText(const String& Value) {
    TUpdateScope Update(*this);
    Clear();
    size_t P = 0;
    const size_t Length = Value.size();
    while (P < Length) {
        const size_t Start = P;
        while (P < Length && Value[P] != '\r' && Value[P] != '\n') ++P;
        Add(Value.substr(Start, P - Start));
        if (P < Length && Value[P] == '\r') ++P;
        if (P < Length && Value[P] == '\n') ++P;
    }
}

// Always uses a comma and a double quote, whatever Delimiter and QuoteChar are set to.
String TStrings::GetCommaText() const {
    return JoinDelimited(',', '"');
}

void TStrings::SetCommaText(const String& Value) {
    SplitDelimited(Value, ',', '"');
}

String TStrings::GetDelimitedText() const {
    return JoinDelimited(FDelimiter, FQuoteChar);
}

void TStrings::SetDelimitedText(const String& Value) {
    SplitDelimited(Value, FDelimiter, FQuoteChar);
}

// For example, the items "a b" and "c" with ',' and '"' join to "\"a b\",c".
String TStrings::JoinDelimited(Char Delimiter, Char Quote) const {
    const Integer Count = GetCount();
    // A single empty item must still read back as one item.
    if (Count == 1 && Get(0).empty()) return String(2, Quote);
    String Result;
    for (Integer I = 0; I < Count; ++I) {
        const String S = Get(I);
        bool NeedsQuotes = false;
        for (Char C : S)
            if (IsBlank(C) || C == Quote || C == Delimiter) NeedsQuotes = true;
        if (I > 0) Result += Delimiter;
        Result += NeedsQuotes ? AnsiQuotedStr(S, Quote) : S;
    }
    return Result;
}

// Outside quotes, blanks also end an item: "a b,c" gives "a", "b", "c". A blank run and the
// delimiter that follows it together count as one separator.
void TStrings::SplitDelimited(const String& Value, Char Delimiter, Char Quote) {
    TUpdateScope Update(*this);
    Clear();
    const size_t Length = Value.size();
    size_t P = 0;
    auto SkipBlanks = [&] {
        while (P < Length && IsBlank(Value[P])) ++P;
    };
    SkipBlanks();
    while (P < Length) {
        String S;
        // For example, "\"x\"\"y\"" gives the item x"y.
        if (Value[P] == Quote) {
            // A quoted item runs to the next single quote character; doubled ones stand for
            // one. Without a closing quote it takes the rest of the text.
            ++P;
            while (P < Length) {
                if (Value[P] == Quote) {
                    if (P + 1 < Length && Value[P + 1] == Quote) {
                        S += Quote;
                        P += 2;
                        continue;
                    }
                    ++P;
                    break;
                }
                S += Value[P++];
            }
        } else {
            const size_t Start = P;
            while (P < Length && !IsBlank(Value[P]) && Value[P] != Delimiter) ++P;
            S = Value.substr(Start, P - Start);
        }
        // An item with nothing before the next delimiter is added as an empty string, so "a,,b"
        // keeps its middle item.
        Add(S);
        SkipBlanks();
        if (P < Length && Value[P] == Delimiter) {
            // A delimiter at the very end stands before an empty last item.
            if (P + 1 == Length) Add(String());
            ++P;
            SkipBlanks();
        }
    }
}

// The base comparison ignores case.
Integer TStrings::CompareStrings(const String& S1, const String& S2) const {
    return AnsiCompareText(S1, S2);
}

void TStrings::SetUpdateState(bool) {}

// TStringList

TStringList::~TStringList() {
    // Owned objects are deleted directly rather than through Clear, so no change event fires while
    // the list is destroyed.
    FOnChange = nullptr;
    FOnChanging = nullptr;
    if (FOwnsObjects)
        for (auto& Item : FList) delete Item.FObject;
}

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

String TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[Index].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FList[Index].FObject;
}

// A new string could break the sort order, so a sorted list refuses Put.
void TStringList::Put(Integer Index, const String& S) {
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[Index].FString = S;
    Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
    // The list does not free the object it replaces: setting an object to nil is how a
    // caller takes it back from an owning list.
    CheckIndex(Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}

Integer TStringList::Add(const String& S) {
    return AddObject(S, nullptr);
}

// Goes straight to AddItem so the text is moved along, not copied.
Integer TStringList::Add(String&& S) {
    return AddItem(std::move(S), nullptr);
}

Integer TStringList::AddObject(const String& S, TObject* AObject) {
    return AddItem(S, AObject);
}

// An unsorted list appends and ignores Duplicates. A sorted list inserts where Find points: in
// ["a","c"], "b" goes to index 1. On a duplicate, dupIgnore returns the existing index without
// inserting or storing AObject, dupError raises, and dupAccept inserts.
Integer TStringList::AddItem(String S, TObject* AObject) {
    Integer Result = GetCount();
    if (FSorted && Find(S, Result)) {
        if (FDuplicates == dupIgnore) return Result;
        if (FDuplicates == dupError) Error(SDuplicateString, 0);
    }
    InsertItem(Result, std::move(S), AObject);
    return Result;
}

void TStringList::Insert(Integer Index, const String& S) {
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
    if (FSorted) Error(SSortedListError, 0);
    // Index may equal Count, which appends.
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    InsertItem(Index, S, AObject);
}

// Does no index or sort checks; every caller has done them.
void TStringList::InsertItem(Integer Index, String S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{std::move(S), AObject});
    Changed();
}

// The object is freed after the line is gone, and Changed then sees the list without it.
void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    TObject* Object = FList[Index].FObject;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects) delete Object;
    Changed();
}

// Swapping first leaves FList empty while owned objects are deleted. An empty list returns without
// raising either event.
void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> Old;
    Old.swap(FList);
    if (FOwnsObjects)
        for (auto& Item : Old) delete Item.FObject;
    Changed();
}

// Whole items are swapped, so objects travel with their strings and nothing is freed.
void TStringList::Exchange(Integer Index1, Integer Index2) {
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
    // Moved in place: going through Delete would free the object of an owning list.
    if (FSorted) Error(SSortedListError, 0);
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    Changing();
    // In [a,b,c], moving 0 to 2 erases a to give [b,c], then inserts at 2 to give [b,c,a].
    TStringItem Item = std::move(FList[CurIndex]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(Item));
    Changed();
}

void TStringList::ExchangeItems(Integer Index1, Integer Index2) {
    std::swap(FList[Index1], FList[Index2]);
}

// On a sorted list the binary search replaces the linear scan; absent strings give -1.
Integer TStringList::IndexOf(const String& S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    Integer Result;
    return Find(S, Result) ? Result : -1;
}

void TStringList::SetValue(const String& Name, const String& Value) {
    if (!FSorted) {
        TStrings::SetValue(Name, Value);
        return;
    }
    // A sorted list cannot change a line in place: the new line takes its sorted position.
    const Integer I = IndexOfName(Name);
    TUpdateScope Update(*this);
    if (I >= 0) Delete(I);
    if (!Value.empty()) Add(Name + GetNameValueSeparator() + Value);
}

bool TStringList::Find(const String& S, Integer& Index) const {
    bool Result = false;
    Integer L = 0;
    Integer H = GetCount() - 1;
    while (L <= H) {
        // Written this way so L+H cannot overflow.
        const Integer I = L + (H - L) / 2;
        const Integer C = CompareStrings(FList[I].FString, S);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) {
                Result = true;
                // Duplicates may exist only when accepted; then look on for the first one.
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    Index = L;
    return Result;
}

// Goes through the list's CompareStrings, so Sort follows CaseSensitive.
Integer TStringList::CompareItems(TStringList* List, Integer Index1, Integer Index2) {
    return List->CompareStrings(List->FList[Index1].FString, List->FList[Index2].FString);
}

void TStringList::Sort() {
    CustomSort(CompareItems);
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
    // Does nothing on a sorted list, which already holds its own order.
    if (!FSorted) SortItems(Compare);
}

// Fewer than two items raise no events. The quicksort works by index through the compare and
// exchange callbacks.
void TStringList::SortItems(TStringListSortCompare Compare) {
    if (GetCount() < 2) return;
    Changing();
    QuickSortRange(
        0, GetCount() - 1, [&](Integer I, Integer J) { return Compare(this, I, J); },
        [&](Integer I, Integer J) { ExchangeItems(I, J); });
    Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
    // Asking below Count raises. reserve never shrinks the vector.
    if (NewCapacity < GetCount()) Error(SListCapacityError, NewCapacity);
    FList.reserve(NewCapacity);
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sort runs before the flag is set, because CustomSort skips a list that is already sorted.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    // The order changes with the comparison; a sorted list must follow it or Find fails.
    if (FSorted) SortItems(CompareItems);
}

void TStringList::Changed() {
    // Suppressed while an update is open; SetUpdateState fires the pair once around it.
    if (GetUpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
    if (GetUpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
    // Case-sensitive comparison only when CaseSensitive is set; otherwise the same comparison as
    // the base class.
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}
