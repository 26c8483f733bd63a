// The serialization of script objects: the fields of a script component's
// instance, and of the plain script classes and structs nested in it. A
// script class becomes a flat queue of commands, one command per stored
// field, built once per class for each of the four visitors and kept in the
// class's method cache; running a queue transfers an instance's fields with
// that visitor.
//
// Sections: the handles of script memory (an object or a value inside one,
// an array or list field); commands, queues and their cache; the entry
// point.
//
// Which fields are stored: public ones, private ones that carry
// SerializeField, and all of a class that carries SerializePrivateVariables;
// never static, read-only or not-serialized ones. Their kinds: numbers,
// booleans, strings, enums over int or byte, the engine's math value types,
// references to engine objects, nested objects of classes and structs
// flagged serializable, arrays and lists of any of these, and gradients.
// Base-class fields come first; the walk stops below MonoBehaviour,
// ScriptableObject and System.Object. Class-typed fields and collections
// nest at most eight deep.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/ScriptingHandles.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class MonoScriptCache;
class ProxyTransfer;
class RemapPPtrTransfer;
template <bool>
class StreamedBinaryRead;
template <bool>
class StreamedBinaryWrite;

// ---- Script memory --------------------------------------------------------------

// The serializer's handle of a script object, or of a value stored inside
// one (a struct field, a struct element of an array): isObject tells which
// data is; scriptClass is the class the serializer uses for it.
struct GeneralMonoObject
{
    bool isObject = true;
    // The vx::ScriptObject when isObject, else the value's own storage.
    void* data = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    // Keeps an object alive that nothing else holds yet (one made for a
    // transfer before it is stored, or never).
    ScriptingObjectPtr ownedObject;
};

// The storage of the field inside the object; null when the object has no
// data (a type tree described without an instance).
void* FieldAddress(const GeneralMonoObject& owner, ScriptingFieldPtr field);

// An array and its element count, -1 without an array. For a list the
// array is its backing array and the count its size.
struct ArrayInfo
{
    ScriptingArrayPtr array;
    int32_t count = -1;
};

// ---- Commands -----------------------------------------------------------------------

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationCommandFunction)(const SerializationCommandArguments& arguments,
                                             RuntimeSerializationCommandInfo& info);

// What the queue builder fixes for one command; zero where a command kind
// does not use a member.
struct SerializationCommandArguments
{
    ScriptingFieldPtr field = nullptr;
    const char* fieldName = nullptr;
    // The class name of the field's declared type.
    const char* typeName = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    int32_t fieldType = 0;
    TransferMetaFlags metaFlags = 0;
    // The field's class and type code; a collection's element class and code.
    ScriptingClassPtr transferClass = nullptr;
    int32_t transferType = 0;
    // Collections of nested objects: the element class's name.
    const char* elementClassName = nullptr;
    // Collections: the element kind's array-form command.
    SerializationCommandFunction elementCommand = nullptr;
    // Nested objects: how many commands of the nested class follow.
    int32_t nestedCommandCount = 0;
    // The fewest stream bytes the field takes (a nested object: its
    // commands' together): what bounds an element count read from a stream.
    int32_t minimumSize = 0;
    // Collections of nested objects: the fewest bytes of one element.
    int32_t elementMinimumSize = 0;
    // Serialization callbacks.
    ScriptingMethodPtr method;
    bool beforeSerialize = false;
    bool afterDeserialize = false;

    // Sets field, name, type name, class and type code from the field.
    void SetField(ScriptingFieldPtr scriptField);
};

struct SerializationCommand
{
    SerializationCommandFunction function = nullptr;
    SerializationCommandArguments arguments;
};
typedef std::vector<SerializationCommand> SerializationCommandQueue;

// A cursor over a run of commands.
struct SerializationCommandProvider
{
    const SerializationCommand* begin = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;

    int Remaining() const { return static_cast<int>(end - current); }
    // The next count commands as a run of their own; this cursor moves past
    // them (clamped to its end).
    SerializationCommandProvider TakeNested(int count);
};

