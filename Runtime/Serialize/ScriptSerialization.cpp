// Script serialization: the conversions of field kinds, arrays of nested
// objects, the queue builder (which fields, which commands), the cache of
// prepared queues, the executor and the entry point.
//
// Sections: conversions; nested arrays; classes the rules compare with;
// the builder; the cache and the executor; the entry point.
#include "Runtime/Serialize/ScriptSerialization.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/ScriptFieldCommands.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptAPI/VexelEngine/AnimationCurve.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Vector.h"

using namespace ScriptFieldCommands;
namespace Kinds = ScriptFieldKinds;

// The script value types are copied to and from their stored forms byte
// for byte.
static_assert(sizeof(VexelEngine::Vector2) == sizeof(Kinds::Vector2));
// These asserts compare sizes only. Swapping two members of equal size on one side would still
// compile, yet the byte copy would then put values into the wrong members.
static_assert(sizeof(VexelEngine::Vector3) == sizeof(Kinds::Vector3));
static_assert(sizeof(VexelEngine::Vector4) == sizeof(Kinds::Vector4));
static_assert(sizeof(VexelEngine::Quaternion) == sizeof(Kinds::Quaternion));
static_assert(sizeof(VexelEngine::Rect) == sizeof(Kinds::Rect));
static_assert(sizeof(VexelEngine::Matrix4x4) == sizeof(Kinds::Matrix4x4));
static_assert(sizeof(VexelEngine::Bounds) == sizeof(Kinds::Bounds));
static_assert(sizeof(VexelEngine::Color) == sizeof(Kinds::Color));
static_assert(sizeof(VexelEngine::Color32) == sizeof(Kinds::Color32));
// A LayerMask has no stored form of its own name: it is stored as a BitField, and FunctionFor
// picks the same pairing.
static_assert(sizeof(VexelEngine::LayerMask) == sizeof(Kinds::BitField));

// Answers no when either class is null, so a rule that compares with a class that was not found
// simply does not apply.
bool ScriptClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && klass->IsSubclassOf(*base);
}

// ---- Conversions --------------------------------------------------------------------------

void SerializationCommandArguments::SetField(ScriptingFieldPtr scriptField)
{
    // The field must not be null. The two names are kept as bare pointers into the field's and the
    // class's own strings, so the script metadata has to outlive every command set up here.
    field = scriptField;
    fieldName = scriptField->name.c_str();
    fieldClass = &scriptField->type.Class();
    typeName = fieldClass->name.c_str();
    fieldType = scriptField->type.kind;
}

// Splits off the next count commands as a range of their own and moves this provider past them, so
// that the outer loop does not run them a second time. With 10 commands left and a count of 3, the
// nested range gets the next 3 and this provider goes on at the fourth.
SerializationCommandProvider SerializationCommandProvider::TakeNested(int count)
{
    SerializationCommandProvider nested;
    nested.begin = current;
    nested.current = current;
    // A count larger than what is left is cut down to the end of the range, so a nested provider
    // cannot run past its parent's commands.
    nested.end = count > 0 && count < Remaining() ? current + count : end;
    // Zero or a negative count took the end in the line above. It is turned into an empty range
    // here, and this provider then stays where it was.
    if (count <= 0)
        nested.end = current;
    current = nested.end;
    return nested;
}

