// The commands that transfer script fields, one template per command family
// over the visitor and, where a family serves several kinds, the kind:
//
//   Transfer_Builtin              a number, boolean, enum or math value
//   Transfer_String               a string
//   Transfer_VexelEngineObject    a reference to an engine object
//   Transfer_SimpleNativeClass    a script object over a native value
//   Transfer_ManagedObject        a nested object (class or struct)
//   TransferField_LinearCollection  an array or list field: it hands the
//                                 array to the element kind's array form
//   InvokeMethod                  a serialization callback
//
// Each family has a plain form (false) for one field and an array form
// (true) that the collection command calls with the array. Array forms of
// values, strings, references and native values go through a native
// buffer: the script elements are copied into a native array that the
// visitor transfers as it transfers an array member of an engine class
// (counts read from a stream are checked against the bytes left), and
// copied back. Arrays of nested objects run the element class's commands
// for each element.
//
// Sections: kinds; native buffers; value commands; nested objects and
// collections; callbacks.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/ScriptObjectAccess.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "ScriptAPI/VexelEngine/Gradient.h"

namespace ScriptFieldKinds
{
// ---- Kinds --------------------------------------------------------------------------
// A kind is how one script value is held natively: Native, the stream's
// type (plain structures read and written as a block, others member by
// member), and the conversions between the script storage and Native. The script value
// types have the native layouts, so most conversions copy bytes.

// The flag a vector, a quaternion and a colour add to their own node,
// whether they are a field or an element of an array.
constexpr TransferMetaFlags kVectorNodeFlags = 0x200000;

struct Vector2
{
    float x, y;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.AddMetaFlag(kVectorNodeFlags);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct Vector3
{
    float x, y, z;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.AddMetaFlag(kVectorNodeFlags);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct Vector4
{
    float x, y, z, w;
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.AddMetaFlag(kVectorNodeFlags);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct Quaternion : Vector4
{
    static const char* GetTypeString() { return "Quaternionf"; }
};

struct Rect
{
    float x, y, width, height;
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// Held column by column, stored row by row ("eRC" is row R, column C).
struct Matrix4x4
{
    float m[16];
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class T>
    void Transfer(T& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m[row + 4 * column], kNames[4 * row + column]);
    }
};

struct Bounds
{
    Vector3 center, extent;
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(center, "m_Center", kVectorNodeFlags);
        transfer.Transfer(extent, "m_Extent", kVectorNodeFlags);
    }
};

struct Color
{
    float r, g, b, a;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.AddMetaFlag(kVectorNodeFlags);
        transfer.Transfer(r, "r", 1);
        transfer.Transfer(g, "g", 1);
        transfer.Transfer(b, "b", 1);
        transfer.Transfer(a, "a", 1);
    }
};

// Four bytes r, g, b, a as one 32-bit word.
struct Color32
{
    uint32_t rgba;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba", 1);
    }
};

struct BitField
{
    uint32_t bits;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kTransferAsPlainData = true;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", 0x400001);
    }
};

// The native gradient's stored form: eight colour keys, their times and
// the alpha keys' times, the two counts (all with meta flag 1), then the
// stream aligned. Reading repairs the counts.
struct Gradient
{
    GradientNEW value;
    static const char* GetTypeString() { return "GradientNEW"; }
    template <class T>
    void Transfer(T& transfer)
    {
        static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3",
                                                   "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < GradientNEW::kMaxNumKeys; ++i)
        {
            Color32 key{value.m_Keys[i].GetUInt32()};
            transfer.Transfer(key, kKeys[i], 1);
            value.m_Keys[i] = ColorRGBA32(key.rgba);
        }
        for (int i = 0; i < GradientNEW::kMaxNumKeys; ++i)
            transfer.Transfer(value.m_ColorTimes[i], kColorTimes[i], 1);
        for (int i = 0; i < GradientNEW::kMaxNumKeys; ++i)
            transfer.Transfer(value.m_AlphaTimes[i], kAlphaTimes[i], 1);
        transfer.Transfer(value.m_NumColorKeys, "m_NumColorKeys", 1);
        transfer.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", 1);
        transfer.Align();
        if (transfer.IsReading())
            value.RepairKeyCounts();
    }
};

