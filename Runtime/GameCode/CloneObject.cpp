// Instantiation: collecting and producing the copies, copying their fields
// through an in-memory binary stream, remapping their references, naming
// and placing the root copy, and awaking the copies.
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr size_t kReservedRemapPairs = 64;
constexpr int kRectTransformClassID = 224;
// The writer's build target for a copy made at run time.
constexpr int kCloneBuildTarget = -2;

// Orders a pair against a bare source ID, so that insert and find can search by ID alone. Both
// must use this same order, or find would miss pairs that insert placed.
bool SourceLess(const TempRemapTable::Pair& pair, int source)
{
    return pair.source < source;
}

// An ID of 0 stands for no object and is answered without a lookup. Callers also have to expect
// null for a non-zero ID whose object can't be found.
Object* ResolveInstanceID(int instanceID)
{
    return instanceID == 0 ? nullptr : PersistentIDToObject(instanceID);
}

// Left out of the copy, with an error: a class whose factory refuses.
void ReportUnproducibleClone(const Object& source)
{
    ErrorString(Format("Can't clone the %s of '%s': its class produced no object, so the copy lacks it",
                       source.GetClassName().c_str(), source.GetName()));
}

// Writes the source into memory and reads the bytes back into the copy.
void CopySerializedFields(Object& source, Object& copy, BlockMemoryCacheWriter& memory)
{
    StreamedBinaryWrite<false> writer;
    writer.Init(kCloneTransfer, BuildTargetSelection{kCloneBuildTarget, 0});
    writer.GetCachedWriter().InitWrite(memory);
    source.VirtualRedirectTransfer(writer);
    // Writing has to be completed before the blocks and the file length are taken from memory
    // below, since the reader is bounded by that length.
    writer.GetCachedWriter().CompleteWriting();

    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamedBinaryRead<false> reader;
    reader.SetFlags(kCloneTransfer);
    // The read covers offset 0 up to the file length, so it takes in exactly what the source wrote
    // only if that write began at offset 0. The memory must stay untouched until the reader has
    // ended.
    reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength(), kMemTempAlloc.label);
    copy.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
}

// Keeps the pairs sorted by source ID with one pair per source. The first copy recorded for a
// source wins: after insert(10, 70), a later insert(10, 80) changes nothing.
void TempRemapTable::insert(int source, int copy)
{
    Pair* position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source, SourceLess);
    if (position != m_Pairs.end() && position->source == source)
        return;
    const Pair pair{source, copy};
    m_Pairs.insert(position, &pair, &pair + 1);
}

// Binary search over the sorted pairs. The result 0 means that the source has no copy, so 0 can't
// serve as the ID of a real copy.
int TempRemapTable::find(int source) const
{
    const Pair* position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source, SourceLess);
    return position != m_Pairs.end() && position->source == source ? position->copy : 0;
}

// A reference to something that was copied is turned to the copy; any other keeps its ID, so the
// copy shares that object with its source. With the single pair 10 to 70, ID 10 becomes 70 while
// 25 stays 25, and a null reference stays 0.
int RemapFunctorTempRemapTable::GenerateInstanceID(int oldInstanceID, TransferMetaFlags)
{
    const int copy = m_Remap.find(oldInstanceID);
    return copy != 0 ? copy : oldInstanceID;
}

Object* ProduceClone(Object& source)
{
    Object* copy = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    // A script component's copy takes its source's script binding first, so
    // that the script's data can be read into it.
    IScriptComponents* scripts = GetIScriptComponents();
    if (copy != nullptr && scripts != nullptr)
        scripts->CopyScriptBinding(*copy, source);
    return copy;
}

// Copies the game object, then its components, then recurses into the children, recording each
// produced copy in remap. The fields are still unset here. The returned transform copy lets the
// calling level attach it to its parent; a null result doesn't mean that nothing was made, because
// pairs recorded before the return stay in the table.
Transform* CollectAndProduceGameObjectHierarchy(Vexel::GameObject& gameObject, Transform* transform,
                                                TempRemapTable* remap)
{
    Vexel::GameObject* copy = static_cast<Vexel::GameObject*>(
        Object::Produce(Vexel::GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Giving up here leaves out the whole branch: neither the components nor the children of this
    // game object are visited.
    if (copy == nullptr)
    {
        ReportUnproducibleClone(gameObject);
        return nullptr;
    }
    remap->insert(gameObject.GetInstanceID(), copy->GetInstanceID());

    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vexel::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Object* componentCopy = ProduceClone(*component);
        if (componentCopy == nullptr)
        {
            ReportUnproducibleClone(*component);
            continue;
        }
        // The downcast holds because ProduceClone asks for the class ID of the source, which is
        // itself a component.
        Vexel::GameObject::AddComponentInternal(*copy, *static_cast<Vexel::Component*>(componentCopy));
        remap->insert(component->GetInstanceID(), componentCopy->GetInstanceID());
    }

    if (transform == nullptr)
        return nullptr;
    // Null only when the transform's own copy could not be produced; the
    // children then have nothing to hang from and stay uncopied.
    Transform* transformCopy = static_cast<Transform*>(copy->QueryComponentTransform());
    if (transformCopy == nullptr)
        return nullptr;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Vexel::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        // Appended in the source's order, so every child copy takes its
        // source's index; no transform message before the fields are copied.
        if (Transform* childCopy = CollectAndProduceGameObjectHierarchy(*childObject, child, remap))
            childCopy->SetParent(transformCopy, Transform::kDisableTransformMessage);
    }
    return transformCopy;
}

