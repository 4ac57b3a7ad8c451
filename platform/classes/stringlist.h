// TStrings, the abstract list of strings with associated objects, and TStringList.
#pragma once

#include <vector>

#include "platform/classes/events.h"
#include "platform/classes/persistent.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/types.h"

class TStream;
class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Compares the items at two positions of the list: < 0, 0 or > 0.
using TStringListSortCompare = Integer (*)(TStringList* List, Integer Index1, Integer Index2);

class TStrings : public TPersistent {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // What a concrete list provides.
    virtual String Get(Integer Index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual TObject* GetObject(Integer Index) const;
    virtual void Put(Integer Index, const String& S);
    virtual void PutObject(Integer Index, TObject* AObject);
    virtual void Insert(Integer Index, const String& S) = 0;
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;

    virtual Integer Add(const String& S);
    virtual Integer AddObject(const String& S, TObject* AObject);
    void Append(const String& S) { Add(S); }
    virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
    virtual void AddStrings(TStrings* Strings);
    void Assign(TPersistent* Source) override;
    // Form files keep the lines as "Strings = ( 'line' ... )".
    void DefineProperties(TFiler* Filer) override;
    void BeginUpdate();
    void EndUpdate();
    // Same strings in the same order, compared exactly.
    bool Equals(TStrings* Strings) const;
    virtual void Exchange(Integer Index1, Integer Index2);
    virtual void Move(Integer CurIndex, Integer NewIndex);
    virtual Integer IndexOf(const String& S) const;
    Integer IndexOfName(const String& Name) const;
    Integer IndexOfObject(TObject* AObject) const;
    virtual void LoadFromFile(const String& FileName);
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToFile(const String& FileName);
    virtual void SaveToStream(TStream* Stream);

    // The indexed properties Strings, Objects, Names, Values and ValueFromIndex.
    String GetStrings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const String& S) { Put(Index, S); }
    TObject* GetObjects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
    // The part before the first NameValueSeparator; empty when the line has none.
    String GetName(Integer Index) const;
    String GetNames(Integer Index) const { return GetName(Index); }
    // The value of the first line named Name; empty when there is none.
    String GetValue(const String& Name) const;
    String GetValues(const String& Name) const { return GetValue(Name); }
    // Replaces the value of the line named Name, adds the line when there is none, and
    // deletes it when Value is empty.
    virtual void SetValue(const String& Name, const String& Value);
    void SetValues(const String& Name, const String& Value) { SetValue(Name, Value); }
    // The part after the first NameValueSeparator; empty when the line has none.
    String GetValueFromIndex(Integer Index) const;

    virtual Integer GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(Integer) {}
    // Every line followed by sLineBreak.
    virtual String GetText() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    virtual void SetText(const String& Value);
    String GetCommaText() const;
    void SetCommaText(const String& Value);
    // The items joined by Delimiter; an item that is empty or holds a space, a control
    // character, the Delimiter or the QuoteChar is quoted with QuoteChar, its quotes doubled.
    String GetDelimitedText() const;
    // Items are separated by Delimiter or by spaces and control characters outside quotes.
    void SetDelimitedText(const String& Value);
    Char GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(Char Value) { FDelimiter = Value; }
    Char GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(Char Value) { FQuoteChar = Value; }
    Char GetNameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }

protected:
    [[noreturn]] static void Error(const char* Msg, Integer Data);
    // Compares two strings the way IndexOf and IndexOfName match them.
    virtual Integer CompareStrings(const String& S1, const String& S2) const;
    // Called with True when the outermost BeginUpdate starts and False when it ends.
    virtual void SetUpdateState(bool Updating);
    Integer GetUpdateCount() const { return FUpdateCount; }

private:
    String JoinDelimited(Char Delimiter, Char Quote) const;
    void SplitDelimited(const String& Value, Char Delimiter, Char Quote);

    Char FDelimiter = ',';
    Char FQuoteChar = '"';
    Char FNameValueSeparator = '=';
    Integer FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    String Get(Integer Index) const override;
    Integer GetCount() const override { return static_cast<Integer>(FList.size()); }
    TObject* GetObject(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    void PutObject(Integer Index, TObject* AObject) override;
    Integer Add(const String& S) override;
    // Takes S's text over instead of copying it: a text of many MiB is not copied again.
    Integer Add(String&& S);
    Integer AddObject(const String& S, TObject* AObject) override;
    void Insert(Integer Index, const String& S) override;
    void InsertObject(Integer Index, const String& S, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Exchange(Integer Index1, Integer Index2) override;
    void Move(Integer CurIndex, Integer NewIndex) override;
    Integer IndexOf(const String& S) const override;
    void SetValue(const String& Name, const String& Value) override;
    // Binary search of a sorted list: True and the index of S when found, else False and the
    // index where S would be inserted.
    virtual bool Find(const String& S, Integer& Index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare Compare);

    Integer GetCapacity() const override { return static_cast<Integer>(FList.capacity()); }
    void SetCapacity(Integer NewCapacity) override;
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // An owning list deletes the objects of the lines it deletes or clears.
    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    TNotifyEvent GetOnChanging() const { return FOnChanging; }
    void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

protected:
    virtual void Changed();
    virtual void Changing();
    Integer CompareStrings(const String& S1, const String& S2) const override;
    void SetUpdateState(bool Updating) override;
    virtual void InsertItem(Integer Index, String S, TObject* AObject);

private:
    struct TStringItem {
        String FString;
        TObject* FObject;
    };
    Integer AddItem(String S, TObject* AObject);
    static Integer CompareItems(TStringList* List, Integer Index1, Integer Index2);
    void ExchangeItems(Integer Index1, Integer Index2);
    void SortItems(TStringListSortCompare Compare);
    void CheckIndex(Integer Index) const;

    std::vector<TStringItem> FList;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};