// A kind whose native value is the script value's bytes (S: the script
// storage type, N: the native).
template <class S, class N>
struct CopiedKind
{
    static_assert(sizeof(S) == sizeof(N), "a copied kind has the script value's layout");
    typedef N Native;
    static void ToNative(const void* script, Native& native) { std::memcpy(&native, script, sizeof(Native)); }
    static void FromNative(const Native& native, void* script, ScriptingClassPtr, TransferInstructionFlags)
    {
        std::memcpy(script, &native, sizeof(Native));
    }
};

// Booleans are stored as one byte; any byte but 0 reads as true.
struct BoolKind
{
    typedef uint8_t Native;
    static void ToNative(const void* script, Native& native) { native = *static_cast<const bool*>(script) ? 1 : 0; }
    static void FromNative(const Native& native, void* script, ScriptingClassPtr, TransferInstructionFlags)
    {
        *static_cast<bool*>(script) = native != 0;
    }
};

// Script strings; null is written as the empty string, and a string read
// back ends at its first zero byte.
struct StringKind
{
    typedef std::string Native;
    static void ToNative(const void* script, const vx::TypeInfo& type, Native& native);
    static void FromNative(const Native& native, void* script, const vx::TypeInfo& type);
};

// The instance id of the engine object a wrapper stands for.
struct ReferenceKind
{
    typedef PPtr<Object> Native;
    static void ToNative(const void* script, const vx::TypeInfo& type, Native& native);
    // A reference to an object that is not of the class the storage holds
    // reads as null, and the error says why.
    static void FromNative(const Native& native, void* script, const vx::TypeInfo& type, TransferInstructionFlags flags,
                           const char* fieldName);
};

// What the pointer remap does with a native value of a kind: visits its
// references (the GUI style's backgrounds and font), only pushes and pops
// the field's meta flags (the rectangle offset, which holds none), or
// nothing at all (the curve and the gradient).
enum class RemapVisit
{
    kReferences,
    kMetaFlagsOnly,
    kNothing,
};

// Runs the GUI style script class's "InternalOnAfterDeserialize" (looked up
// by name on styleClass and its bases on every call, so a class without
// one is left alone) on the object a style was just read into.
void GUIStyleAfterDeserialize(vx::ScriptObject* style, ScriptingClassPtr styleClass);

// Script objects over a native gradient.
struct GradientKind
{
    static constexpr RemapVisit kRemap = RemapVisit::kNothing;
    static void AfterDeserialize(vx::ScriptObject*, ScriptingClassPtr) {}
    typedef Gradient Native;
    static void ToNative(const void* script, const vx::TypeInfo& type, ScriptingClassPtr klass, Native& native);
    static void FromNative(const Native& native, void* script, const vx::TypeInfo& type, ScriptingClassPtr klass);
};

// Script objects over a native float curve, stored in the curve's own form
// (its keys and its two wrap modes).
struct AnimationCurveKind
{
    static constexpr RemapVisit kRemap = RemapVisit::kNothing;
    static void AfterDeserialize(vx::ScriptObject*, ScriptingClassPtr) {}
    typedef ::AnimationCurve Native;
    static void ToNative(const void* script, const vx::TypeInfo& type, ScriptingClassPtr klass, Native& native);
    static void FromNative(const Native& native, void* script, const vx::TypeInfo& type, ScriptingClassPtr klass);
};

