// Depth keys by overlap and the stable order they give.
#include "Runtime/UI/BatchSorting.h"

#include <algorithm>
#include <cfloat>

namespace UI
{
namespace
{
// Rectangles that only touch overlap.
bool Overlaps(const Rectf& a, const Rectf& b)
{
    // A comparison with NaN is false, so a rectangle with a NaN coordinate counts as overlapping.
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

// Not symmetric: next is tested for being a nested canvas, first is not.
bool Compatible(const UIInstruction& first, const UIInstruction& next)
{
    return first.material == next.material && first.texture == next.texture && !next.nestedCanvas;
}

Rectf Union(const Rectf& a, const Rectf& b)
{
    const float x = std::min(a.x, b.x);
    const float y = std::min(a.y, b.y);
    // The size is measured from the new corner to the farther edge: x 0 with width 10 and x 5 with
    // width 20 give x 0, width 25.
    return Rectf(x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y);
}
}  // namespace

// Returns the group's depth if the record must be drawn after it, otherwise -1. The cheap test
// against the union comes first.
int HighestCollider(const DepthSortEntry& group, const OutputDepthEntry& entry, const UIInstruction* input)
{
    const int k = entry.instructionIndex;
    const Rectf& r = input[k].worldRect;
    if (group.depth > k || !Overlaps(group.rect, r))
        return -1;
    // Overlap with a group of the record's own material and texture does not count, since they can
    // share a batch and keep their order there.
    if (!group.mixed && !group.instructions.empty())
    {
        const int first = group.instructions[0];
        if (first == k || Compatible(input[first], input[k]))
            return -1;
    }
    // The union also covers gaps between the members, so a hit on it has to be confirmed by one of
    // them.
    for (int32_t member : group.instructions)
        if (Overlaps(input[member].worldRect, r))
            return group.depth;
    return -1;
}

// Gives a drawable record depth 0 if it collides with no group, else one more than the collider's:
// a group of depth 4 gives 5. Returns false for a record that draws nothing.
bool CalculateDepth(OutputDepthEntry& entry, const DepthSortGroups& groups, const UIInstruction* input, int index)
{
    entry.instructionIndex = index;
    if (!IsDrawable(input[index]))
    {
        entry.depth = -1;
        return false;
    }
    entry.depth = 0;
    size_t end = groups.size();
    // The newest group is passed over as long as it is not mixed.
    if (end > 0 && !groups[end - 1]->mixed)
        --end;
    // Goes from the newest group to the oldest and stops at the first collision. Testing before
    // the decrement ends the unsigned countdown at 0.
    for (size_t g = end; g-- > 0;)
    {
        const int collider = HighestCollider(*groups[g], entry, input);
        if (collider >= 0)
        {
            entry.depth = collider + 1;
            break;
        }
    }
    return true;
}

int SortForBatching(const UIInstruction* input, unsigned count, UIInstruction* output)
{
    dynamic_array<OutputDepthEntry> entries(count, kMemTempAlloc);
    DepthSortGroups groups;
    unsigned i = 0;
    while (i < count)
    {
        // The depth is taken before the record's own group exists, so it is compared with earlier
        // groups.
        if (!CalculateDepth(entries[i], groups, input, static_cast<int>(i)))
        {
            ++i;
            continue;
        }
        groups.push_back(std::make_unique<DepthSortEntry>());
        DepthSortEntry& group = *groups.back();
        group.instructions.push_back(static_cast<int32_t>(i));
        group.depth = input[i].depth;
        group.rect = input[i].worldRect;
        if (input[i].nestedCanvas)
        {
            // A nested canvas covers everything and stands alone.
            group.rect = Rectf(-FLT_MAX / 2, -FLT_MAX / 2, FLT_MAX, FLT_MAX);
            ++i;
            continue;
        }
        unsigned k = i + 1;
        for (; k < count; ++k)
        {
            // A mixed group closes at 8 members, which bounds the member walk in HighestCollider.
            // A group of one material and texture may grow further, but closes at the first
            // different record once it has 8.
            if (group.mixed && group.instructions.size() >= 8)
                break;
            if (!Compatible(input[i], input[k]))
            {
                if (group.instructions.size() > 7)
                    break;
                group.mixed = true;
            }
            // A record that draws nothing gets depth -1 and is passed over without ending the
            // group.
            if (CalculateDepth(entries[k], groups, input, static_cast<int>(k)))
            {
                group.instructions.push_back(static_cast<int32_t>(k));
                group.depth = std::max(group.depth, input[k].depth);
                group.rect = Union(group.rect, input[k].worldRect);
            }
        }
        // The record that ended the group has no depth yet and starts the next one.
        i = k;
    }
    // The index breaks ties, which makes the order definite although std::sort is not stable:
    // depths 0, 5, 0 give records 0, 2, 1.
    std::sort(entries.begin(), entries.end(), [](const OutputDepthEntry& a, const OutputDepthEntry& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.instructionIndex < b.instructionIndex;
    });
    int written = 0;
    for (const OutputDepthEntry& entry : entries)
        if (entry.depth != -1)
            output[written++] = input[entry.instructionIndex];
    return written;
}
}  // namespace UI
