// One-block copies of avatar memories and the recorder's frame buffer (see
// AvatarPlayback.h).
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>
#include <limits>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
using namespace Kinetra;
using namespace Kinetra::animation;

// Lays records out front to back, each pointer's target after what was
// laid out before it, depth first. Run once without a block to measure,
// then over the block to write: both runs take the same steps, so every
// record lands where the measuring run put it.
class AvatarBlobLayout
{
public:
    // A null block selects the measuring run: sizes are added up and nothing is written. With a
    // block, the same calls copy the records into it, so the block must be at least as long as the
    // Size() of a measuring run over the same source.
    explicit AvatarBlobLayout(uint8_t* block) : m_Block(block) {}
    size_t Size() const { return m_Size; }

    AvatarMemory* Avatar(const AvatarMemory& source)
    {
        // The avatar record is placed first, at offset 0, so the address of the copy is also the
        // address of the block. That is what lets the whole copy be freed through the avatar
        // pointer.
        AvatarMemory* copy = Place(&source, 1, 16);
        // Targets are reached through source, not through copy: the bytes just copied hold
        // distances that are only right at the source's own address. The same holds in each method
        // below.
        ControllerMemory* controller = source.m_ControllerMemory.IsNull() ? nullptr : Controller(*source.m_ControllerMemory);
        if (copy != nullptr)
            copy->m_ControllerMemory = controller;
        return copy;
    }

private:
    // count records copied from source at the next multiple of alignment;
    // null while measuring. The copies' offset pointers still hold the
    // source's distances: every caller sets each of them afterwards.
    template <class T>
    T* Place(const T* source, size_t count, size_t alignment)
    {
        // The requested alignment can only be raised, never lowered below what the type needs.
        if (alignment < alignof(T))
            alignment = alignof(T);
        // Rounds the running size up to the alignment: at 20 bytes with alignment 16, (20 + 15) /
        // 16 * 16 gives offset 32, and a size already at 32 stays there. Offsets count from the
        // block's start, so they give aligned addresses because CopyBlob asks for a block aligned
        // to 16.
        m_Size = (m_Size + alignment - 1) / alignment * alignment;
        const size_t offset = m_Size;
        // The size grows before the test for a block, so the measuring and the writing run advance
        // alike.
        m_Size += sizeof(T) * count;
        if (m_Block == nullptr)
            return nullptr;
        void* target = m_Block + offset;
        memcpy(target, static_cast<const void*>(source), sizeof(T) * count);
        return static_cast<T*>(target);
    }

    template <class T>
    void Array(const BlobArray<T>& source, BlobArray<T>* copy, size_t alignment)
    {
        // A null array stays null. One with a pointer but a count of 0 adds no record bytes,
        // though the size may still be rounded up, and its copy gets a pointer that is not null.
        T* items = source.data.IsNull() ? nullptr : Place(source.data.Get(), source.count, alignment);
        if (copy != nullptr)
            copy->data = items;
    }

    ValueArray* Values(const ValueArray& source)
    {
        // The header goes first and its six arrays follow in a fixed order. While measuring, copy
        // is null, so each array gets a null destination and only its size is counted.
        ValueArray* copy = Place(&source, 1, alignof(ValueArray));
        Array(source.m_BoolValues, copy != nullptr ? &copy->m_BoolValues : nullptr, 1);
        Array(source.m_IntValues, copy != nullptr ? &copy->m_IntValues : nullptr, 4);
        Array(source.m_FloatValues, copy != nullptr ? &copy->m_FloatValues : nullptr, 4);
        Array(source.m_PositionValues, copy != nullptr ? &copy->m_PositionValues : nullptr, 16);
        Array(source.m_QuaternionValues, copy != nullptr ? &copy->m_QuaternionValues : nullptr, 16);
        Array(source.m_ScaleValues, copy != nullptr ? &copy->m_ScaleValues : nullptr, 16);
        return copy;
    }

    ValueArrayMask* Mask(const ValueArrayMask& source)
    {
        ValueArrayMask* copy = Place(&source, 1, alignof(ValueArrayMask));
        // Alignment 1 packs the mask arrays without gaps as long as their elements are single
        // bytes; Place raises it for a wider element type.
        Array(source.m_BoolValues, copy != nullptr ? &copy->m_BoolValues : nullptr, 1);
        Array(source.m_IntValues, copy != nullptr ? &copy->m_IntValues : nullptr, 1);
        Array(source.m_FloatValues, copy != nullptr ? &copy->m_FloatValues : nullptr, 1);
        Array(source.m_PositionValues, copy != nullptr ? &copy->m_PositionValues : nullptr, 1);
        Array(source.m_QuaternionValues, copy != nullptr ? &copy->m_QuaternionValues : nullptr, 1);
        Array(source.m_ScaleValues, copy != nullptr ? &copy->m_ScaleValues : nullptr, 1);
        return copy;
    }