// Script objects that own or borrow a native record through m_Ptr (the
// GUI style and the rectangle offset), stored in the record's own form.
// Writing an empty field writes a default record; reading into an empty
// field stores a new object of the field's class first.
template <class NativeRecord>
struct NativeRecordKind
{
    static constexpr bool kIsStyle = std::is_same_v<NativeRecord, ::GUIStyle>;
    static constexpr RemapVisit kRemap = kIsStyle ? RemapVisit::kReferences : RemapVisit::kMetaFlagsOnly;
    static void AfterDeserialize(vx::ScriptObject* object, ScriptingClassPtr klass)
    {
        if constexpr (kIsStyle)
            GUIStyleAfterDeserialize(object, klass);
    }
    typedef NativeRecord Native;
    static void ToNative(const void* script, const vx::TypeInfo& type, ScriptingClassPtr, Native& native)
    {
        const NativeRecord* record = RecordOf(ObjectHeldIn(script, type));
        native = record != nullptr ? *record : NativeRecord();
    }
    static void FromNative(const Native& native, void* script, const vx::TypeInfo& type, ScriptingClassPtr klass)
    {
        if (script == nullptr)
            return;
        vx::ScriptObject* object = ObjectHeldIn(script, type);
        if (object == nullptr)
        {
            ScriptingObjectPtr made = NewConstructedObject(klass);
            StoreObjectIn(script, type, made.Get());
            object = made.Get();
        }
        if (NativeRecord* record = RecordOf(object))
            *record = native;
    }

private:
    static NativeRecord* RecordOf(vx::ScriptObject* object)
    {
        auto* owned = dynamic_cast<vx::NativeOwnedObject*>(object);
        return owned != nullptr ? static_cast<NativeRecord*>(owned->m_Ptr) : nullptr;
    }
};
typedef NativeRecordKind<::GUIStyle> GUIStyleKind;
typedef NativeRecordKind<::RectOffset> RectOffsetKind;
}  // namespace ScriptFieldKinds

// ---- Native buffers -----------------------------------------------------------------

// The elements of a script array as one native array, for one array
// command: filled from the script array before writing or remapping, and
// turned back into the script array after reading or remapping. Element
// conversion is the kind's; Convert is a callable (element storage, element
// type, native element, to native?) that does it.
template <class Native>
struct NativeBuffer
{
    std::vector<Native> elements;

    // The first count elements of info's array (count of 0 or more).
    template <class Convert>
    void SetupForWriting(const ArrayInfo& info, Convert convert)
    {
        const int count = info.count < 0 ? 0 : info.count;
        elements.assign(static_cast<size_t>(count), Native());
        for (int i = 0; i < count; ++i)
            convert(ElementStorage(info.array, i), info.array->ElementType(), elements[size_t(i)], true);
    }

    // Replaces info's array by a new one of the elements' count unless its
    // count is that already (then it is overwritten in place).
    template <class Convert>
    void ProcessAfterReading(ArrayInfo& info, ScriptingClassPtr arrayClass, Convert convert)
    {
        const int count = static_cast<int>(elements.size());
        if (info.count != count || !info.array)
        {
            if (arrayClass == nullptr || arrayClass->newArrayOfLength == nullptr)
                return;
            info.array = arrayClass->newArrayOfLength(size_t(count));
            info.count = count;
        }
        for (int i = 0; i < count; ++i)
            convert(ElementStorage(info.array, i), info.array->ElementType(), elements[size_t(i)], false);
    }

    static void* ElementStorage(const ScriptingArrayPtr& array, int index)
    {
        return static_cast<char*>(array->Data()) + ptrdiff_t(index) * ptrdiff_t(array->ElementSize());
    }
};

// ---- Value commands --------------------------------------------------------------------

