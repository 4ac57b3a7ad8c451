// Form files: components and their published properties as text.
//
//   object Form1: TForm1
//     Tag = 7
//     DataStore.Datatype = sIniFile
//     Lines.Strings = (
//       'first'
//       'second')
//     Items = <
//       item
//         Caption = 'one'
//       end>
//     Data = {
//       0A1B2C}
//     object Store1: TZYNStoreData
//     end
//   end
//
// A property is written when it is stored and differs from its default. Classes of
// components read back by name must be registered with RegisterClass.
#pragma once

#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

#include "platform/classes/component.h"

class TStream;
class TCollection;
struct TFormValue;

// Class registration: the form reader creates components from their class names. Other
// persistent classes (collections, their items) are registered by name only, so that a
// designer can find them; Create is empty for them.
using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;
struct TComponentClass {
    String Name;
    TComponentFactory Create;
};
void RegisterComponentClass(const String& Name, TComponentFactory Factory);
template <class T>
void RegisterClass() {
    static_assert(std::is_base_of_v<TPersistent, T>, "only persistent classes are registered");
    if constexpr (std::is_base_of_v<TComponent, T>)
        RegisterComponentClass(ClassNameOf(typeid(T)),
                               [](TComponent* AOwner) -> TComponent* { return new T(AOwner); });
    else
        RegisterComponentClass(ClassNameOf(typeid(T)), nullptr);
}
// Registers each class: a package registers all of its classes when its library is loaded.
template <class... T>
void RegisterClasses() {
    (RegisterClass<T>(), ...);
}
// The registered class of that name, or nullptr / EClassNotFound "Class X not found".
const TComponentClass* GetClass(const String& Name);
const TComponentClass& FindClass(const String& Name);

using TReaderProc = std::function<void(class TReader* Reader)>;
using TWriterProc = std::function<void(class TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// What TPersistent::DefineProperties talks to while reading or writing.
class TFiler : public TObject {
public:
    virtual void DefineProperty(const String& Name, const TReaderProc& ReadData,
                                const TWriterProc& WriteData, bool HasData) = 0;
    virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;
    TComponent* GetRoot() const { return FRoot; }

protected:
    TComponent* FRoot = nullptr;
};

// Writes a component tree as form-file text.
class TWriter : public TFiler {
public:
    String WriteRootComponent(TComponent* Root);

    // Values, for DefineProperty's write procedures.
    void WriteInteger(Int64 Value);
    void WriteBoolean(bool Value);
    void WriteFloat(double Value);
    void WriteString(const String& Value);
    void WriteIdent(const String& Ident);
    void WriteListBegin();
    void WriteListEnd();
    void WriteCollection(TCollection* Value);

    void DefineProperty(const String& Name, const TReaderProc& ReadData,
                        const TWriterProc& WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    void WriteComponent(TComponent* Instance);
    void WriteProperties(TPersistent* Instance, const String& Prefix);
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop, const String& Prefix);
    void BeginProperty(const String& Name);
    void BeginValue();
    void WriteBinary(const String& Bytes);
    void Line(const String& Text);

    String FOut;
    int FIndent = 0;
    String FPrefix;  // the dotted path of the sub-object whose properties are being written
    int FListDepth = 0;
    bool FValueOpen = false;  // a "Name = " waits for its value
};

// Reads form-file text into components.
class TReader : public TFiler {
public:
    TReader();
    ~TReader() override;

    // Reads a whole form file. With Instance, the root's properties go into it; without, the
    // root is created from its class name. Returns the root. On error nothing created by this
    // read is left behind and EReadError names the line.
    TComponent* ReadRootComponent(const String& Text, TComponent* Instance);

    // Values, for DefineProperty's read procedures.
    Int64 ReadInteger();
    bool ReadBoolean();
    double ReadFloat();
    String ReadString();
    String ReadIdent();
    void ReadListBegin();
    bool EndOfList();
    void ReadListEnd();
    void ReadCollection(TCollection* Value);

    void DefineProperty(const String& Name, const TReaderProc& ReadData,
                        const TWriterProc& WriteData, bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// Shorthands over a string instead of a stream.
String ComponentToText(TComponent* Instance);
TComponent* TextToComponent(const String& Text, TComponent* Instance = nullptr);
