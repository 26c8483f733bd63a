// Script fields' storage, nested objects, collection fields and stored
// references to engine objects.
#include "Runtime/Serialize/ScriptObjectAccess.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

void* FieldAddress(const GeneralMonoObject& owner, ScriptingFieldPtr field)
{
    return owner.data != nullptr ? field->address(owner.data) : nullptr;
}

vx::ScriptObject* ObjectHeldIn(const void* storage, const vx::TypeInfo& type)
{
    return storage != nullptr && type.heldObject != nullptr ? type.heldObject(storage) : nullptr;
}

void StoreObjectIn(void* storage, const vx::TypeInfo& type, vx::ScriptObject* object)
{
    if (storage != nullptr && type.storeObject != nullptr)
        type.storeObject(storage, object);
}

ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    Scripting::RuntimeObjectInitLogException(object);
    return object;
}

GeneralMonoObject GetOrCreateObjectStoredInField(ScriptingFieldPtr field, const GeneralMonoObject& owner, bool store)
{
    GeneralMonoObject result;
    if (owner.data == nullptr)
        return result;
    void* storage = FieldAddress(owner, field);
    result.scriptClass = &field->type.Class();
    result.data = ObjectHeldIn(storage, field->type);
    if (result.data == nullptr)
    {
        result.ownedObject = NewConstructedObject(result.scriptClass);
        result.data = result.ownedObject.Get();
        if (store)
            StoreObjectIn(storage, field->type, result.ownedObject.Get());
    }
    return result;
}

GeneralMonoObject GeneralMonoObjectToTransferFor(const SerializationCommandArguments& arguments,
                                                 const RuntimeSerializationCommandInfo& info)
{
    const GeneralMonoObject& owner = info.instance;
    GeneralMonoObject result;
    result.scriptClass = arguments.transferClass;
    if (owner.data == nullptr)
    {
        // A type tree described without an instance: the nested commands
        // only need somewhere to point.
        if (arguments.transferType != vx::kTypeValueType)
        {
            result.ownedObject = scripting_object_new(arguments.transferClass);
            result.data = result.ownedObject.Get();
        }
        return result;
    }
    if (arguments.transferType == vx::kTypeValueType)
    {
        result.isObject = false;
        result.data = FieldAddress(owner, arguments.field);
        return result;
    }
    return GetOrCreateObjectStoredInField(arguments.field, owner, true);
}

// ---- Collection fields ------------------------------------------------------------------

ScriptingClassPtr CollectionElementClass(ScriptingFieldPtr field)
{
    ScriptingFieldPtr arrayField =
        field->type.kind == vx::kTypeArray ? field : Scripting::BackingArrayFieldForListOfT(&field->type.Class());
    return arrayField != nullptr ? &arrayField->type.ClassOrElementClass() : nullptr;
}

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& owner, ScriptingFieldPtr field)
{
    if (field->type.kind == vx::kTypeArray)
    {
        m_ArrayField = field;
        m_ArrayHolder = owner;
        m_IsArray = true;
    }
    else
    {
        m_ArrayField = Scripting::BackingArrayFieldForListOfT(&field->type.Class());
        m_ArrayHolder = GetOrCreateObjectStoredInField(field, owner, false);
        m_ListField = field;
        m_ListOwner = owner;
    }
    if (m_ArrayField != nullptr)
        m_ElementClass = &m_ArrayField->type.ClassOrElementClass();
}

namespace
{
// The list's size: its first field.
int32_t* ListSize(const GeneralMonoObject& list)
{
    const ScriptingClassPtr klass = list.scriptClass;
    if (list.data == nullptr || klass == nullptr || klass->fields.empty() || klass->fields[0].type.kind != vx::kTypeInt32)
        return nullptr;
    return static_cast<int32_t*>(FieldAddress(list, &klass->fields[0]));
}
}

ArrayInfo LinearCollectionField::GetArray() const
{
    ArrayInfo info;
    if (m_ArrayField == nullptr)
        return info;
    vx::ScriptObject* held = ObjectHeldIn(FieldAddress(m_ArrayHolder, m_ArrayField), m_ArrayField->type);
    info.array = ScriptingArrayPtr(dynamic_cast<vx::ArrayObject*>(held));
    if (!info.array)
        return info;
    info.count = info.array->Length();
    if (!m_IsArray)
        if (const int32_t* size = ListSize(m_ArrayHolder))
            // A size beyond the backing array would index past it.
            info.count = *size >= 0 && *size <= info.count ? *size : info.count;
    return info;
}

void LinearCollectionField::SetArray(const ArrayInfo& info) const
{
    if (m_ArrayField == nullptr)
        return;
    StoreObjectIn(FieldAddress(m_ArrayHolder, m_ArrayField), m_ArrayField->type, info.array.Get());
    if (m_IsArray)
        return;
    if (int32_t* size = ListSize(m_ArrayHolder))
        *size = info.count < 0 ? 0 : info.count;
    StoreObjectIn(FieldAddress(m_ListOwner, m_ListField), m_ListField->type,
                  static_cast<vx::ScriptObject*>(m_ArrayHolder.data));
}

// ---- References ---------------------------------------------------------------------------

std::string CalculateMonoPPtrTypeString(ScriptingClassPtr klass)
{
    return "PPtr<$" + (klass != nullptr ? klass->name : std::string()) + ">";
}

ScriptingObjectPtr TransferPPtrToMonoObject(int instanceID, TransferInstructionFlags flags)
{
    if ((flags & kReadOnLoadingThread) == 0)
        return Scripting::GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return ScriptingObjectPtr();
    LockObjectCreation();
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    UnlockObjectCreation();
    if (object == nullptr)
        if (PersistentManagerHook* loader = GetPersistentManagerHook())
            object = loader->ReadObjectThreaded(instanceID);
    return Scripting::ScriptingWrapperFor(object);
}