namespace ScriptFieldCommands
{
template <class Transfer>
constexpr bool kIsTypeTree = std::is_same_v<Transfer, ProxyTransfer>;
template <class Transfer>
constexpr bool kIsRemap = std::is_same_v<Transfer, RemapPPtrTransfer>;
template <class Transfer>
constexpr bool kIsReading = std::is_same_v<Transfer, StreamedBinaryRead<false>>;
template <class Transfer>
constexpr bool kIsWriting = std::is_same_v<Transfer, StreamedBinaryWrite<false>>;

// Whether the remap visitor writes the ids it is given back.
bool RemapWritesBack(const RemapPPtrTransfer& transfer);

// One byte or two: the stream is aligned after the value, and after an
// array of them.
template <class Native>
constexpr bool kAlignsAfter = sizeof(Native) < 4 && std::is_arithmetic_v<Native>;

// A number, boolean, enum or math value of kind Kind.
template <class Kind, class Transfer, bool kArray>
void Transfer_Builtin([[maybe_unused]] const SerializationCommandArguments& arguments,
                      [[maybe_unused]] RuntimeSerializationCommandInfo& info)
{
    typedef typename Kind::Native Native;
    [[maybe_unused]] Transfer& transfer = info.GetTransfer<Transfer>();
    if constexpr (!kArray)
    {
        if constexpr (kIsRemap<Transfer>)
            return;
        else
        {
            void* storage = FieldAddress(info.instance, arguments.field);
            if constexpr (kIsTypeTree<Transfer>)
            {
                // The field itself is the node's data, so the tree records
                // where each value lives in the instance (the legacy curve
                // binder writes script fields through it). The stored
                // kinds have the script value's layout.
                if (storage != nullptr)
                {
                    transfer.Transfer(*static_cast<Native*>(storage), arguments.fieldName, arguments.metaFlags);
                    if constexpr (kAlignsAfter<Native>)
                        transfer.Align();
                    return;
                }
            }
            Native value{};
            if (storage != nullptr)
                Kind::ToNative(storage, value);
            transfer.Transfer(value, arguments.fieldName, arguments.metaFlags);
            if constexpr (kIsReading<Transfer>)
                Kind::FromNative(value, storage, arguments.transferClass, transfer.GetFlags());
            if constexpr (kAlignsAfter<Native>)
                transfer.Align();
        }
    }
    else
    {
        if constexpr (kIsRemap<Transfer>)
            return;
        else
        {
            ArrayInfo& array = *info.arrayInfo;
            auto convert = [&](void* storage, const vx::TypeInfo&, Native& native, bool toNative) {
                if (toNative)
                    Kind::ToNative(storage, native);
                else
                    Kind::FromNative(native, storage, arguments.transferClass, transfer.GetFlags());
            };
            NativeBuffer<Native> buffer;
            if constexpr (kIsWriting<Transfer>)
                buffer.SetupForWriting(array, convert);
            transfer.Transfer(buffer.elements, arguments.fieldName, arguments.metaFlags);
            if constexpr (kIsReading<Transfer>)
                buffer.ProcessAfterReading(array, info.arrayClass, convert);
            if constexpr (kAlignsAfter<Native>)
                transfer.Align();
        }
    }
}

// A string field, or an array or list of strings.
template <class Transfer, bool kArray>
void Transfer_String([[maybe_unused]] const SerializationCommandArguments& arguments,
                     [[maybe_unused]] RuntimeSerializationCommandInfo& info)
{
    using Kind = ScriptFieldKinds::StringKind;
    [[maybe_unused]] Transfer& transfer = info.GetTransfer<Transfer>();
    if constexpr (kIsRemap<Transfer>)
        return;
    else if constexpr (!kArray)
    {
        void* storage = FieldAddress(info.instance, arguments.field);
        std::string text;
        if constexpr (kIsWriting<Transfer>)
            Kind::ToNative(storage, arguments.field->type, text);
        transfer.Transfer(text, arguments.fieldName, arguments.metaFlags);
        if constexpr (!kIsTypeTree<Transfer>)
            transfer.Align();
        if constexpr (kIsReading<Transfer>)
            Kind::FromNative(text, storage, arguments.field->type);
    }
    else
    {
        ArrayInfo& array = *info.arrayInfo;
        auto convert = [](void* storage, const vx::TypeInfo& type, std::string& native, bool toNative) {
            if (toNative)
                Kind::ToNative(storage, type, native);
            else
                Kind::FromNative(native, storage, type);
        };
        NativeBuffer<std::string> buffer;
        if constexpr (kIsWriting<Transfer>)
            buffer.SetupForWriting(array, convert);
        transfer.Transfer(buffer.elements, arguments.fieldName, arguments.metaFlags);
        if constexpr (kIsReading<Transfer>)
            buffer.ProcessAfterReading(array, info.arrayClass, convert);
    }
}

// Describes one stored reference: a node of type "PPtr<$Class>" holding
// the file and path ids.
void DescribeReference(ProxyTransfer& transfer, const char* name, ScriptingClassPtr klass, TransferMetaFlags flags);

// A reference to an engine object, stored as a persistent pointer.
template <class Transfer, bool kArray>
void Transfer_VexelEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    using Kind = ScriptFieldKinds::ReferenceKind;
    Transfer& transfer = info.GetTransfer<Transfer>();
    if constexpr (!kArray)
    {
        if constexpr (kIsTypeTree<Transfer>)
            DescribeReference(transfer, arguments.fieldName, arguments.transferClass, arguments.metaFlags);
        else
        {
            void* storage = FieldAddress(info.instance, arguments.field);
            PPtr<Object> reference;
            if constexpr (!kIsReading<Transfer>)
                Kind::ToNative(storage, arguments.field->type, reference);
            if constexpr (kIsRemap<Transfer>)
                transfer.Transfer(reference, arguments.fieldName, arguments.metaFlags);
            else
                reference.Transfer(transfer);
            if constexpr (!kIsWriting<Transfer>)
                Kind::FromNative(reference, storage, arguments.field->type, transfer.GetFlags(), arguments.fieldName);
        }
    }
    else
    {
        if constexpr (kIsTypeTree<Transfer>)
        {
            int size = 0;
            transfer.BeginTransfer(arguments.fieldName, "vector", nullptr, arguments.metaFlags);
            transfer.BeginArrayTransfer("Array", "Array", size, 0);
            DescribeReference(transfer, "data", arguments.transferClass, 0);
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else
        {
            ArrayInfo& array = *info.arrayInfo;
            auto convert = [&](void* storage, const vx::TypeInfo& type, PPtr<Object>& native, bool toNative) {
                if (toNative)
                    Kind::ToNative(storage, type, native);
                else
                    Kind::FromNative(native, storage, type, transfer.GetFlags(), arguments.fieldName);
            };
            NativeBuffer<PPtr<Object>> buffer;
            if constexpr (!kIsReading<Transfer>)
                buffer.SetupForWriting(array, convert);
            transfer.Transfer(buffer.elements, arguments.fieldName, arguments.metaFlags);
            if constexpr (!kIsWriting<Transfer>)
                buffer.ProcessAfterReading(array, info.arrayClass, convert);
        }
    }
}

// The pointer remap over a native value (or a vector of them) of the kind.
template <class Kind, class Value>
void RemapNativeValue(RemapPPtrTransfer& transfer, Value& value, const char* name, TransferMetaFlags flags)
{
    if constexpr (Kind::kRemap == ScriptFieldKinds::RemapVisit::kReferences)
        transfer.Transfer(value, name, flags);
    else if constexpr (Kind::kRemap == ScriptFieldKinds::RemapVisit::kMetaFlagsOnly)
    {
        if (flags != 0)
        {
            transfer.PushMetaFlag(flags);
            transfer.PopMetaFlag();
        }
    }
}

// A script object over a native value (the gradient, the curve, the GUI
// style, the rectangle offset), in the native value's own stored form.
// Reading and remapping leave an object in the field (a new one when it was
// empty) and then run the class's after-deserialize hook on it; writing an
// empty field writes the native default. Every array of these is written
// back from its native values under the remap, even when nothing changed.
template <class Kind, class Transfer, bool kArray>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    typedef typename Kind::Native Native;
    Transfer& transfer = info.GetTransfer<Transfer>();
    if constexpr (!kArray)
    {
        void* storage = FieldAddress(info.instance, arguments.field);
        Native value{};
        if constexpr (!kIsReading<Transfer> && !kIsTypeTree<Transfer>)
            Kind::ToNative(storage, arguments.field->type, arguments.transferClass, value);
        if constexpr (kIsRemap<Transfer>)
            RemapNativeValue<Kind>(transfer, value, arguments.fieldName, arguments.metaFlags);
        else
            transfer.Transfer(value, arguments.fieldName, arguments.metaFlags);
        if constexpr (kIsReading<Transfer> || kIsRemap<Transfer>)
        {
            Kind::FromNative(value, storage, arguments.field->type, arguments.transferClass);
            if (storage != nullptr)
                Kind::AfterDeserialize(ObjectHeldIn(storage, arguments.field->type), arguments.transferClass);
        }
    }
    else
    {
        ArrayInfo& array = *info.arrayInfo;
        auto convert = [&](void* storage, const vx::TypeInfo& type, Native& native, bool toNative) {
            if (toNative)
                Kind::ToNative(storage, type, arguments.transferClass, native);
            else
                Kind::FromNative(native, storage, type, arguments.transferClass);
        };
        NativeBuffer<Native> buffer;
        if constexpr (kIsWriting<Transfer> || kIsRemap<Transfer>)
            buffer.SetupForWriting(array, convert);
        if constexpr (kIsRemap<Transfer>)
            RemapNativeValue<Kind>(transfer, buffer.elements, arguments.fieldName, arguments.metaFlags);
        else
            transfer.Transfer(buffer.elements, arguments.fieldName, arguments.metaFlags);
        if constexpr (kIsReading<Transfer> || kIsRemap<Transfer>)
        {
            buffer.ProcessAfterReading(array, info.arrayClass, convert);
            if (array.array)
                for (int i = 0; i < array.array->Length(); ++i)
                    Kind::AfterDeserialize(
                        ObjectHeldIn(NativeBuffer<Native>::ElementStorage(array.array, i), array.array->ElementType()),
                        arguments.transferClass);
        }
    }
}

