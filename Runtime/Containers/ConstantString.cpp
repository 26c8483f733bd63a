// Constant strings and the constant-string table.
#include "Runtime/Containers/ConstantString.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
ConstantStringManager* gManager = nullptr;

RegisterRuntimeInitializeAndCleanup gConstantStringRegistration(ConstantStringManager::StaticInitialize,
                                                  ConstantStringManager::StaticCleanup, 0);

constexpr uint32_t kCountMask = 0xFFFF;
constexpr size_t kHeaderSize = 4;
constexpr int kBlockAlignment = 16;

uint32_t* HeaderOf(uintptr_t word)
{
    return reinterpret_cast<uint32_t*>((word & ~uintptr_t(1)) - kHeaderSize);
}

MemLabelId LabelOf(ConstantString::LabelIdentifier label)
{
    return MemLabelId(static_cast<MemLabelIdentifier>(label));
}

// A new block holding text with count 1, allocated under label; returns
// the tagged word.
uintptr_t MakeHeapText(const char* text, ConstantString::LabelIdentifier label)
{
    const size_t length = strlen(text);
    char* block = static_cast<char*>(VX_MALLOC_ALIGNED(LabelOf(label), length + kHeaderSize + 1, kBlockAlignment));
    // The memory manager has reported it: a name cannot go without its text.
    if (block == nullptr)
        abort();
    *reinterpret_cast<uint32_t*>(block) = (uint32_t(label) << 16) | 1u;
    memcpy(block + kHeaderSize, text, length + 1);
    return reinterpret_cast<uintptr_t>(block + kHeaderSize) | 1;
}
}

uint32_t ConstantString::heap_header() const
{
    return owns_heap_text() ? __atomic_load_n(HeaderOf(m_Word), __ATOMIC_SEQ_CST) : 0;
}

void ConstantString::cleanup()
{
    if (owns_heap_text())
    {
        uint32_t* header = HeaderOf(m_Word);
        const uint32_t remaining = __atomic_sub_fetch(header, 1u, __ATOMIC_SEQ_CST);
        // Under the label it was made with; while the thread holds its
        // frees back (a loaded level's names, unloaded on the main thread)
        // the block waits with them.
        if ((remaining & kCountMask) == 0)
            VX_FREE(LabelOf(LabelIdentifier(remaining >> 16)), header);
    }
    m_Word = 0;
}

void ConstantString::create_empty()
{
    cleanup();
    m_Word = reinterpret_cast<uintptr_t>(GetConstantStringManager().GetEmptyString());
}

void ConstantString::assign(const ConstantString& other)
{
    if (&other == this)
        return;
    const uintptr_t word = other.m_Word;
    cleanup();
    if ((word & 1) == 0)
    {
        m_Word = word;
        return;
    }
    uint32_t* header = HeaderOf(word);
    uint32_t current = __atomic_load_n(header, __ATOMIC_SEQ_CST);
    // A 16-bit count must not wrap to 0 while the text is held: a full
    // block gets a fresh copy instead of one more sharer.
    while ((current & kCountMask) != kCountMask)
    {
        if (__atomic_compare_exchange_n(header, &current, current + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        {
            m_Word = word;
            return;
        }
    }
    m_Word = MakeHeapText(reinterpret_cast<const char*>(word & ~uintptr_t(1)), LabelIdentifier(current >> 16));
}

void ConstantString::assign(const char* text, LabelIdentifier label)
{
    cleanup();
    if (const char* shared = GetConstantStringManager().GetConstantString(text))
    {
        m_Word = reinterpret_cast<uintptr_t>(shared);
        return;
    }
    m_Word = MakeHeapText(text, label);
}

ConstantStringManager::ConstantStringManager()
{
    AddConstantString("");
    AddConstantString("TextMesh");
}

ConstantStringManager::~ConstantStringManager()
{
    for (char* text : m_Strings)
        VX_FREE(kMemStaticString, text);
}

const char* ConstantStringManager::GetConstantString(const char* text) const
{
    for (const char* entry : m_Strings)
    {
        if (strcmp(entry, text) == 0)
            return entry;
    }
    return nullptr;
}

void ConstantStringManager::AddConstantString(const char* text)
{
    const size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(VX_MALLOC(kMemStaticString, size));
    if (copy == nullptr)
        abort();
    memcpy(copy, text, size);
    m_Strings.push_back(copy);
}

void ConstantStringManager::StaticInitialize()
{
    if (gManager == nullptr)
        gManager = VX_NEW(ConstantStringManager, kMemString)();
}

void ConstantStringManager::StaticCleanup()
{
    VX_DELETE(gManager, kMemString);
    gManager = nullptr;
}

ConstantStringManager& GetConstantStringManager()
{
    return *gManager;
}