namespace ScriptFieldKinds
{
// The result is cleared first and the cast gives null for an empty field, so a null string is
// written as an empty one.
void StringKind::ToNative(const void* script, const vx::TypeInfo& type, Native& native)
{
    native.clear();
    if (auto* text = dynamic_cast<vx::StringObject*>(ObjectHeldIn(script, type)))
        // A zero character ends the stored text.
        native.assign(vx::String(vx::Ref<vx::StringObject>(text)).ToUTF8().c_str());
}

void StringKind::FromNative(const Native& native, void* script, const vx::TypeInfo& type)
{
    // Going through c_str means that this direction, too, stops at the first zero character.
    const vx::String text(native.c_str());
    StoreObjectIn(script, type, text.Object().Get());
}

// An empty field, or an object without reference data, is stored as instance id 0.
// TransferPPtrToMonoObject turns that id back into null.
void ReferenceKind::ToNative(const void* script, const vx::TypeInfo& type, Native& native)
{
    const vx::ReferenceData* link = vx::ReferenceDataOf(ObjectHeldIn(script, type));
    native.SetInstanceID(link != nullptr ? link->instanceID : 0);
}

void ReferenceKind::FromNative(const Native& native, void* script, const vx::TypeInfo& type,
                               TransferInstructionFlags flags, const char* fieldName)
{
    ScriptingObjectPtr wrapper = TransferPPtrToMonoObject(native.GetInstanceID(), flags);
    const vx::ScriptClass& expected = type.Class();
    // A stored id can lead to an object of another class, for instance when the field's declared
    // type was changed after the data was written. Such an object must not land in the field,
    // because script code uses it as the declared class. A null wrapper skips the test and is
    // stored as null without a message.
    if (wrapper && !wrapper->GetScriptClass().IsSubclassOf(expected))
    {
        ErrorString(Format("The script field '%s' refers to an object of class %s where a %s is stored; it reads as "
                           "null.",
                           fieldName, wrapper->GetScriptClass().name.c_str(), expected.name.c_str()));
        wrapper = nullptr;
    }
    StoreObjectIn(script, type, wrapper.Get());
}

// A null field, or one whose native part is missing, is written as the default gradient. The
// stored data therefore has the same shape whether or not the field is set.
void GradientKind::ToNative(const void* script, const vx::TypeInfo& type, ScriptingClassPtr, Native& native)
{
    auto* gradient = dynamic_cast<VexelEngine::Gradient*>(ObjectHeldIn(script, type));
    native.value = gradient != nullptr && gradient->m_Ptr != nullptr ? *gradient->m_Ptr : GradientNEW();
}

// Copies into the gradient the field already holds, so other script references to that object see
// the new value too. A new object is made only when the field is empty.
void GradientKind::FromNative(const Native& native, void* script, const vx::TypeInfo& type, ScriptingClassPtr klass)
{
    if (script == nullptr)
        return;
    auto* gradient = dynamic_cast<VexelEngine::Gradient*>(ObjectHeldIn(script, type));
    if (gradient == nullptr)
    {
        // The constructor has to run, because the value is copied into what m_Ptr points to and
        // not into the script object itself. If the class cannot be made, the field gets null and
        // the value is dropped by the check below.
        ScriptingObjectPtr made = NewConstructedObject(klass);
        StoreObjectIn(script, type, made.Get());
        gradient = dynamic_cast<VexelEngine::Gradient*>(made.Get());
    }
    if (gradient != nullptr && gradient->m_Ptr != nullptr)
        *gradient->m_Ptr = native.value;
}

// Runs the style's own script method after its data has been read. A null style, a null class or a
// class without that method makes this a no-op.
void GUIStyleAfterDeserialize(vx::ScriptObject* style, ScriptingClassPtr styleClass)
{
    if (style == nullptr || styleClass == nullptr)
        return;
    const ScriptingMethodPtr method = Scripting::GetMethodWithSearchOptions(
        styleClass, "InternalOnAfterDeserialize", ScriptingMethodFiltering::InstanceMethods);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = ScriptingObjectPtr(style);
    invocation.Invoke();
}

// Same rule as for gradients: an empty field is written as a default curve, not left out of the
// data.
void AnimationCurveKind::ToNative(const void* script, const vx::TypeInfo& type, ScriptingClassPtr, Native& native)
{
    auto* curve = dynamic_cast<VexelEngine::AnimationCurve*>(ObjectHeldIn(script, type));
    native = curve != nullptr && curve->m_Ptr != nullptr ? *curve->m_Ptr : Native();
}

void AnimationCurveKind::FromNative(const Native& native, void* script, const vx::TypeInfo& type,
                                    ScriptingClassPtr klass)
{
    if (script == nullptr)
        return;
    // As with gradients, an existing curve object is kept and only its native part is overwritten.
    auto* curve = dynamic_cast<VexelEngine::AnimationCurve*>(ObjectHeldIn(script, type));
    if (curve == nullptr)
    {
        ScriptingObjectPtr made = NewConstructedObject(klass);
        StoreObjectIn(script, type, made.Get());
        curve = dynamic_cast<VexelEngine::AnimationCurve*>(made.Get());
    }
    if (curve != nullptr && curve->m_Ptr != nullptr)
        *curve->m_Ptr = native;
}
}  // namespace ScriptFieldKinds

namespace ScriptFieldCommands
{
bool RemapWritesBack(const RemapPPtrTransfer& transfer) { return transfer.IsWritingBack(); }

// Describes a stored reference as one named node with two int children. Only names, types and
// order matter here: the local reference merely supplies an address and the zeros are
// placeholders. The two ints are also why FunctionFor gives a single reference a minimum of 8
// bytes.
void DescribeReference(ProxyTransfer& transfer, const char* name, ScriptingClassPtr klass, TransferMetaFlags flags)
{
    PPtr<Object> local;
    transfer.BeginTransfer(name, CalculateMonoPPtrTypeString(klass).c_str(), reinterpret_cast<char*>(&local), flags);
    int fileID = 0;
    int pathID = 0;
    transfer.Transfer(fileID, "m_FileID", 1);
    transfer.Transfer(pathID, "m_PathID", 1);
    transfer.EndTransfer();
}

// ---- Nested arrays ----------------------------------------------------------------------

namespace
{
// Elements that take no stream bytes cannot be bounded by the bytes left:
// a stored count of them is trusted up to this.
constexpr int32_t kMaxEmptyElements = 1 << 16;
}

// Gives access to one element, which the nested commands then fill or read. The array must exist
// and the index must be within it; TransferElements checks both. The result of a value type points
// straight into the array's storage, so it is good only while that array lives.
GeneralMonoObject ArrayOfManagedObjectsTransferer::Element(int index) const
{
    GeneralMonoObject element;
    element.scriptClass = elementClass;
    // Both factors are widened before the multiplication, so on a 64-bit platform a large array
    // does not overflow an int. Index 3 with elements of 24 bytes gives byte offset 72.
    void* slot = static_cast<char*>(array.array->Data()) + ptrdiff_t(index) * ptrdiff_t(array.array->ElementSize());
    if (elementClass->IsValueType())
    {
        // A struct element has no object of its own: its fields start right at the slot, and
        // isObject tells the field accessors so.
        element.isObject = false;
        element.data = slot;
        return element;
    }
    const vx::TypeInfo& type = array.array->ElementType();
    element.data = ObjectHeldIn(slot, type);
    if (element.data == nullptr)
    {
        // An empty slot gets a new object, whatever the direction of the transfer, because the
        // commands need an instance to work on. Writing an array with null elements therefore also
        // fills those slots. The handle owns the object while the element is in use; for a class
        // that cannot be made, the data stays null.
        element.ownedObject = NewConstructedObject(elementClass);
        StoreObjectIn(slot, type, element.ownedObject.Get());
        element.data = element.ownedObject.Get();
    }
    return element;
}

// Prepares the array for the given number of elements. The count must not be negative, since the
// cast to size_t would turn -1 into a huge length; ReadElementCount never returns a negative one.
void ArrayOfManagedObjectsTransferer::Resize(int32_t count)
{
    // An array of the right length is kept, so its element objects are filled in place and keep
    // their identity. The second test matters for a missing array: it has to be made even when its
    // recorded count happens to match.
    if (count == array.count && array.array)
        return;
    if (arrayClass == nullptr || arrayClass->newArrayOfLength == nullptr)
    {
        // Without a way to make the array, the old one is let go as well, and TransferElements
        // then finds nothing to do.
        array = ArrayInfo();
        return;
    }
    // Nothing is copied over from the old array. Empty class slots are filled one by one when
    // Element reaches them.
    array.array = arrayClass->newArrayOfLength(size_t(count));
    array.count = count;
}

void ArrayOfManagedObjectsTransferer::TransferElements(void* transfer)
{
    if (!array.array)
        return;
    // The array behind a list can be longer than the list. A list of 3 items in an array with 4
    // slots transfers 3 elements, and the spare slot is left alone.
    const int count = std::min(array.count, array.array->Length());
    for (int i = 0; i < count; ++i)
    {
        // Each element runs the same commands from their start.
        SerializationCommandProvider cursor = elementCommands;
        // The handle returned by Element lives until this call has finished, so an object it owns
        // cannot go away while its fields are being transferred.
        ExecuteSerializationCommands(cursor, transfer, Element(i));
    }
}

// Reads a count and checks it against the bytes left before anybody allocates for it, so damaged
// data cannot ask for a giant array. With a minimum of 12 bytes per element and 100 bytes left, 8
// elements (96 bytes) pass and 9 (108 bytes) are refused.
int32_t ReadElementCount(StreamedBinaryRead<false>& transfer, int32_t minimumSize, const char* fieldName)
{
    int32_t count = 0;
    transfer.Transfer(count, fieldName);
    const uint64_t left = transfer.GetCachedReader().GetBytesLeft();
    // The sign is tested first, because a negative count would become a huge value in the cast.
    // The product of two non-negative 32-bit numbers fits into 64 bits, so the comparison cannot
    // wrap around.
    const bool fits = count >= 0 && (minimumSize > 0 ? uint64_t(count) * uint64_t(minimumSize) <= left
                                                     : count <= kMaxEmptyElements);
    if (fits)
        return count;
    ErrorString(Format("The script field '%s' stores %d elements, more than its data can hold; it reads as empty.",
                       fieldName, count));
    return 0;
}
}  // namespace ScriptFieldCommands

