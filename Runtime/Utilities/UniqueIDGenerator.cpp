// UniqueIDGenerator: a free list of ids threaded through an array.
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

UniqueIDGenerator::UniqueIDGenerator()
    : m_FreeList(1, 2u), m_NextFree(1)
{
}

uint32_t UniqueIDGenerator::AllocateID()
{
    const uint32_t id = m_NextFree;
    if (id == m_FreeList.size())
        m_FreeList.push_back(id + 1);
    m_NextFree = m_FreeList[id];
    m_FreeList[id] = kInUse;
    return id;
}

void UniqueIDGenerator::RemoveID(uint32_t id)
{
    // Threading an id that is already free into the list a second time
    // would make it come out twice and lose the ids behind it.
    if (id == 0 || id >= m_FreeList.size() || m_FreeList[id] != kInUse)
    {
        ErrorString(Format("UniqueIDGenerator: id %u is not in use and cannot be removed", id));
        return;
    }
    m_FreeList[id] = m_NextFree;
    m_NextFree = id;
}