// What a running command gets besides its fixed arguments.
struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject instance;
    SerializationCommandProvider* provider = nullptr;
    // The visitor; each command is made for one visitor type.
    void* transfer = nullptr;
    // Set by a collection command for the element command it calls: the
    // array and the class of the arrays the field holds.
    ArrayInfo* arrayInfo = nullptr;
    ScriptingClassPtr arrayClass = nullptr;

    template <class Transfer>
    Transfer& GetTransfer() const
    {
        return *static_cast<Transfer*>(transfer);
    }
};

// Runs the commands of the provider (or of a whole queue) on the instance.
void ExecuteSerializationCommands(SerializationCommandProvider& provider, void* transfer,
                                  const GeneralMonoObject& instance);
void ExecuteSerializationCommands(const SerializationCommandQueue& queue, void* transfer,
                                  const GeneralMonoObject& instance);

// ---- Queues and their cache ----------------------------------------------------------

// Keys a prepared queue: the visitor kind (1 binary read, 3 binary write,
// 6 type tree, 7 pointer remap) and whether only commands that can touch an
// engine object reference are wanted (the remap).
struct TransferRequestSignature
{
    uint8_t visitor = 0;
    uint8_t referencesOnly = 0;

    bool operator==(const TransferRequestSignature& other) const
    {
        return visitor == other.visitor && referencesOnly == other.referencesOnly;
    }
};

template <class Transfer>
struct ScriptTransferVisitor
{
    static constexpr bool kIsVisitor = false;
};
template <>
struct ScriptTransferVisitor<StreamedBinaryRead<false>>
{
    static constexpr bool kIsVisitor = true;
    static constexpr TransferRequestSignature kSignature{1, 0};
};
template <>
struct ScriptTransferVisitor<StreamedBinaryWrite<false>>
{
    static constexpr bool kIsVisitor = true;
    static constexpr TransferRequestSignature kSignature{3, 0};
};
template <>
struct ScriptTransferVisitor<ProxyTransfer>
{
    static constexpr bool kIsVisitor = true;
    static constexpr TransferRequestSignature kSignature{6, 0};
};
template <>
struct ScriptTransferVisitor<RemapPPtrTransfer>
{
    static constexpr bool kIsVisitor = true;
    static constexpr TransferRequestSignature kSignature{7, 1};
};

// The prepared queues of one script class, one per visitor, built together
// at the first transfer of an object of the class and never changed after.
struct CachedSerializationData
{
    struct Entry
    {
        TransferRequestSignature signature;
        SerializationCommandQueue commands;
    };
    std::vector<Entry> entries;

    // The queue of the first entry with that signature, or null.
    const SerializationCommandQueue* Get(TransferRequestSignature signature) const;
};
void DeleteCachedSerializationData(CachedSerializationData* data);

// The queue of the signature from the cache's record, which is built (all
// four queues at once) and published on first use; null without a cache.
// depthReported: whether the depth-limit message was logged by this call.
const SerializationCommandQueue* FindCommandsInCache(MonoScriptCache* cache, TransferRequestSignature signature,
                                                     bool& depthReported);
// Whether klass is base, derives from it or implements it; false when
// either is null.
bool ScriptClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base);
// The queue of one visitor for a class, built now (as for a class without
// a cache, every time).
SerializationCommandQueue BuildSerializationCommandQueue(ScriptingClassPtr klass, TransferRequestSignature signature,
                                                         bool& depthReported);

// ---- The entry point -----------------------------------------------------------------

// Transfers every stored field of the instance (never null) of the class
// with the visitor, through the cache's queue (a temporary one without a
// cache).
template <class Transfer>
void TransferScriptingObject(Transfer& transfer, vx::ScriptObject* instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache);

extern template void TransferScriptingObject(StreamedBinaryRead<false>&, vx::ScriptObject*, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingObject(StreamedBinaryWrite<false>&, vx::ScriptObject*, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingObject(ProxyTransfer&, vx::ScriptObject*, ScriptingClassPtr, MonoScriptCache*);
extern template void TransferScriptingObject(RemapPPtrTransfer&, vx::ScriptObject*, ScriptingClassPtr,
                                             MonoScriptCache*);
