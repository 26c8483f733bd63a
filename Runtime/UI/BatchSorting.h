// The ordering of a canvas's draw records before they are cut into
// batches: a record is drawn after the newest group of earlier records it
// overlaps, so records of one material and texture can come together;
// records that draw nothing are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/UI/UIInstruction.h"

namespace UI
{
struct OutputDepthEntry
{
    int32_t instructionIndex;
    int32_t depth;  // -1: not drawn
};

// One group of consecutive drawable records.
struct DepthSortEntry
{
    dynamic_array<int32_t> instructions{kMemTempAlloc};
    int32_t depth = 0;  // the highest order index among the members
    Rectf rect;         // union of the members' rectangles
    bool mixed = false; // more than one material and texture
};

// Writes the drawable records, whole, into output (room for count) in
// draw order; returns how many.
int SortForBatching(const UIInstruction* input, unsigned count, UIInstruction* output);
typedef std::vector<std::unique_ptr<DepthSortEntry>> DepthSortGroups;

bool CalculateDepth(OutputDepthEntry& entry, const DepthSortGroups& groups,
                    const UIInstruction* input, int index);
int HighestCollider(const DepthSortEntry& group, const OutputDepthEntry& entry, const UIInstruction* input);
}  // namespace UI
