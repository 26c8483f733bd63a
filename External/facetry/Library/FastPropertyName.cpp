// The process-wide registry of interned property names.
#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/CachedPropertyName.h"

#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace Facetry
{
namespace
{
// Gives property names their ids and turns ids back into text. Init looks a name up in one map
// under one lock and, when it is new, asks the device's built-in tables before handing out the
// next plain number. CachedPropertyName keeps an id together with the generation it was taken in,
// and the clean-up raises the generation so that such ids are looked up again. The map compares
// text, not pointers, and owns its keys.
struct CStringCompare
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int, CStringCompare> NameMap;

// Created on the first interning (often from a static initialiser, so
// nothing here may need constructing first); the lock is constant-
// initialised. The loading thread interns the names of the materials it
// reads while the main thread interns its own.
NameMap* s_NameMap = nullptr;
// Not reset by the clean-up, so an old plain id cannot come to mean a different name later.
int s_NextPlainIndex = 0;
std::mutex s_Lock;
std::atomic<uint32_t> s_Generation{1};

const char kNonInitName[] = "<noninit>";

// Table-driven CRC-32, one byte per step; the table is built on the first call. The text
// "123456789" gives 0xCBF43926, which the 28-bit hash cuts to 0x0BF43926.
uint32_t Crc32(const char* text)
{
    static const struct Table
    {
        uint32_t entries[256];
        Table()
        {
            for (uint32_t i = 0; i < 256; ++i)
            {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[i] = c;
            }
        }
    } table;
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        crc = table.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_NameMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        s_NameMap = new NameMap();
    }
    NameMap::const_iterator found = s_NameMap->find(name);
    if (found != s_NameMap->end())
    {
        index = found->second;
        return;
    }
    int builtin = 0;
    // The kind goes into the top two bits: built-in vector 5 becomes 0x40000005.
    if (IsVectorBuiltinParam(name, &builtin))
        index = static_cast<int>(static_cast<uint32_t>(builtin) | kBuiltinVectorKind);
    else if (IsMatrixBuiltinParam(name, &builtin))
        index = static_cast<int>(static_cast<uint32_t>(builtin) | kBuiltinMatrixKind);
    else if (IsTexEnvBuiltinParam(name, &builtin))
        index = static_cast<int>(static_cast<uint32_t>(builtin) | kBuiltinTexEnvKind);
    else
        index = s_NextPlainIndex++;
    // The map holds bare pointers, so it needs its own copy of the text: the caller's buffer may
    // be gone by the next lookup.
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    s_NameMap->emplace(copy, index);
}

const char* FastPropertyName::GetName() const
{
    // This test has to come before the switch: -1 has both top bits set and would pass for a
    // built-in texture environment.
    if (index == -1)
        return kNonInitName;
    switch (Kind())
    {
    case kBuiltinMatrixKind: return GetBuiltinMatrixParamName(BuiltinIndex());
    case kBuiltinTexEnvKind: return GetBuiltinTexEnvParamName(BuiltinIndex());
    case kBuiltinVectorKind: return GetBuiltinVectorParamName(BuiltinIndex());
    default: break;
    }
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_NameMap != nullptr)
    {
        // The map is ordered by text, so finding an id means walking it; the cost grows with the
        // number of names.
        for (const NameMap::value_type& entry : *s_NameMap)
            if (entry.second == index)
                return entry.first;
    }
    return kNonInitName;
}

void FastPropertyName::InitBy28BitHash(uint32_t hash)
{
    index = -1;
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_NameMap == nullptr)
        return;
    // No early exit: a later match overwrites an earlier one. Each call hashes every interned name
    // again.
    for (const NameMap::value_type& entry : *s_NameMap)
        if ((Crc32(entry.first) & 0x0FFFFFFFu) == hash)
            index = entry.second;
}

uint32_t GenerateFastPropertyName28BitHash(const char* name)
{
    return Crc32(name) & 0x0FFFFFFFu;
}

uint32_t FastPropertyNameGeneration()
{
    return s_Generation.load(std::memory_order_acquire);
}

FastPropertyName CachedPropertyName::Refresh() const
{
    // The generation is read before the lookup: a clean-up in between
    // leaves an entry that the next use looks up again.
    const uint32_t generation = FastPropertyNameGeneration();
    const FastPropertyName name(m_Text);
    m_Cached.store((static_cast<uint64_t>(generation) << 32) | static_cast<uint32_t>(name.index),
                   std::memory_order_release);
    return name;
}

void CleanupFastPropertyNames()
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        // Raised under the lock that guards the map, so an Init that waits for the lock finds the
        // new generation and an empty table together.
        s_Generation.fetch_add(1, std::memory_order_acq_rel);
        if (s_NameMap != nullptr)
        {
            // The keys are freed by hand because the map would destroy only the pointers. Texts
            // returned by GetName for plain ids end here.
            for (const NameMap::value_type& entry : *s_NameMap)
                delete[] entry.first;
            delete s_NameMap;
            s_NameMap = nullptr;
        }
    }
    CleanupBuiltinShaderParamNames();
}
} // namespace Facetry
