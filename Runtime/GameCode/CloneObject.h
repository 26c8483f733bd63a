// Instantiation: a deep copy of an engine object made at run time. A game
// object, or any component of one, is copied with its whole hierarchy
// below that game object; any other object is copied alone. Each source is
// written into memory with the binary writer and read back into a fresh
// object of its class; references between copied objects are then pointed
// at the copies, and the copies are awoken together as if just loaded.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

class Transform;
namespace Vexel
{
class GameObject;
}

// Which object was copied to which: (source id, copy id) pairs kept sorted
// by the source id and searched by halving. It lives for one instantiation
// under the temporary-allocation label.
class TempRemapTable
{
public:
    struct Pair
    {
        int source;
        int copy;
    };
    typedef const Pair* const_iterator;

    TempRemapTable() : m_Pairs(kMemTempAlloc) {}

    void reserve(size_t count) { m_Pairs.reserve(count); }
    // Keeps the pair already recorded for the source, as a map does.
    void insert(int source, int copy);
    // The copy of the source, or 0 when it was not copied.
    int find(int source) const;
    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }

private:
    dynamic_array<Pair> m_Pairs;
};

// The reference remapper's functor: a source in the table becomes its copy,
// every other id stays.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags flags) override;

private:
    const TempRemapTable& m_Remap;
};

// The public entry: copies, names and places the root copy, awakes every
// copy and returns the root copy (null when nothing could be copied, or
// when a copy's Awake destroyed it).
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The same without the awake step; the table receives every copy.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& remap);
// Produces and fills all copies; returns the copy of the source or null.
Object* CloneObjectImpl(Object* source, TempRemapTable& remap);
// Decides what is copied and produces the empty copies.
void CollectAndProduceClonedIsland(Object& source, TempRemapTable* remap);
// Produces the copies of one game object, its components and, recursively,
// its children, linked into their own hierarchy; returns the copy's
// transform (null when transform is null).
Transform* CollectAndProduceGameObjectHierarchy(Vexel::GameObject& gameObject, Transform* transform,
                                                TempRemapTable* remap);
// An empty object of the source's class with a new run-time id, or null.
Object* ProduceClone(Object& source);
// Clears the copies' hide flags and awakes them with the instantiation mode.
void AwakeAndActivateClonedObjects(const TempRemapTable& remap);