// ---- Classes the rules compare with ------------------------------------------------------

namespace
{
// The top class is built at depth 0. Class and collection fields are accepted at depths 0 to 7 and
// dropped from depth 8 on, which is what ends a cycle such as A holding B and B holding A.
constexpr int kDepthLimit = 8;
constexpr TransferMetaFlags kScriptFieldFlags = 0x800;
constexpr TransferMetaFlags kBooleanFlags = 0x100;

// The classes that ShouldTransferField and FunctionFor compare by identity. An entry may be null;
// the rules that use it then do not match.
struct SerializationClasses
{
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr engineObject = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr callbackReceiver = nullptr;
    ScriptingClassPtr vector2 = nullptr, vector3 = nullptr, vector4 = nullptr, rect = nullptr, quaternion = nullptr,
                      matrix4x4 = nullptr, bounds = nullptr, color = nullptr, color32 = nullptr, layerMask = nullptr,
                      gradient = nullptr, animationCurve = nullptr, guiStyle = nullptr, rectOffset = nullptr;
};

// The script manager's common classes; without a manager (a tool that
// writes data) the same classes by their names.
SerializationClasses GetSerializationClasses()
{
    SerializationClasses classes;
    // Both ways of filling the record must cover the same members. A class set in only one of them
    // would be treated as an ordinary class in the other, which changes the commands and with them
    // the stored layout.
    if (const ScriptingManager* manager = GetMonoManagerPtr())
    {
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        classes.monoBehaviour = common.monoBehaviour;
        classes.scriptableObject = common.scriptableObject;
        classes.systemObject = common.systemObject;
        classes.multicastDelegate = common.multicastDelegate;
        classes.engineObject = common.engineObject;
        classes.serializeField = common.serializeField;
        classes.serializePrivateVariables = common.serializePrivateVariables;
        classes.callbackReceiver = common.iSerializationCallbackReceiver;
        classes.vector2 = common.vector2;
        classes.vector3 = common.vector3;
        classes.vector4 = common.vector4;
        classes.rect = common.rect;
        classes.quaternion = common.quaternion;
        classes.matrix4x4 = common.matrix4x4;
        classes.bounds = common.bounds;
        classes.color = common.color;
        classes.color32 = common.color32;
        classes.layerMask = common.layerMask;
        classes.gradient = common.gradient;
        classes.animationCurve = common.animationCurve;
        classes.guiStyle = common.guiStyle;
        classes.rectOffset = common.rectOffset;
        return classes;
    }
    auto find = [](const char* nameSpace, const char* name) { return vx::ClassRegistry::FindClassByFullName(nameSpace, name); };
    classes.monoBehaviour = find("VexelEngine", "MonoBehaviour");
    classes.scriptableObject = find("VexelEngine", "ScriptableObject");
    classes.systemObject = find("System", "Object");
    classes.multicastDelegate = find("System", "MulticastDelegate");
    classes.engineObject = find("VexelEngine", "Object");
    classes.serializeField = find("VexelEngine", "SerializeField");
    classes.serializePrivateVariables = find("VexelEngine", "SerializePrivateVariables");
    classes.callbackReceiver = find("VexelEngine", "ISerializationCallbackReceiver");
    classes.vector2 = find("VexelEngine", "Vector2");
    classes.vector3 = find("VexelEngine", "Vector3");
    classes.vector4 = find("VexelEngine", "Vector4");
    classes.rect = find("VexelEngine", "Rect");
    classes.quaternion = find("VexelEngine", "Quaternion");
    classes.matrix4x4 = find("VexelEngine", "Matrix4x4");
    classes.bounds = find("VexelEngine", "Bounds");
    classes.color = find("VexelEngine", "Color");
    classes.color32 = find("VexelEngine", "Color32");
    classes.layerMask = find("VexelEngine", "LayerMask");
    classes.gradient = find("VexelEngine", "Gradient");
    classes.animationCurve = find("VexelEngine", "AnimationCurve");
    classes.guiStyle = find("VexelEngine", "GUIStyle");
    classes.rectOffset = find("VexelEngine", "RectOffset");
    return classes;
}

// Arrays are recognized by their kind, lists by their class. Everything this accepts goes to
// EmitCollection, and its class-typed look is otherwise ignored.
bool IsLinearCollection(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->type.kind == vx::kTypeArray || Scripting::IsSystemCollectionsGenericList(klass));
}

