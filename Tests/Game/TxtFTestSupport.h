// Helpers for the text catalogue tests: loading a language through the
// language switch, and a snapshot of every catalogue text (unset kept apart
// from empty) that tests compare and walk.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/TxtF.h"

namespace txtftest
{
// One text of the catalogue: a field, or element `element` of an array field.
struct Slot
{
    std::string name;
    int element = -1;  // -1 for a single text
    std::optional<std::string> text;  // UTF-8; nullopt when unset

    std::string Label() const { return element < 0 ? name : name + "[" + std::to_string(element) + "]"; }
};

inline std::optional<std::string> Read(const vx::String& text)
{
    if (text.IsNull())
        return std::nullopt;
    return text.ToUTF8();
}

// Every text field and every element of every text array, in declaration order.
inline std::vector<Slot> Snapshot()
{
    std::vector<Slot> slots;
#define TXTF_TEST_TEXT(field) slots.push_back({#field, -1, Read(TxtF::field)});
#define TXTF_TEST_ARRAY(field, length)                                          \
    for (int i = 0; i < TxtF::field->Length(); ++i)                             \
        slots.push_back({#field, i, Read((*TxtF::field)[i])});
#define TXTF_TEST_FONT(field)
    VX_TXTF_FIELDS(TXTF_TEST_TEXT, TXTF_TEST_ARRAY, TXTF_TEST_TEXT, TXTF_TEST_FONT)
#undef TXTF_TEST_TEXT
#undef TXTF_TEST_ARRAY
#undef TXTF_TEST_FONT
    return slots;
}

inline void Load(int32_t language)
{
    PubF::gLang = language;
    HorseInfoF::ChangeLang();
}

inline std::vector<Slot> SnapshotOf(int32_t language)
{
    Load(language);
    return Snapshot();
}

inline const Slot& Find(const std::vector<Slot>& slots, const std::string& name, int element = -1)
{
    for (const Slot& slot : slots)
        if (slot.name == name && slot.element == element)
            return slot;
    static const Slot missing{"<missing>", -1, std::nullopt};
    return missing;
}

inline bool SameTexts(const std::vector<Slot>& a, const std::vector<Slot>& b, std::string* firstDifference)
{
    if (a.size() != b.size())
    {
        *firstDifference = "slot count";
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].element != b[i].element || a[i].text != b[i].text)
        {
            *firstDifference = a[i].Label();
            return false;
        }
    return true;
}
// The text sets the game ships, by name, with the loader of each.
struct TextSet
{
    const char* name;
    void (*load)();
};
inline const TextSet kTextSets[] = {
    {"English", &TxtF::Init_EnglishText},
    {"Traditional Chinese", &TxtF::Init_ChineseText},
    {"Japanese", &TxtF::Init_JapaneseText},
    {"Simplified Chinese", &TxtF::Init_SimpChineseText},
};
}
