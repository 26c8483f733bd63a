// Damages one data file of a generated data folder as a hostile folder
// would, from a seed: bits and bytes changed, boundary words, class ids
// swapped or retyped in the object table, stored references pointed at
// their own or another object, an object's stored size cut, the file cut.
// A mutator can be aimed at the objects of some classes: then the damage
// lands in those objects' data and table entries (references and sizes of
// the file stay as they are elsewhere).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Tests/Support/StoredDataFile.h"

enum MutationKind
{
    kBitFlips,
    kByteChanges,
    kBoundaryWord,
    kSwappedClassIDs,
    kSelfReference,
    kSharedReference,
    kTruncation,
    // An object's class in the table set to another class, its data kept:
    // the class the folder may not hold at all.
    kRetypedObject,
    // An object's stored size made smaller or larger than its data.
    kResizedObject,
    kMutationKindCount
};

const char* MutationKindName(MutationKind kind);

class StoredObjectMutator
{
public:
    // aimedClasses: the classes whose objects are damaged (empty: any
    // object of the file); retypeClasses: the classes an object may be
    // given by kRetypedObject (besides the aimed ones).
    StoredObjectMutator(uint32_t seed, StoredDataFile& file, std::vector<int> aimedClasses = {},
                        std::vector<int> retypeClasses = {});

    // Damages the file; says what it did.
    std::string Apply(MutationKind kind);

    uint32_t Next(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(m_Random() % bound); }

private:
    bool Aimed() const { return !m_AimedClasses.empty(); }
    bool IsAimed(const StoredObject& object) const;
    const StoredObject* PickObject();
    size_t AnyPosition(bool objectData);

    std::string FlipBits();
    std::string ChangeBytes();
    std::string PutBoundaryWord();
    std::string SwapClassIDs();
    std::string Redirect(bool self);
    std::string Truncate();
    std::string Retype();
    std::string Resize();

    std::mt19937 m_Random;
    StoredDataFile& m_File;
    std::vector<const StoredObject*> m_Aimed;
    std::vector<int> m_AimedClasses;
    std::vector<int> m_RetypeClasses;
};