// Numbers that are stored only as list elements, never as fields or arrays.
bool IsUnstoredNumber(int kind)
{
    // ShouldTransferField asks this about a field and about an array's element, but not about a
    // list's element. That is why FunctionFor still has cases for these four kinds.
    return kind == vx::kTypeInt16 || kind == vx::kTypeUInt16 || kind == vx::kTypeUInt32 || kind == vx::kTypeInt64;
}

// Decides whether a class that is not a known value is transferred field by field. The class must
// be marked serializable, and both nested fields and collection elements have to pass this test.
bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass)
{
    if (klass == nullptr || (klass->flags & vx::kClassSerializable) == 0)
        return false;
    // Reading creates an object of the declared class for an empty field, which an abstract class
    // or an interface does not allow.
    if ((klass->flags & (vx::kClassAbstract | vx::kClassInterface)) != 0)
        return false;
    // Core library types are left out even when they carry the serializable mark, so their private
    // layout never becomes part of stored data.
    if (klass->image == nullptr || klass->image == vx::ClassRegistry::GetCoreLibrary())
        return false;
    const MonoManager* manager = GetMonoManagerPtr();
    // The class must come from an assembly that the manager knows. Without a manager the answer is
    // no for every class.
    return manager != nullptr && manager->GetAssemblyIndexFromImage(klass->image) != -1;
}

// The class's own method (or its bases') that implements the interface
// method of that name.
const vx::MethodInfo* ImplementationOf(ScriptingClassPtr klass, const char* name)
{
    // The walk goes from the class towards its bases and stops at the first match, so a derived
    // class's version wins over the one it replaces.
    for (ScriptingClassPtr owner = klass; owner != nullptr; owner = owner->parent)
        for (const vx::MethodInfo& method : owner->methods)
            if (method.name == name && !method.isStatic && method.invoke != nullptr && method.ParameterCount() == 0)
                return &method;
    return nullptr;
}

// ---- The builder ------------------------------------------------------------------------

template <class Transfer>
class QueueBuilder
{
public:
    // The classes are kept by reference: the record must outlive this builder and every nested
    // builder made from it.
    QueueBuilder(const SerializationClasses& classes, TransferRequestSignature signature)
        : m_Classes(classes), m_Signature(signature)
    {
    }

    // The queue is flat. The command of a nested object or collection is followed directly by the
    // commands of its class, and its nestedCommandCount says how many there are, deeper levels
    // included. Inserting or removing a command later would make those counts wrong.
    SerializationCommandQueue commands;
    // Set once the depth limit has been logged. It is handed into nested object builds and taken
    // back from them, so one cycle does not fill the log.
    bool depthReported = false;

    // Appends the commands of the class (its bases' fields first).
    void BuildFor(ScriptingClassPtr klass, int depth, bool isBaseClass)
    {
        // This callback comes before all fields, so the script can still prepare the values that
        // are about to be stored. Base classes emit none of their own: ImplementationOf already
        // searches them, and a second command would call the method twice.
        if (!isBaseClass)
            EmitCallback(klass, "OnBeforeSerialize", false, true);
        // The recursion ends at the engine's script base classes and at the root object, so their
        // own fields are not taken for script data.
        ScriptingClassPtr parent = klass->parent;
        if (parent != nullptr && parent != m_Classes.monoBehaviour && parent != m_Classes.scriptableObject &&
            parent != m_Classes.systemObject)
            BuildFor(parent, depth, true);
        // The declaration order of the fields is the order in the stream. Reading, writing and
        // describing have to agree on it, which they do by all being built through this loop.
        for (const vx::FieldInfo& field : klass->fields)
            if (ShouldTransferField(klass, depth, field))
                EmitField(field, depth);
        // Comes last, when all fields of this object are set. For a nested object that is right
        // after its own fields, while later fields of the outer object may still be unread.
        if (!isBaseClass)
            EmitCallback(klass, "OnAfterDeserialize", true, false);
    }

private:
    bool ShouldTransferField(ScriptingClassPtr klass, int depth, const vx::FieldInfo& field)
    {
        // Static, read-only and explicitly excluded fields are ruled out first, so no attribute
        // can bring them back.
        if ((field.flags & (vx::kFieldStatic | vx::kFieldInitOnly | vx::kFieldNotSerialized)) != 0)
            return false;
        const int kind = field.type.kind;
        if (IsUnstoredNumber(kind))
            return false;
        // An array is judged by its element: a long[] is dropped like a long field.
        if (kind == vx::kTypeArray && IsUnstoredNumber(field.type.ClassOrElementClass().type.kind))
            return false;
        ScriptingClassPtr fieldClass = &field.type.Class();
        if (kind == vx::kTypeClass)
        {
            if (ScriptClassDerivesFrom(fieldClass, m_Classes.multicastDelegate))
                return false;
            // A field of the very class that declares it would nest without end, as in a Node with
            // a Node field. Engine objects are exempt, because only a reference to them is stored.
            // Longer cycles pass this test and are ended by the depth limit.
            if (fieldClass == field.owner && !ScriptClassDerivesFrom(fieldClass, m_Classes.engineObject))
                return false;
        }
        // Only class fields and collections are cut off here. A struct cannot contain itself
        // directly, so every cycle passes through one of these two. At the limit, references to
        // engine objects are dropped too, since they are class fields as well.
        if (depth >= kDepthLimit && (kind == vx::kTypeClass || IsLinearCollection(fieldClass)))
        {
            ReportDepth(klass);
            return false;
        }
        if (field.name.find('.') != std::string::npos)
            return false;
        // A public field needs nothing more. Any other field needs an attribute, either on its
        // class or on itself.
        if (Scripting::IsFieldFlagsPublic(field.flags))
            return true;
        // BuildFor passes the base class itself when it handles a base, so this asks the class
        // whose fields are being listed and not the class the build began with.
        if (m_Classes.serializePrivateVariables != nullptr && klass->HasAttribute(*m_Classes.serializePrivateVariables))
            return true;
        return m_Classes.serializeField != nullptr && field.HasAttribute(*m_Classes.serializeField);
    }

