// The reserved keywords of the library with their ids, so that the id of a
// well-known value is read by index instead of hashed at run time.
#pragma once

#include <cstdint>

namespace Kinetra
{
// Index of a reserved keyword, 0 to 102.
typedef int eString;
enum
{
    eGravityWeight = 43,
    eLastString = 103,
};

struct KeywordEntry
{
    uint32_t id;
    const char* keyword;
};

// Built on the first call, the same table afterwards.
const KeywordEntry* ReserveKeywordTable();
uint32_t CRCKey(eString key);
}