    statemachine::StateMachineMemory* Machine(const statemachine::StateMachineMemory& source)
    {
        statemachine::StateMachineMemory* copy = Place(&source, 1, alignof(statemachine::StateMachineMemory));
        // The weight array carries no count of its own; its length is the machine's
        // m_MotionSetCount.
        float* weights = source.m_MotionSetAutoWeightArray.IsNull()
                             ? nullptr
                             : Place(source.m_MotionSetAutoWeightArray.Get(), source.m_MotionSetCount, 4);
        if (copy != nullptr)
            copy->m_MotionSetAutoWeightArray = weights;
        return copy;
    }

    // The record of one blending state is written by the array that holds
    // it; here its targets follow.
    void Blending(const BlendingState<false>& source, BlendingState<false>* copy)
    {
        // All four targets are placed before the test for a null copy, because the measuring run
        // has to count them as well.
        ValueArray* values = source.m_DynamicValuesBlending.IsNull() ? nullptr : Values(*source.m_DynamicValuesBlending);
        ValueArrayMask* mask =
            source.m_DynamicValuesBlendingMask.IsNull() ? nullptr : Mask(*source.m_DynamicValuesBlendingMask);
        MotionOutput* motion =
            source.m_MotionBlending.IsNull() ? nullptr : Place(source.m_MotionBlending.Get(), 1, 16);
        human::HumanPose* pose =
            source.m_HumanPoseBlending.IsNull() ? nullptr : Place(source.m_HumanPoseBlending.Get(), 1, 16);
        if (copy == nullptr)
            return;
        copy->m_DynamicValuesBlending = values;
        copy->m_DynamicValuesBlendingMask = mask;
        copy->m_MotionBlending = motion;
        copy->m_HumanPoseBlending = pose;
    }

    ControllerMemory* Controller(const ControllerMemory& source)
    {
        ControllerMemory* copy = Place(&source, 1, alignof(ControllerMemory));
        typedef OffsetPtr<statemachine::StateMachineMemory> MachineSlot;
        const MachineSlot* machines = source.m_StateMachineMemory.Get();
        // The table of slots is placed whole before any machine, so the slots stay next to each
        // other and the machines follow behind them.
        MachineSlot* machineCopies = machines == nullptr ? nullptr : Place(machines, source.m_StateMachineCount, 4);
        for (uint32_t i = 0; machines != nullptr && i < source.m_StateMachineCount; ++i)
        {
            // An empty slot stays empty in the copy. The assignment below must write to the slot
            // in its final place, since an offset pointer keeps a distance from its own address.
            statemachine::StateMachineMemory* machine = machines[i].IsNull() ? nullptr : Machine(*machines[i]);
            if (machineCopies != nullptr)
                machineCopies[i] = machine;
        }
        const BlendingState<false>* blending = source.m_InteruptedTransitionsBlendingStateArray.Get();
        // The blending states are copied as one array of m_LayerCount records, then each one's
        // targets are laid out and its four pointers set by Blending. The layer weights share this
        // count.
        BlendingState<false>* blendingCopies = blending == nullptr ? nullptr : Place(blending, source.m_LayerCount, 4);
        for (uint32_t i = 0; blending != nullptr && i < source.m_LayerCount; ++i)
            Blending(blending[i], blendingCopies != nullptr ? &blendingCopies[i] : nullptr);
        float* weights =
            source.m_LayerWeights.IsNull() ? nullptr : Place(source.m_LayerWeights.Get(), source.m_LayerCount, 4);
        ValueArray* values = source.m_Values.IsNull() ? nullptr : Values(*source.m_Values);
        if (copy == nullptr)
            return nullptr;
        // Until these assignments run, the copied pointers hold distances taken from the source
        // and must not be followed.
        copy->m_StateMachineMemory = machineCopies;
        copy->m_InteruptedTransitionsBlendingStateArray = blendingCopies;
        copy->m_LayerWeights = weights;
        copy->m_Values = values;
        return copy;
    }

    uint8_t* m_Block;
    size_t m_Size = 0;
};
}

AvatarMemory* CopyBlob(const AvatarMemory& source, memory::Allocator& allocator, uint32_t& size)
{
    // The measuring run gives the exact length, so a single allocation is enough.
    AvatarBlobLayout measure(nullptr);
    measure.Avatar(source);
    // The length is handed out in 32 bits. A larger one is refused before the cast below could cut
    // it short, and size 0 tells this case from a refused allocation.
    if (measure.Size() > std::numeric_limits<uint32_t>::max())
    {
        ErrorString("An avatar memory is too large to be copied.");
        size = 0;
        return nullptr;
    }
    // Set before the allocation, so that the caller learns the needed length even if the allocator
    // returns null.
    size = static_cast<uint32_t>(measure.Size());
    void* block = allocator.Allocate(measure.Size(), 16);
    if (block == nullptr)
        return nullptr;
    AvatarBlobLayout write(static_cast<uint8_t*>(block));
    return write.Avatar(source);
}

