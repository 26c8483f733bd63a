// Scene objects whose stored links are damaged, as a changed file would
// hold them: the links are rewritten in an object's stored form and read
// back the way the loader reads them (unresolved ids, resolved on first
// use), and the objects are then awoken as loaded objects are.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace DamagedLinks
{
typedef std::vector<uint8_t> Bytes;

inline void AppendWord(Bytes& bytes, int32_t word)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&word);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// A stored reference outside a file: the instance id, then 0.
inline void AppendReference(Bytes& bytes, const Object* object)
{
    AppendWord(bytes, object != nullptr ? object->GetInstanceID() : 0);
    AppendWord(bytes, 0);
}

template <class T>
Bytes Stored(T& object)
{
    MemoryBinaryWrite writer;
    object.Transfer(writer);
    return writer.buffer;
}

template <class T>
void ReadBack(T& object, const Bytes& bytes)
{
    MemoryBinaryRead reader(bytes);
    object.Transfer(reader);
}

// The game object's list: (class id, component) pairs.
inline void SetComponents(Vexel::GameObject& gameObject, const std::vector<std::pair<int, const Object*>>& pairs)
{
    const Bytes stored = Stored(gameObject);
    int32_t oldCount = 0;
    std::memcpy(&oldCount, stored.data(), 4);
    Bytes bytes;
    AppendWord(bytes, static_cast<int32_t>(pairs.size()));
    for (const auto& pair : pairs)
    {
        AppendWord(bytes, pair.first);
        AppendReference(bytes, pair.second);
    }
    bytes.insert(bytes.end(), stored.begin() + 4 + 12 * oldCount, stored.end());
    ReadBack(gameObject, bytes);
}

// The component's link to its game object (the first field of every
// component).
template <class T>
void SetOwner(T& component, const Vexel::GameObject* owner)
{
    Bytes bytes = Stored(component);
    Bytes link;
    AppendReference(link, owner);
    std::copy(link.begin(), link.end(), bytes.begin());
    ReadBack(component, bytes);
}

// The transform's children and parent: after the owner link (8 bytes) and
// the local rotation, position and scale (40 bytes).
inline void SetLinks(Transform& transform, const std::vector<const Transform*>& children, const Transform* father)
{
    const Bytes stored = Stored(transform);
    Bytes bytes(stored.begin(), stored.begin() + 48);
    AppendWord(bytes, static_cast<int32_t>(children.size()));
    for (const Transform* child : children)
        AppendReference(bytes, child);
    AppendReference(bytes, father);
    ReadBack(transform, bytes);
}

// As the persistent manager awakes a loaded batch.
inline void AwakeAsLoaded(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
        object->AwakeFromLoad(kDidLoadThreaded);
}
}  // namespace DamagedLinks