    void ReportDepth(ScriptingClassPtr klass)
    {
        if (depthReported)
            return;
        depthReported = true;
        const std::string name = klass->nameSpace.empty() ? klass->name : klass->nameSpace + "::" + klass->name;
        int context = 0;
        // The script is looked up on the main thread only; on other threads the message is logged
        // without a context object.
        if (Thread::CurrentThreadIsMainThread())
            if (MonoScript* script = MonoScriptManager::FindRuntimeScript(klass))
                context = script->GetInstanceID();
        DebugStringToFile(Format("Serialization depth limit exceeded at '%s'. There may be an object composition "
                                 "cycle in one or more of your serialized classes.",
                                 name.c_str())
                              .c_str(),
                          0, "", 0, kLogModeError, context);
    }

    // The command function of a value kind, with the fewest bytes it
    // stores; none for kinds that are not values.
    template <bool kArray>
    SerializationCommandFunction FunctionFor(ScriptingClassPtr klass, int kind, const vx::FieldInfo& field,
                                             SerializationCommandArguments& arguments, bool& mayHoldReferences)
    {
        // Reset first, so the caller gets a defined answer on every path; only the kinds that can
        // hold engine references set it. Queues for references alone use it to drop all other
        // value commands.
        mayHoldReferences = false;
        switch (kind)
        {
            case vx::kTypeBoolean:
                arguments.metaFlags |= kBooleanFlags;
                return Value<Kinds::BoolKind, kArray>(arguments);
            case vx::kTypeByte:
                return Value<Kinds::CopiedKind<uint8_t, uint8_t>, kArray>(arguments);
            case vx::kTypeInt16:
                return Value<Kinds::CopiedKind<int16_t, int16_t>, kArray>(arguments);
            case vx::kTypeUInt16:
                return Value<Kinds::CopiedKind<uint16_t, uint16_t>, kArray>(arguments);
            case vx::kTypeInt32:
                return Value<Kinds::CopiedKind<int32_t, int32_t>, kArray>(arguments);
            case vx::kTypeUInt32:
                return Value<Kinds::CopiedKind<uint32_t, uint32_t>, kArray>(arguments);
            case vx::kTypeInt64:
                return Value<Kinds::CopiedKind<int64_t, int64_t>, kArray>(arguments);
            case vx::kTypeSingle:
                return Value<Kinds::CopiedKind<float, float>, kArray>(arguments);
            case vx::kTypeDouble:
                return Value<Kinds::CopiedKind<double, double>, kArray>(arguments);
            case vx::kTypeString:
                // Even an empty string stores its 4-byte length.
                arguments.minimumSize = 4;
                return &Transfer_String<Transfer, kArray>;
            default:
                break;
        }
        // The engine's value types and native-backed classes, by identity.
        if (klass == nullptr)
            return nullptr;
        // The class is known to be non-null from here on, so an entry of m_Classes that was not
        // found cannot match by accident.
        if (klass == m_Classes.vector3)
            return Value<Kinds::CopiedKind<Kinds::Vector3, Kinds::Vector3>, kArray>(arguments);
        if (klass == m_Classes.vector2)
            return Value<Kinds::CopiedKind<Kinds::Vector2, Kinds::Vector2>, kArray>(arguments);
        if (klass == m_Classes.vector4)
            return Value<Kinds::CopiedKind<Kinds::Vector4, Kinds::Vector4>, kArray>(arguments);
        if (klass == m_Classes.rect)
            return Value<Kinds::CopiedKind<Kinds::Rect, Kinds::Rect>, kArray>(arguments);
        if (klass == m_Classes.quaternion)
            return Value<Kinds::CopiedKind<Kinds::Quaternion, Kinds::Quaternion>, kArray>(arguments);
        if (klass == m_Classes.matrix4x4)
            return Value<Kinds::CopiedKind<Kinds::Matrix4x4, Kinds::Matrix4x4>, kArray>(arguments);
        if (klass == m_Classes.bounds)
            return Value<Kinds::CopiedKind<Kinds::Bounds, Kinds::Bounds>, kArray>(arguments);
        if (klass == m_Classes.color)
            return Value<Kinds::CopiedKind<Kinds::Color, Kinds::Color>, kArray>(arguments);
        if (klass == m_Classes.color32)
            return Value<Kinds::CopiedKind<Kinds::Color32, Kinds::Color32>, kArray>(arguments);
        if (klass == m_Classes.layerMask)
            return Value<Kinds::CopiedKind<Kinds::BitField, Kinds::BitField>, kArray>(arguments);
        if ((klass->flags & vx::kClassEnum) != 0)
        {
            // The first field of an enum gives its underlying type. An enum based on byte is
            // stored in 1 byte and one based on int in 4; any other base, or an enum without
            // fields, logs an error and gets no function.
            const int underlying = klass->fields.empty() ? 0 : klass->fields.front().type.kind;
            if (underlying == vx::kTypeInt32)
                return Value<Kinds::CopiedKind<int32_t, int32_t>, kArray>(arguments);
            if (underlying == vx::kTypeByte)
                return Value<Kinds::CopiedKind<uint8_t, uint8_t>, kArray>(arguments);
            ErrorString(Scripting::ErrorMessageForUnsupportedEnumField(&field));
            return nullptr;
        }
        if (klass == m_Classes.gradient)
        {
            // In the collection form the minimum covers only the 4-byte element count, because the
            // collection may be empty. The same holds for the classes below.
            arguments.minimumSize = kArray ? 4 : 66;
            return &Transfer_SimpleNativeClass<Kinds::GradientKind, Transfer, kArray>;
        }
        // The smallest stored curve: its key count and its two wrap modes.
        if (klass == m_Classes.animationCurve)
        {
            arguments.minimumSize = kArray ? 4 : 12;
            return &Transfer_SimpleNativeClass<Kinds::AnimationCurveKind, Transfer, kArray>;
        }
        // The smallest stored style: its name's length, eight state colours
        // and four offsets of four ints (the references come on top).
        // A style refers to its backgrounds and its font.
        if (klass == m_Classes.guiStyle)
        {
            mayHoldReferences = true;
            arguments.minimumSize = kArray ? 4 : 4 + 8 * 16 + 4 * 16;
            return &Transfer_SimpleNativeClass<Kinds::GUIStyleKind, Transfer, kArray>;
        }
        if (klass == m_Classes.rectOffset)
        {
            arguments.minimumSize = kArray ? 4 : 16;
            return &Transfer_SimpleNativeClass<Kinds::RectOffsetKind, Transfer, kArray>;
        }
        // Tested after the exact classes above, so those keep their own form. Only the reference
        // is stored for an engine object, never its fields.
        if (kind == vx::kTypeClass && ScriptClassDerivesFrom(klass, m_Classes.engineObject))
        {
            mayHoldReferences = true;
            arguments.minimumSize = kArray ? 4 : 8;
            return &Transfer_VexelEngineObject<Transfer, kArray>;
        }
        // Null means that the type is not a single value. The callers then try it as a nested
        // object.
        return nullptr;
    }