AvatarPlayback::AvatarPlayback(MemLabelId label) : m_Frames(label), m_Allocator(label) {}

// The frames hold plain pointers, so their memories are freed here, while both the array and the
// allocator still exist.
AvatarPlayback::~AvatarPlayback() { Clear(); }

void AvatarPlayback::Clear()
{
    for (AvatarFrame& frame : m_Frames)
        DestroyAvatarMemory(frame.m_Memory, m_Allocator);
    m_Frames.clear();
}

void AvatarPlayback::SetFrameCount(int frameCount)
{
    // The old frames are freed before the count and the indices change. A ring then gets all its
    // entries at once, while an unbounded recording starts empty and grows in RecordFrame.
    Clear();
    m_FrameCount = frameCount;
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
    if (frameCount > 0)
        m_Frames.resize_initialized(static_cast<size_t>(frameCount));
}

int AvatarPlayback::Next(int index) const
{
    // With 3 frames, index 2 is followed by 0, and the start value -1 leads to 0 in both modes.
    // Without a ring the index simply counts up.
    return m_FrameCount > 0 ? (index + 1) % m_FrameCount : index + 1;
}

void AvatarPlayback::RecordFrame(float deltaTime, const AvatarMemory& memory)
{
    if (m_FrameCount == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        return;
    }
    AvatarFrame frame;
    // The time builds on the frame at the cursor, so it has to be read before the cursor moves.
    // The first frame gets time 0, whatever deltaTime is.
    frame.m_Time = m_StartIndex == -1 || !Holds(m_CursorIndex) ? 0.0f : m_Frames[m_CursorIndex].m_Time + deltaTime;
    uint32_t size = 0;
    // The copy can be null when the allocation fails; the frame is stored all the same and keeps
    // its time.
    frame.m_Memory = CopyBlob(memory, m_Allocator, size);
    m_CursorIndex = Next(m_CursorIndex);
    // When the cursor catches up with the oldest frame, the start moves on by one. With 3 frames,
    // the fourth recording lands on index 0 and the start becomes 1. On the first recording this
    // step takes the start from -1 to 0.
    if (m_CursorIndex == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_CursorIndex;
    // A ring emptied by Clear gets its entries back.
    if (m_FrameCount > 0 && m_Frames.size() < static_cast<size_t>(m_FrameCount))
        m_Frames.resize_initialized(static_cast<size_t>(m_FrameCount));
    // Recording on after playback moved the cursor back replaces the frame
    // there, so the newest frame is the one at the stop index.
    if (Holds(m_CursorIndex))
    {
        // The entry's previous memory belongs to this buffer and must be freed before the pointer
        // is overwritten.
        DestroyAvatarMemory(m_Frames[m_CursorIndex].m_Memory, m_Allocator);
        m_Frames[m_CursorIndex] = frame;
    }
    else
    {
        // Without a ring the new frame goes at the end, and both indices are set to the position
        // push_back is about to fill.
        m_CursorIndex = m_StopIndex = static_cast<int32_t>(m_Frames.size());
        m_Frames.push_back(frame);
    }
}

const AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime)
{
    if (m_StartIndex == -1 || !Holds(m_StartIndex))
        return nullptr;
    // The oldest frame is the fallback when time lies before everything recorded.
    int picked = m_StartIndex;
    int index = m_StartIndex;
    // Bounded by the entries, whatever the indices say.
    for (size_t steps = 0; steps < m_Frames.size() && Holds(index); ++steps)
    {
        // The walk goes from oldest to newest and keeps the last match. For times 0, 0.5 and 1.0,
        // asking for 0.7 picks the second frame, and asking for 5 picks the third.
        if (m_Frames[index].m_Time <= time)
            picked = index;
        if (index == m_StopIndex)
            break;
        index = Next(index);
    }
    // Playback moves the cursor too, so a later RecordFrame continues from the frame played last.
    m_CursorIndex = picked;
    frameTime = m_Frames[picked].m_Time;
    return m_Frames[picked].m_Memory;
}

float AvatarPlayback::CursorTime() const { return Holds(m_CursorIndex) ? m_Frames[m_CursorIndex].m_Time : -1.0f; }

float AvatarPlayback::StopTime() const
{
    return m_CursorIndex != -1 && Holds(m_StopIndex) ? m_Frames[m_StopIndex].m_Time : -1.0f;
}
