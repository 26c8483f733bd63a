// ConstantString: the one-word name string of game objects and named
// objects. The word is either the address of a text in the shared
// constant-string table (bit 0 clear; costs nothing) or the address of the
// text inside a reference-counted heap block (bit 0 set), so copying a name
// never copies its text.
//
// A heap block is a 4-byte header followed by the text and its zero byte;
// the header's low 16 bits are the reference count, its high 16 bits the
// identifier of the memory label the block was allocated under. Counts
// change atomically, so names may be copied and released on loading threads.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"

class ConstantString
{
public:
    // Identifies the memory label a heap text was allocated under.
    typedef uint16_t LabelIdentifier;

    ConstantString() = default;
    ConstantString(const ConstantString& other) { assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }
    ~ConstantString() { cleanup(); }

    // Releases the current text and points at the table's empty string.
    void create_empty();
    // Releases the current text and shares the other's.
    void assign(const ConstantString& other);
    // Releases the current text; a text of the table is shared, any other
    // is copied into a new block allocated under label.
    void assign(const char* text, LabelIdentifier label);
    // Releases the current text; the word becomes 0 (no text).
    void cleanup();

    // The text, or nullptr when there is none.
    const char* c_str() const { return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1)); }
    bool owns_heap_text() const { return (m_Word & 1) != 0; }
    // The header of a heap text (count and label), 0 for a table text.
    uint32_t heap_header() const;

private:
    uintptr_t m_Word = 0;
};

// The constant-string table: entry 0 is the empty string, entry 1
// "TextMesh". It exists between runtime initialisation and clean-up, and
// every ConstantString operation needs it.
class ConstantStringManager
{
public:
    static void StaticInitialize();
    static void StaticCleanup();

    const char* GetEmptyString() const { return m_Strings[0]; }
    // The table's text equal to text (byte-wise, case-sensitive), or nullptr.
    const char* GetConstantString(const char* text) const;
    // Appends a private copy of text.
    void AddConstantString(const char* text);

    ConstantStringManager();
    ~ConstantStringManager();
    ConstantStringManager(const ConstantStringManager&) = delete;
    ConstantStringManager& operator=(const ConstantStringManager&) = delete;

private:
    // Each text a private copy under kMemStaticString.
    dynamic_array<char*> m_Strings{kMemString};
};

ConstantStringManager& GetConstantStringManager();