    template <class Kind, bool kArray>
    SerializationCommandFunction Value(SerializationCommandArguments& arguments)
    {
        // A single value takes at least the size of its stored form, for example 4 bytes for an
        // int and 8 for a double. A collection takes at least its 4-byte count.
        arguments.minimumSize = kArray ? 4 : int32_t(sizeof(typename Kind::Native));
        return &Transfer_Builtin<Kind, Transfer, kArray>;
    }

    void EmitField(const vx::FieldInfo& field, int depth)
    {
        ScriptingClassPtr fieldClass = &field.type.Class();
        // Has to come first: a list is itself a class and would otherwise be looked at as a nested
        // object.
        if (IsLinearCollection(fieldClass))
        {
            EmitCollection(field, depth);
            return;
        }
        SerializationCommand command;
        command.arguments.SetField(&field);
        command.arguments.metaFlags = kScriptFieldFlags;
        command.arguments.transferClass = fieldClass;
        command.arguments.transferType = field.type.kind;
        bool mayHoldReferences = false;
        command.function = FunctionFor<false>(fieldClass, field.type.kind, field, command.arguments, mayHoldReferences);
        if (command.function != nullptr)
        {
            // The return below is taken even when the command is dropped. A value that cannot hold
            // references must not be tried again as a nested object.
            if (m_Signature.referencesOnly == 0 || mayHoldReferences)
                commands.push_back(command);
            return;
        }
        // Any other kind without a function is left out silently.
        if (field.type.kind == vx::kTypeValueType || field.type.kind == vx::kTypeClass)
            EmitNestedObject(field, depth, command);
    }

    // A class's commands into a builder of their own.
    QueueBuilder Nested(ScriptingClassPtr klass, int depth, bool reportedSoFar)
    {
        // The nested builder uses the same signature, so its commands work on the same transfer
        // type as the outer ones. It starts as a full class and not as a base, so it emits its own
        // callbacks.
        QueueBuilder nested(m_Classes, m_Signature);
        nested.depthReported = reportedSoFar;
        nested.BuildFor(klass, depth, false);
        return nested;
    }

    static int32_t MinimumSizeOf(const SerializationCommandQueue& queue)
    {
        // Each command's minimum covers the commands nested in it: only the
        // top level counts.
        int64_t total = 0;
        // The step skips the nested commands. Given an int (4), an object of minimum 12 with 3
        // nested commands, and a string (4), the loop visits entries 0, 1 and 5 and returns 20.
        for (size_t i = 0; i < queue.size(); i += 1 + size_t(queue[i].arguments.nestedCommandCount))
            total += queue[i].arguments.minimumSize;
        // Summed in 64 bits and clamped, so a very large class cannot turn the minimum negative
        // and upset the check in ReadElementCount.
        return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    }

