/*
 * Tests TStringList: index and sorted-list errors, sorted insertion under each duplicate policy,
 * case sensitivity, line, delimited and name=value text, change events, object ownership,
 * assignment, sorting, and loading and saving through files and streams. Failures are checked as
 * EStringListError with exact messages through ExpectRaises, and TCounted's static counter shows
 * which objects an owning list destroys. A sorted list refuses positional changes and places new
 * items itself, and Find reports the insertion point on a miss.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/classes/streams.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/exceptions.h"

namespace {

// Copies items by index through Get so checks compare plain vectors.
std::vector<String> Items(const TStrings& L) {
    std::vector<String> Result;
    for (Integer I = 0; I < L.GetCount(); ++I) Result.push_back(L.Get(I));
    return Result;
}

// Clears first so a reused list holds exactly Values, though a sorted list still places each Add
// in order.
void Fill(TStrings& L, const std::vector<String>& Values) {
    L.Clear();
    for (const auto& V : Values) L.Add(V);
}

// Counts its live instances, to see what an owning list frees.
class TCounted : public TObject {
public:
    // An inline static lets the count be defined in the class; tests reset it before counting.
    static inline int Live = 0;
    TCounted() { ++Live; }
    ~TCounted() override { --Live; }
};

// Call must raise EStringListError with exactly Message; other exception types propagate and fail
// the test.
void ExpectRaises(const std::function<void()>& Call, const String& Message) {
    try {
        Call();
        ADD_FAILURE() << "no exception, expected: " << Message;
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.GetMessage(), Message);
    }
}

}  // namespace

TEST(TStringListTest, BadIndexesRaiseStringListErrors) {
    TStringList L;
    L.Add("a");
    // The message carries the bad index, whichever argument it was.
    ExpectRaises([&] { L.Get(1); }, "List index out of bounds (1)");
    ExpectRaises([&] { L.Put(-1, "x"); }, "List index out of bounds (-1)");
    ExpectRaises([&] { L.GetObject(2); }, "List index out of bounds (2)");
    ExpectRaises([&] { L.PutObject(1, nullptr); }, "List index out of bounds (1)");
    ExpectRaises([&] { L.Delete(1); }, "List index out of bounds (1)");
    ExpectRaises([&] { L.Insert(2, "x"); }, "List index out of bounds (2)");
    // The second index is checked too: 0 is valid, so 5 is the one reported.
    ExpectRaises([&] { L.Exchange(0, 5); }, "List index out of bounds (5)");
    // Move checks its destination as well: 1 is out of range with one item.
    ExpectRaises([&] { L.Move(0, 1); }, "List index out of bounds (1)");
    // Callers that catch list errors in general catch these too.
    EXPECT_THROW(L.Get(7), EListError);
    // The failed calls left the list unchanged.
    EXPECT_EQ(Items(L), std::vector<String>{"a"});
}

TEST(TStringListTest, SortedListKeepsOrderAndHandlesDuplicates) {
    struct {
        TDuplicates Duplicates;
        std::vector<String> Expected;
        bool Raises;
    } Cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}, false},
        {dupAccept, {"apple", "banana", "Banana", "cherry"}, false},  // goes before its equal
        {dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (auto& Case : Cases) {
        // The case's policy is printed with any failure.
        SCOPED_TRACE(Case.Duplicates);
        TStringList L;
        L.SetDuplicates(Case.Duplicates);
        L.SetSorted(true);
        // Adding in reverse order shows each Add goes to its sorted place compared regardless of
        // case, so Banana lands between apple and cherry.
        for (const char* S : {"cherry", "Banana", "apple"}) L.Add(S);
        if (Case.Raises) {
            // With dupError, banana equals Banana regardless of case and is refused.
            ExpectRaises([&] { L.Add("banana"); }, "String list does not allow duplicates");
        } else {
            // Add returns where the item landed; a length of 6 shows that index holds a banana.
            const Integer Index = L.Add("banana");
            EXPECT_EQ(L.Get(Index).size(), 6u);
        }
        EXPECT_EQ(Items(L), Case.Expected);
        Integer Index = -1;
        // The search ignores case; with dupAccept both banana entries match.
        EXPECT_TRUE(L.Find("BANANA", Index));
        EXPECT_EQ(Index, 1);  // the first of equal items
        // On a miss Find still sets Index, to where blueberry would go: after the bananas, 2 or 3
        // depending on whether both were kept.
        EXPECT_FALSE(L.Find("blueberry", Index));
        EXPECT_EQ(Index, Case.Duplicates == dupAccept ? 3 : 2);
        // IndexOf also ignores case; cherry is always last.
        EXPECT_EQ(L.IndexOf("Cherry"), static_cast<Integer>(Case.Expected.size()) - 1);
        EXPECT_EQ(L.IndexOf("date"), -1);
    }
}

TEST(TStringListTest, SortedListRefusesPositionalChanges) {
    TStringList L;
    // Items are added before sorting, so SetSorted(true) sorts those already present.
    Fill(L, {"b", "a", "c"});
    L.SetSorted(true);
    EXPECT_EQ(Items(L), (std::vector<String>{"a", "b", "c"}));
    const String Message = "Operation not allowed on sorted list";
    // Each positional change raises and none alters the list.
    ExpectRaises([&] { L.Insert(0, "z"); }, Message);
    ExpectRaises([&] { L.Put(0, "z"); }, Message);
    ExpectRaises([&] { L.Exchange(0, 1); }, Message);
    ExpectRaises([&] { L.Move(0, 2); }, Message);
    EXPECT_EQ(Items(L), (std::vector<String>{"a", "b", "c"}));
}

TEST(TStringListTest, CaseSensitivityGovernsMatchingAndSortedOrder) {
    TStringList L;
    Fill(L, {"Beta", "alpha", "beta"});
    // By default matching ignores case, so the first of Beta and beta is found.
    EXPECT_EQ(L.IndexOf("BETA"), 0);
    L.SetCaseSensitive(true);
    // On an unsorted list the switch takes effect at once: BETA no longer matches and beta is only
    // found at 2.
    EXPECT_EQ(L.IndexOf("BETA"), -1);
    EXPECT_EQ(L.IndexOf("beta"), 2);

    // Switching on a sorted list re-sorts it, so that Find keeps working.
    TStringList S;
    S.SetDuplicates(dupAccept);
    S.SetSorted(true);
    for (const char* V : {"b", "B", "a", "C", "c"}) S.Add(V);
    S.SetCaseSensitive(true);
    // Case-sensitive order puts the uppercase items before every lowercase one here, so B and C
    // precede a.
    EXPECT_EQ(Items(S), (std::vector<String>{"B", "C", "a", "b", "c"}));
    // Find must now locate each exact value, which relies on the list having been re-sorted.
    for (const char* V : {"a", "b", "c", "B", "C"}) {
        Integer Index;
        EXPECT_TRUE(S.Find(V, Index)) << V;
        EXPECT_EQ(S.Get(Index), V);
    }
}

TEST(TStringListTest, TextSplitsAtEveryLineBreakStyle) {
    // A trailing break adds no empty item but each further break adds one, so "one\n\n" gives one
    // and an empty line; CR LF counts as one break, LF then CR as two.
    struct {
        String Text;
        std::vector<String> Lines;
    } Cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"one\n", {"one"}},
        {"one\n\n", {"one", ""}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {String("a\0b\nc", 5), {String("a\0b", 3), "c"}},
    };
    TStringList L;
    for (auto& Case : Cases) {
        // SetText replaces the whole list, so one list serves every case.
        L.SetText(Case.Text);
        EXPECT_EQ(Items(L), Case.Lines) << Case.Text;
    }
    // GetText ends every item, the last and the empty ones included, with a single LF.
    Fill(L, {"x", "", "y"});
    EXPECT_EQ(L.GetText(), "x\n\ny\n");
}

TEST(TStringListTest, DelimitedTextQuotesWhatWouldNotReadBack) {
    // Each case is written as CommaText and parsed back, so items with spaces, quotes, delimiters
    // or tabs are quoted; one empty item is quoted as "" because empty text reads back as no
    // items, while two empty items are just a comma.
    struct {
        std::vector<String> Items;
        String Comma;
    } Cases[] = {
        {{"a", "b c", "d\"e", "", "f,g", "tab\there"},
         "a,\"b c\",\"d\"\"e\",,\"f,g\",\"tab\there\""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{}, ""},
        {{"plain", "x=y"}, "plain,x=y"},
    };
    TStringList L;
    for (auto& Case : Cases) {
        Fill(L, Case.Items);
        EXPECT_EQ(L.GetCommaText(), Case.Comma);
        L.Clear();
        L.SetCommaText(Case.Comma);
        EXPECT_EQ(Items(L), Case.Items) << Case.Comma;
    }

    L.SetDelimiter(';');
    L.SetQuoteChar('\'');
    Fill(L, {"a;b", "it's", "c,d"});
    // With ; and a single quote, only items holding ; or the quote are quoted, the quote doubled,
    // and c,d stays bare.
    EXPECT_EQ(L.GetDelimitedText(), "'a;b';'it''s';c,d");
    // CommaText uses comma and double quote, so now a;b is bare and c,d is quoted.
    EXPECT_EQ(L.GetCommaText(), "a;b,it's,\"c,d\"");
    EXPECT_EQ(L.GetDelimiter(), ';');  // CommaText leaves the list's own settings alone
}

TEST(TStringListTest, DelimitedTextParsing) {
    // An unquoted item ends at a space or delimiter, surrounding spaces are dropped, and text
    // after a closing quote starts a new item, so "x y"z gives x y then z.
    struct {
        String Text;
        std::vector<String> Items;
    } Cases[] = {
        {"a b,c", {"a", "b", "c"}},  // spaces separate unquoted items
        {"  a ,  b  ", {"a", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {"\"x y\"z,w", {"x y", "z", "w"}},
        {"\"un\"\"terminated", {"un\"terminated"}},  // an open quote runs to the end
        {"\"\"", {""}},
    };
    TStringList L;
    for (auto& Case : Cases) {
        // SetCommaText replaces the previous case's items.
        L.SetCommaText(Case.Text);
        EXPECT_EQ(Items(L), Case.Items) << Case.Text;
    }
}

TEST(TStringListTest, NamesAndValues) {
    TStringList L;
    // Items split into name and value at the first =; an item without = has no name.
    Fill(L, {"Host=example.org", "Port=25", "novalue", "Empty=", "a=b=c"});
    EXPECT_EQ(L.GetName(0), "Host");
    EXPECT_EQ(L.GetName(2), "");
    // IndexOfName ignores case and skips items without a separator.
    EXPECT_EQ(L.IndexOfName("PORT"), 1);
    EXPECT_EQ(L.IndexOfName("novalue"), -1);
    EXPECT_EQ(L.GetValue("host"), "example.org");
    // Only the first = separates, so the value of a keeps the second.
    EXPECT_EQ(L.GetValue("a"), "b=c");
    EXPECT_EQ(L.GetValue("missing"), "");
    EXPECT_EQ(L.GetValueFromIndex(1), "25");
    EXPECT_EQ(L.GetValueFromIndex(2), "");  // no separator: no value, not a cut-off name
    EXPECT_EQ(L.GetValueFromIndex(3), "");

    // SetValue finds the name regardless of case and rewrites the item with the caller's spelling
    // port; a new name is appended and an empty value deletes the item.
    L.SetValue("port", "110");
    L.SetValue("User", "joe");
    L.SetValue("Host", "");
    EXPECT_EQ(Items(L),
              (std::vector<String>{"port=110", "novalue", "Empty=", "a=b=c", "User=joe"}));

    // After changing the separator the text after : is the value, its leading space kept.
    L.SetNameValueSeparator(':');
    L.Add("Key: v");
    EXPECT_EQ(L.GetValue("Key"), " v");

    // A sorted list takes new and changed lines at their sorted place.
    TStringList S;
    S.SetSorted(true);
    S.SetValue("m", "1");
    S.SetValue("b", "2");
    // Changing m keeps a single item for it at its sorted place.
    S.SetValue("m", "3");
    S.SetValue("z", "4");
    EXPECT_EQ(Items(S), (std::vector<String>{"b=2", "m=3", "z=4"}));
    // An empty value removes the item in a sorted list too.
    S.SetValue("b", "");
    EXPECT_EQ(Items(S), (std::vector<String>{"m=3", "z=4"}));
}

TEST(TStringListTest, ChangeEventsFireOncePerChangeOrOncePerOutermostUpdate) {
    TStringList L;
    std::vector<String> Log;
    // OnChanging fires before a change and OnChange after it, and Sender is the list itself.
    L.SetOnChanging([&](TObject* Sender) {
        EXPECT_EQ(Sender, &L);
        Log.push_back("changing");
    });
    L.SetOnChange([&](TObject*) { Log.push_back("change"); });
    L.Add("a");
    EXPECT_EQ(Log, (std::vector<String>{"changing", "change"}));

    Log.clear();
    // Nested updates hold the events: OnChanging fires once at the first change and OnChange once
    // at the outermost EndUpdate.
    L.BeginUpdate();
    L.BeginUpdate();
    L.Add("b");
    L.SetText("x\ny");  // nests its own update
    L.EndUpdate();
    // After the inner EndUpdate only the first change's OnChanging has fired.
    EXPECT_EQ(Log, std::vector<String>{"changing"});
    L.EndUpdate();
    EXPECT_EQ(Log, (std::vector<String>{"changing", "change"}));

    Log.clear();
    L.Clear();
    L.Clear();  // nothing to clear: no events
    EXPECT_EQ(Log, (std::vector<String>{"changing", "change"}));
}

TEST(TStringListTest, OwningListFreesWhatItDropsButNotWhatItMoves) {
    TCounted::Live = 0;
    {
        TStringList L;
        L.SetOwnsObjects(true);
        // The owning list takes each new TCounted; Kept follows d's object through the moves
        // below.
        for (const char* S : {"a", "b", "c", "d"}) L.AddObject(S, new TCounted);
        TObject* Kept = L.GetObject(3);
        // Move and Exchange rearrange items with their objects, destroying none.
        L.Move(0, 2);
        L.Exchange(0, 1);
        EXPECT_EQ(TCounted::Live, 4);
        // Delete destroys the removed item's object.
        L.Delete(0);
        EXPECT_EQ(TCounted::Live, 3);
        L.PutObject(2, nullptr);  // taken back by the caller
        // Move(0, 2) gives b c a d, Exchange gives c b a d and Delete(0) leaves b a d, so index 2
        // was Kept's item; PutObject replaced its object with null without destroying it.
        EXPECT_EQ(L.IndexOfObject(Kept), -1);
        delete Kept;
        EXPECT_EQ(TCounted::Live, 2);
        // Clear destroys the two objects still owned.
        L.Clear();
        EXPECT_EQ(TCounted::Live, 0);
        // Left for the list's destructor, which frees it as the count of 0 below shows.
        L.AddObject("e", new TCounted);
    }
    EXPECT_EQ(TCounted::Live, 0);

    // A list that does not own objects leaves them alone on Clear; Object here lives on the stack.
    TStringList NotOwning;
    TCounted Object;
    NotOwning.AddObject("x", &Object);
    NotOwning.Clear();
    EXPECT_EQ(TCounted::Live, 1);
}

TEST(TStringListTest, AssignAddStringsAndEquals) {
    TCounted Object;
    TStringList Source;
    Source.SetDelimiter(';');
    Source.AddObject("one", &Object);
    Source.Add("two");
    TStringList Target;
    Fill(Target, {"old"});
    // Assign replaces the old items and copies strings, object pointers and the delimiter.
    Target.Assign(&Source);
    EXPECT_EQ(Items(Target), (std::vector<String>{"one", "two"}));
    EXPECT_EQ(Target.GetObject(0), &Object);
    EXPECT_EQ(Target.GetDelimiter(), ';');
    EXPECT_TRUE(Target.Equals(&Source));
    // AddStrings appends the source's items and objects, giving four, and IndexOfObject finds the
    // first.
    Target.AddStrings(&Source);
    EXPECT_EQ(Target.GetCount(), 4);
    EXPECT_EQ(Target.IndexOfObject(&Object), 0);
    EXPECT_FALSE(Target.Equals(&Source));
    // After Put and two Deletes Target holds one and TWO, which differ from Source only in case.
    Target.Put(3, "TWO");
    Target.Delete(0);
    Target.Delete(0);
    EXPECT_FALSE(Target.Equals(&Source));  // exact comparison, unlike IndexOf

    try {
        // Assign raises EConvertError naming the source's class, or nil for a null pointer.
        Target.Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot assign a nil to a TStringList");
    }
    // A TPersistent that is not a string list cannot be assigned; the message uses its class name
    // TOther.
    class TOther : public TPersistent {};
    TOther Other;
    try {
        Target.Assign(&Other);
        ADD_FAILURE();
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot assign a TOther to a TStringList");
    }
}

TEST(TStringListTest, SortAndCustomSort) {
    TStringList L;
    Fill(L, {"pear", "Apple", "fig", "banana"});
    // Sort orders regardless of case, so Apple comes first.
    L.Sort();
    EXPECT_EQ(Items(L), (std::vector<String>{"Apple", "banana", "fig", "pear"}));
    // Longest first: the comparison looks the items up by position.
    L.CustomSort([](TStringList* List, Integer I, Integer J) -> Integer {
        // Positive when J is longer, so longer items come first; lengths 6, 5, 4 and 3 are all
        // different, giving banana Apple pear fig.
        return static_cast<Integer>(List->Get(J).size()) -
               static_cast<Integer>(List->Get(I).size());
    });
    EXPECT_EQ(L.Get(0), "banana");
    EXPECT_EQ(L.Get(3), "fig");
    // Exchange gives fig Apple pear banana, then Move(3, 1) gives fig banana Apple pear.
    L.Exchange(0, 3);
    L.Move(3, 1);
    EXPECT_EQ(Items(L), (std::vector<String>{"fig", "banana", "Apple", "pear"}));
}

TEST(TStringListTest, FilesAndStreams) {
    const String Path = String(std::getenv("HOME")) + "/lines.txt";
    TStringList L;
    Fill(L, {"first", "", "third"});
    // The empty middle line must survive the round trip.
    L.SaveToFile(Path);
    TStringList Back;
    Back.LoadFromFile(Path);
    EXPECT_EQ(Items(Back), Items(L));

    // Reading starts at the stream's position; CR LF files read the same.
    TStringStream Stream("skip|a\r\nb\r\n");
    // Position 5 is just past the prefix and bar, so reading starts at a.
    Stream.SetPosition(5);
    Back.LoadFromStream(&Stream);
    EXPECT_EQ(Items(Back), (std::vector<String>{"a", "b"}));
    TStringStream Out;
    // Saving writes LF endings whatever the loaded text used.
    Back.SaveToStream(&Out);
    EXPECT_EQ(Out.GetDataString(), "a\nb\n");

    try {
        // The message shows the path with sub/.. resolved, and the failed load leaves Back's items
        // unchanged.
        Back.LoadFromFile(String(std::getenv("HOME")) + "/sub/../missing.txt");
        ADD_FAILURE();
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot open file \"" + String(std::getenv("HOME")) +
                                      "/missing.txt\". No such file or directory");
    }
    EXPECT_EQ(Items(Back), (std::vector<String>{"a", "b"}));
    // A missing directory makes saving raise EFCreateError rather than create it.
    EXPECT_THROW(L.SaveToFile(String(std::getenv("HOME")) + "/no/such/dir/x.txt"), EFCreateError);
}