// ---- Nested objects and collections ----------------------------------------------------

// An array of nested objects, read, written or remapped element by
// element with the element class's commands.
struct ArrayOfManagedObjectsTransferer
{
    ArrayInfo& array;
    ScriptingClassPtr elementClass;
    ScriptingClassPtr arrayClass;
    SerializationCommandProvider elementCommands;
    int32_t elementMinimumSize;

    // The handle of element i (the array holds at least i + 1): a struct's
    // storage in the array, or the object in the slot (a new, constructed
    // one stored there when the slot is empty).
    GeneralMonoObject Element(int index) const;
    // Makes the array hold count elements: the same array when it does,
    // else a new one of empty slots.
    void Resize(int32_t count);
    // Runs the element commands on each element in turn.
    void TransferElements(void* transfer);
};

// Reads an element count for the array and checks it against the bytes
// left, as a count of elements of at least the minimum size; a count that
// cannot be (negative, or more than the bytes hold) is reported and reads
// as 0.
int32_t ReadElementCount(StreamedBinaryRead<false>& transfer, int32_t minimumSize, const char* fieldName);

// A nested object: the commands of its class, which follow this command in
// the queue, run on it.
template <class Transfer, bool kArray>
void Transfer_ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Transfer& transfer = info.GetTransfer<Transfer>();
    SerializationCommandProvider nested = info.provider->TakeNested(arguments.nestedCommandCount);
    if constexpr (!kArray)
    {
        const GeneralMonoObject instance = GeneralMonoObjectToTransferFor(arguments, info);
        if constexpr (kIsTypeTree<Transfer>)
            transfer.BeginTransfer(arguments.fieldName, arguments.typeName, static_cast<char*>(instance.data),
                                   arguments.metaFlags);
        if constexpr (kIsRemap<Transfer>)
            if (arguments.metaFlags != 0)
                transfer.PushMetaFlag(arguments.metaFlags);
        ExecuteSerializationCommands(nested, &transfer, instance);
        if constexpr (kIsRemap<Transfer>)
            if (arguments.metaFlags != 0)
                transfer.PopMetaFlag();
        if constexpr (kIsTypeTree<Transfer>)
            transfer.EndTransfer();
    }
    else
    {
        ArrayOfManagedObjectsTransferer elements{*info.arrayInfo, arguments.transferClass, info.arrayClass, nested,
                                                 arguments.elementMinimumSize};
        if constexpr (kIsTypeTree<Transfer>)
        {
            // One prototype element, of no class and without data.
            transfer.BeginTransfer(arguments.fieldName, arguments.elementClassName, nullptr, arguments.metaFlags);
            int size = 0;
            transfer.BeginArrayTransfer("Array", "Array", size, 0);
            transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
            SerializationCommandProvider prototype = nested;
            ExecuteSerializationCommands(prototype, &transfer, GeneralMonoObject());
            transfer.EndTransfer();
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (kIsReading<Transfer>)
        {
            elements.Resize(ReadElementCount(transfer, arguments.elementMinimumSize, arguments.fieldName));
            elements.TransferElements(&transfer);
        }
        else if constexpr (kIsWriting<Transfer>)
        {
            int32_t count = elements.array.count;
            transfer.Transfer(count, arguments.fieldName);
            elements.TransferElements(&transfer);
        }
        else
        {
            if (arguments.metaFlags != 0)
                transfer.PushMetaFlag(arguments.metaFlags);
            elements.TransferElements(&transfer);
            if (arguments.metaFlags != 0)
                transfer.PopMetaFlag();
        }
    }
}