    void EmitNestedObject(const vx::FieldInfo& field, int depth, SerializationCommand command)
    {
        ScriptingClassPtr fieldClass = &field.type.Class();
        if (!CanTransferTypeAsNestedObject(fieldClass))
            return;
        // The nested commands are built first, because the outer command needs their number and
        // their minimum size before it is added.
        QueueBuilder nested = Nested(fieldClass, depth + 1, depthReported);
        depthReported = depthReported || nested.depthReported;
        // In a queue for references alone, an object without commands has nothing to offer and is
        // dropped. One with callbacks still has commands, so it stays. In the other queues the
        // object is kept even when it is empty.
        if (m_Signature.referencesOnly != 0 && nested.commands.empty())
            return;
        command.function = &Transfer_ManagedObject<Transfer, false>;
        command.arguments.nestedCommandCount = int32_t(nested.commands.size());
        command.arguments.minimumSize = MinimumSizeOf(nested.commands);
        // The outer command must directly precede its nested ones, since TakeNested cuts them off
        // from the position right after it.
        commands.push_back(command);
        commands.insert(commands.end(), nested.commands.begin(), nested.commands.end());
    }

    void EmitCollection(const vx::FieldInfo& field, int depth)
    {
        ScriptingClassPtr elementClass = CollectionElementClass(&field);
        if (elementClass == nullptr)
            return;
        const int elementKind = elementClass->type.kind;
        SerializationCommand command;
        command.function = &TransferField_LinearCollection<Transfer>;
        command.arguments.SetField(&field);
        command.arguments.metaFlags = kScriptFieldFlags;
        command.arguments.transferClass = elementClass;
        command.arguments.transferType = elementKind;
        bool mayHoldReferences = false;
        // Asks for the collection form of the element's kind. The flags it sets, such as the one
        // for booleans, go into this command's arguments.
        command.arguments.elementCommand =
            FunctionFor<true>(elementClass, elementKind, field, command.arguments, mayHoldReferences);
        // Only the count is certain to be present, however large the elements are. Their own
        // minimum goes into elementMinimumSize below.
        command.arguments.minimumSize = 4;
        if (command.arguments.elementCommand != nullptr)
        {
            if (m_Signature.referencesOnly == 0 || mayHoldReferences)
                commands.push_back(command);
            return;
        }
        // Only structs and classes can be taken apart into fields; collections of anything else,
        // such as arrays of arrays, are not stored.
        if (elementKind != vx::kTypeValueType && elementKind != vx::kTypeClass)
            return;
        if (!CanTransferTypeAsNestedObject(elementClass))
            return;
        // Every element class's build starts with a clear depth flag.
        QueueBuilder nested = Nested(elementClass, depth + 1, false);
        if (m_Signature.referencesOnly != 0 && nested.commands.empty())
            return;
        command.arguments.elementCommand = &Transfer_ManagedObject<Transfer, true>;
        command.arguments.elementClassName = elementClass->name.c_str();
        // The nested commands appear once in the queue, whatever the number of elements;
        // TransferElements restarts them for each element.
        command.arguments.nestedCommandCount = int32_t(nested.commands.size());
        // A class without stored fields gives 0 here, which is the case where ReadElementCount
        // falls back to its fixed limit.
        command.arguments.elementMinimumSize = MinimumSizeOf(nested.commands);
        commands.push_back(command);
        commands.insert(commands.end(), nested.commands.begin(), nested.commands.end());
    }

    void EmitCallback(ScriptingClassPtr klass, const char* name, bool afterDeserialize, bool beforeSerialize)
    {
        // Nothing is added for a class that does not implement the callback interface, even when
        // it has a method of that name.
        if (m_Classes.callbackReceiver == nullptr || !klass->IsSubclassOf(*m_Classes.callbackReceiver))
            return;
        const vx::MethodInfo* method = ImplementationOf(klass, name);
        if (method == nullptr)
            return;
        SerializationCommand command;
        // Added for every transfer type. The two marks below tell the command which side of the
        // transfer the method belongs to.
        command.function = &InvokeMethod<Transfer>;
        command.arguments.method = method;
        command.arguments.afterDeserialize = afterDeserialize;
        command.arguments.beforeSerialize = beforeSerialize;
        commands.push_back(command);
    }

    const SerializationClasses& m_Classes;
    TransferRequestSignature m_Signature;
};

template <class Transfer>
SerializationCommandQueue Build(ScriptingClassPtr klass, const SerializationClasses& classes, bool& depthReported)
{
    // The signature comes from the transfer type itself, so the rules applied and the command
    // functions chosen cannot drift apart.
    QueueBuilder<Transfer> builder(classes, ScriptTransferVisitor<Transfer>::kSignature);
    builder.depthReported = depthReported;
    // A null class gives an empty queue, and running that does nothing.
    if (klass != nullptr)
        builder.BuildFor(klass, 0, false);
    depthReported = depthReported || builder.depthReported;
    // The move is written out because a member of a local object is not moved by itself on return;
    // without it the whole queue would be copied.
    return std::move(builder.commands);
}
}  // namespace

// ---- The cache and the executor -----------------------------------------------------------

SerializationCommandQueue BuildSerializationCommandQueue(ScriptingClassPtr klass, TransferRequestSignature signature,
                                                         bool& depthReported)
{
    const SerializationClasses classes = GetSerializationClasses();
    // Turns a signature known only at run time back into the transfer type the functions are
    // compiled for.
    if (signature == ScriptTransferVisitor<StreamedBinaryRead<false>>::kSignature)
        return Build<StreamedBinaryRead<false>>(klass, classes, depthReported);
    if (signature == ScriptTransferVisitor<StreamedBinaryWrite<false>>::kSignature)
        return Build<StreamedBinaryWrite<false>>(klass, classes, depthReported);
    if (signature == ScriptTransferVisitor<ProxyTransfer>::kSignature)
        return Build<ProxyTransfer>(klass, classes, depthReported);
    if (signature == ScriptTransferVisitor<RemapPPtrTransfer>::kSignature)
        return Build<RemapPPtrTransfer>(klass, classes, depthReported);
    // An unknown signature gives an empty queue, so nothing is transferred.
    return SerializationCommandQueue();
}

