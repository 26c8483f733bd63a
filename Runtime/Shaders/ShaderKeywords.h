// Shader keywords: named switches that pick a compiled program variant.
// Each name gets an index 0 to 63 from one process-wide registry (the
// built-in keywords always hold 0 to 18); a combination is a 64-bit
// ShaderKeywordSet. g_ShaderKeywords is the set in force while drawing.
#pragma once

#include <cstdint>

// Keyword k is bit k of words[0] for k < 32 and bit k - 32 of words[1]
// for 32 <= k < 64; an index of 64 or more names no bit.
struct ShaderKeywordSet
{
    uint32_t words[2] = {0, 0};

    void Enable(int index)
    {
        if (index >= 0 && index < 64)
            words[index >> 5] |= 1u << (index & 31);
    }
    void Disable(int index)
    {
        if (index >= 0 && index < 64)
            words[index >> 5] &= ~(1u << (index & 31));
    }
    bool IsEnabled(int index) const
    {
        return index >= 0 && index < 64 && (words[index >> 5] & (1u << (index & 31))) != 0;
    }
    void Reset() { words[0] = words[1] = 0; }
    bool IsEmpty() const { return words[0] == 0 && words[1] == 0; }
    uint64_t GetMask() const { return uint64_t(words[0]) | (uint64_t(words[1]) << 32); }
    void SetMask(uint64_t mask)
    {
        words[0] = uint32_t(mask);
        words[1] = uint32_t(mask >> 32);
    }
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }
};

extern ShaderKeywordSet g_ShaderKeywords;

namespace keywords
{
constexpr int kMaxKeywords = 64;

// The index of the keyword, registering it when new; 64 once 64 names are
// registered and this one is not among them.
int Create(const char* name);
// Registers the built-in keywords; the first Create does it by itself.
void Initialize();
// Forgets every keyword and empties g_ShaderKeywords, whose bits indexed
// them; a later Create starts again from the built-ins.
void Cleanup();
// Counts the registry's lives: starts at 1, grows at each clean-up.
uint32_t Generation();
// The number of registered names (0 before the first Create).
int GetKeywordCount();
}  // namespace keywords