// An array or list field: the array behind it goes to the element kind's
// array form; a missing array is written (and remapped) as an empty one.
template <class Transfer>
void TransferField_LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    Transfer& transfer = info.GetTransfer<Transfer>();
    LinearCollectionField collection(info.instance, arguments.field);
    ArrayInfo array;
    if (info.instance.data != nullptr)
        array = collection.GetArray();
    if constexpr (kIsWriting<Transfer> || kIsRemap<Transfer>)
    {
        if (array.count == -1)
        {
            ScriptingClassPtr arrayClass = collection.GetArrayClass();
            if (arrayClass != nullptr && arrayClass->newArrayOfLength != nullptr)
                array.array = arrayClass->newArrayOfLength(0);
            array.count = array.array ? 0 : -1;
        }
        // An array the writer cannot fill is written as an empty one.
        if (array.count == -1)
        {
            if constexpr (kIsWriting<Transfer>)
            {
                int32_t none = 0;
                transfer.Transfer(none, arguments.fieldName);
            }
            return;
        }
    }
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    elementInfo.arrayClass = collection.GetArrayClass();
    arguments.elementCommand(arguments, elementInfo);
    bool store = kIsReading<Transfer>;
    if constexpr (kIsRemap<Transfer>)
        store = RemapWritesBack(transfer);
    if (store && array.count != -1 && info.instance.data != nullptr)
        collection.SetArray(array);
}

// ---- Callbacks ------------------------------------------------------------------------

// OnBeforeSerialize before writing (and remapping), OnAfterDeserialize after
// reading (and remapping when the remap writes back); an exception is
// logged and the transfer goes on.
template <class Transfer>
void InvokeMethod([[maybe_unused]] const SerializationCommandArguments& arguments,
                  [[maybe_unused]] RuntimeSerializationCommandInfo& info)
{
    bool run = false;
    if constexpr (kIsWriting<Transfer>)
        run = arguments.beforeSerialize;
    else if constexpr (kIsReading<Transfer>)
        run = arguments.afterDeserialize;
    else if constexpr (kIsRemap<Transfer>)
        run = arguments.beforeSerialize || RemapWritesBack(info.GetTransfer<Transfer>());
    // A struct's callback would run on a copy: only objects get theirs.
    if (!run || !info.instance.isObject || info.instance.data == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(arguments.method);
    invocation.object = ScriptingObjectPtr(static_cast<vx::ScriptObject*>(info.instance.data));
    invocation.Invoke();
}
}  // namespace ScriptFieldCommands