// For a component the whole game object is copied with its children, not the component alone.
// Given component 30 on game object 12, the walk starts at 12 and the table ends up with a pair
// for both. A component without a game object, or an object of another kind, is copied by itself.
void CollectAndProduceClonedIsland(Object& source, TempRemapTable* remap)
{
    remap->reserve(kReservedRemapPairs);

    Vexel::GameObject* gameObject = nullptr;
    if (IsDerivedFromClass<Vexel::GameObject>(&source))
        gameObject = static_cast<Vexel::GameObject*>(&source);
    else if (IsDerivedFromClass<Vexel::Component>(&source))
        gameObject = static_cast<Vexel::Component&>(source).GetGameObjectPtr();

    if (gameObject != nullptr)
    {
        Transform* transform = static_cast<Transform*>(gameObject->QueryComponentTransform());
        CollectAndProduceGameObjectHierarchy(*gameObject, transform, remap);
        return;
    }
    if (Object* copy = ProduceClone(source))
        remap->insert(source.GetInstanceID(), copy->GetInstanceID());
    else
        ReportUnproducibleClone(source);
}

// Works in two phases: every copy is produced first, and only then are fields copied and
// references remapped. A reference may point at any other member of the hierarchy, so remapping
// before the table is complete would leave some pointing at the sources. The loop covers the whole
// table, so remap should come in empty; pairs already in it would be copied again.
Object* CloneObjectImpl(Object* source, TempRemapTable& remap)
{
    if (source == nullptr)
        return nullptr;
    CollectAndProduceClonedIsland(*source, &remap);

    BlockMemoryCacheWriter memory(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(remap);
    RemapPPtrTransfer remapper(kCloneTransfer, true);
    remapper.SetGenerateIDFunctor(&functor);
    // Pairs come in order of source ID, not of the hierarchy, so no step here may rely on a parent
    // being filled before its children.
    for (const TempRemapTable::Pair& pair : remap)
    {
        Object* original = ResolveInstanceID(pair.source);
        Object* copy = ResolveInstanceID(pair.copy);
        if (original == nullptr || copy == nullptr)
            continue;
        CopySerializedFields(*original, *copy, memory);
        // The bytes just read carry the source's own references; this second transfer over the
        // copy replaces them through the table, and so must follow the field copy.
        copy->VirtualRedirectTransfer(remapper);
    }
    // Looking up the source's own ID gives the counterpart of what was passed in: the component's
    // copy for a component, the game object's for a game object. If that copy wasn't produced,
    // find gives 0 and the result is null.
    return ResolveInstanceID(remap.find(source->GetInstanceID()));
}

// Leaves the copies unawoken: the caller passes the same table to AwakeAndActivateClonedObjects
// afterwards. Name and place are set before that, so that Awake code already finds them.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& remap)
{
    Object* clone = CloneObjectImpl(&source, remap);
    if (clone == nullptr)
        return nullptr;

    // Stays null for a clone that is neither a game object nor a component on one; position and
    // rotation are then ignored.
    Transform* transform = nullptr;
    if (IsDerivedFromClass<Vexel::Component>(clone))
    {
        if (Vexel::GameObject* gameObject = static_cast<Vexel::Component*>(clone)->GetGameObjectPtr())
            transform = static_cast<Transform*>(gameObject->QueryComponentTransform());
    }
    else if (IsDerivedFromClass<Vexel::GameObject>(clone))
        transform = static_cast<Transform*>(static_cast<Vexel::GameObject*>(clone)->QueryComponentTransform());

    // The suffix is added to whatever name was copied, so cloning "Crate(Clone)" gives
    // "Crate(Clone)(Clone)".
    const std::string name = std::string(clone->GetName()) + "(Clone)";
    clone->SetName(name.c_str());

    if (transform != nullptr)
    {
        // A rect transform is awoken ahead of the others, before its position is set. It is still
        // in the table, so the queue takes it up again later.
        if (transform->IsDerivedFrom(kRectTransformClassID))
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

// Queues every copy that still resolves before awaking any, so the IDs are looked up and the hide
// flags cleared before the queue awakes the first copy.
void AwakeAndActivateClonedObjects(const TempRemapTable& remap)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(static_cast<unsigned>(remap.size()));
    for (const TempRemapTable::Pair& pair : remap)
    {
        Object* copy = ResolveInstanceID(pair.copy);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        queue.Add(*copy);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Null doesn't prove that nothing was created: the root's copy may have been refused or destroyed
// during awaking while other copies from the table live on.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable remap;
    Object* clone = InstantiateObject(source, position, rotation, remap);
    // A copy's Awake may destroy the root copy (DestroyImmediate of its game
    // object): it is looked up again by its instance id afterwards. The
    // copies made are awoken also when the root's own copy is missing.
    const int cloneID = clone != nullptr ? clone->GetInstanceID() : 0;
    AwakeAndActivateClonedObjects(remap);
    return cloneID != 0 ? Object::IDToPointerNoThreadCheck(cloneID) : nullptr;
}