const SerializationCommandQueue* CachedSerializationData::Get(TransferRequestSignature signature) const
{
    // The pointer refers into the entries. It stays good because the entries are all added before
    // the record is published and are not changed afterwards.
    for (const Entry& entry : entries)
        if (entry.signature == signature)
            return &entry.commands;
    return nullptr;
}

void DeleteCachedSerializationData(CachedSerializationData* data) { delete data; }

const SerializationCommandQueue* FindCommandsInCache(MonoScriptCache* cache, TransferRequestSignature signature,
                                                     bool& depthReported)
{
    // Without a cache there is nowhere to keep the queues; null tells the caller to build one for
    // itself.
    if (cache == nullptr)
        return nullptr;
    // The acquire pairs with the publishing exchange below: a thread that sees the pointer also
    // sees the finished queues behind it.
    CachedSerializationData* published = cache->serializationData.load(std::memory_order_acquire);
    if (published == nullptr)
    {
        // Built privately; the first thread to publish wins and the others
        // read its record.
        auto* record = new CachedSerializationData();
        const SerializationClasses classes = GetSerializationClasses();
        // One flag runs through the four builds, so a depth error met in the first is not logged
        // again by each of the others.
        bool reported = depthReported;
        record->entries.push_back({ScriptTransferVisitor<StreamedBinaryRead<false>>::kSignature,
                                   Build<StreamedBinaryRead<false>>(cache->klass, classes, reported)});
        record->entries.push_back({ScriptTransferVisitor<StreamedBinaryWrite<false>>::kSignature,
                                   Build<StreamedBinaryWrite<false>>(cache->klass, classes, reported)});
        record->entries.push_back(
            {ScriptTransferVisitor<ProxyTransfer>::kSignature, Build<ProxyTransfer>(cache->klass, classes, reported)});
        record->entries.push_back({ScriptTransferVisitor<RemapPPtrTransfer>::kSignature,
                                   Build<RemapPPtrTransfer>(cache->klass, classes, reported)});
        depthReported = reported;
        CachedSerializationData* expected = nullptr;
        // When another thread was faster, the exchange fails and puts that thread's record into
        // expected. The record built here was never visible to anybody else, so it can be deleted
        // at once.
        if (cache->serializationData.compare_exchange_strong(expected, record, std::memory_order_seq_cst))
            published = record;
        else
        {
            DeleteCachedSerializationData(record);
            published = expected;
        }
    }
    // Null for a signature outside the four built above; TransferScriptingObject then builds a
    // temporary queue.
    return published->Get(signature);
}

void ExecuteSerializationCommands(SerializationCommandProvider& provider, void* transfer,
                                  const GeneralMonoObject& instance)
{
    RuntimeSerializationCommandInfo info;
    // The copy keeps an object owned by the handle alive for as long as the commands run.
    info.instance = instance;
    info.provider = &provider;
    info.transfer = transfer;
    // The position is read anew each round, because a command can move it past its nested
    // commands.
    while (provider.current < provider.end)
    {
        const SerializationCommand& command = *provider.current;
        // The step comes before the call. A command that takes its nested range through the
        // provider then starts at its first nested command; otherwise it would find itself there
        // and run again.
        ++provider.current;
        command.function(command.arguments, info);
    }
}

void ExecuteSerializationCommands(const SerializationCommandQueue& queue, void* transfer,
                                  const GeneralMonoObject& instance)
{
    SerializationCommandProvider provider;
    // The provider only points into the queue, so the queue must stay unchanged until the last
    // command has run. For an empty queue all three pointers are equal and the loop does not
    // start.
    provider.begin = queue.data();
    provider.current = queue.data();
    provider.end = queue.data() + queue.size();
    ExecuteSerializationCommands(provider, transfer, instance);
}

// ---- The entry point ----------------------------------------------------------------------

template <class Transfer>
void TransferScriptingObject(Transfer& transfer, vx::ScriptObject* instance, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    // Wraps the instance without owning it: the caller has to keep the object alive during the
    // transfer.
    GeneralMonoObject object;
    object.data = instance;
    object.scriptClass = klass;
    bool depthReported = false;
    // The usual path: the queues are built on the first transfer of a class and reused from then
    // on.
    if (const SerializationCommandQueue* queue =
            FindCommandsInCache(cache, ScriptTransferVisitor<Transfer>::kSignature, depthReported))
    {
        ExecuteSerializationCommands(*queue, &transfer, object);
        return;
    }
    // This queue lives only for the call, so without a cache every transfer pays for a complete
    // build.
    const SerializationCommandQueue temporary =
        BuildSerializationCommandQueue(klass, ScriptTransferVisitor<Transfer>::kSignature, depthReported);
    ExecuteSerializationCommands(temporary, &transfer, object);
}

// The template is defined in this source file, so other code can link only to the four forms
// listed here. A new transfer type needs a line here, a branch in BuildSerializationCommandQueue
// and, to be cached, an entry in FindCommandsInCache.
template void TransferScriptingObject(StreamedBinaryRead<false>&, vx::ScriptObject*, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingObject(StreamedBinaryWrite<false>&, vx::ScriptObject*, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingObject(ProxyTransfer&, vx::ScriptObject*, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingObject(RemapPPtrTransfer&, vx::ScriptObject*, ScriptingClassPtr, MonoScriptCache*);
