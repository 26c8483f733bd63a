// The package bytes and the clone-binary cache.
#include "Runtime/Graphics/SubstanceArchive.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

SubstanceSystem* SubstanceArchive::g_SubstanceSystem = nullptr;

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SubstanceArchive::~SubstanceArchive()
{
    // The cache owns its buffers, so a linked record that borrows one (ownsBinary false) must not
    // free it or use it after the package is gone.
    for (auto& entry : m_CloneBinaries)
        VX_FREE(kMemSubstance, entry.second);
}

bool SubstanceArchive::SaveLinkedBinaryData(const std::string& prototypeName, const uint8_t* bytes, size_t size)
{
    // An existing entry is never replaced, since records may still point at its buffer and
    // overwriting the pointer would lose the allocation.
    if (m_CloneBinaries.count(prototypeName) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // A size of 0 takes the same path as a failed allocation: a warning, false, and no entry in
    // the map.
    uint8_t* copy = size > 0 ? static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemSubstance, size, 32)) : nullptr;
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(copy, bytes, size);
    m_CloneBinaries[prototypeName] = copy;
    return true;
}

bool SubstanceArchive::IsCloneDataAvailable(const std::string& prototypeName) const
{
    return m_CloneBinaries.count(prototypeName) != 0;
}

uint8_t* SubstanceArchive::GetLinkedBinaryData(const std::string& prototypeName) const
{
    // Searching with find keeps a miss from adding a null entry, which IsCloneDataAvailable would
    // count as stored.
    const auto found = m_CloneBinaries.find(prototypeName);
    return found != m_CloneBinaries.end() ? found->second : nullptr;
}
