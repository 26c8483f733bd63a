// The animator's recorder: relocatable one-block copies of an avatar memory
// (with everything it points at), and the buffer of time-stamped copies
// that recording fills and playback picks from.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/Kinetra/animation/avatar.h"

// The avatar memory laid out in one block from the allocator, its offset
// pointers inside the block, so one DestroyAvatarMemory frees it whole.
// size gets the block's length also when the allocator refuses it (the
// caller can then ask for a block that fits); null then.
Kinetra::animation::AvatarMemory* CopyBlob(const Kinetra::animation::AvatarMemory& source,
                                           Kinetra::memory::Allocator& allocator, uint32_t& size);

struct AvatarFrame
{
    Kinetra::animation::AvatarMemory* m_Memory = nullptr;
    float m_Time = 0.0f;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemLabelId label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Frees every recorded memory; the indices stay as they are.
    void Clear();
    // Nothing else in this engine starts a recording: frameCount above 0 is
    // a ring of that many frames, anything else but −1 records without
    // bound, −1 refuses recording. Drops what was recorded.
    void SetFrameCount(int frameCount);
    void RecordFrame(float deltaTime, const Kinetra::animation::AvatarMemory& memory);
    // The recorded memory for time (the latest frame not after it), or null
    // when nothing is recorded; frameTime gets that frame's time.
    const Kinetra::animation::AvatarMemory* PlayFrame(float time, float& frameTime);
    // −1 while nothing was recorded or played.
    float CursorTime() const;
    float StopTime() const;

    int GetFrameCount() const { return m_FrameCount; }
    int GetStartIndex() const { return m_StartIndex; }
    int GetStopIndex() const { return m_StopIndex; }
    int GetCursorIndex() const { return m_CursorIndex; }
    const dynamic_array<AvatarFrame>& GetFrames() const { return m_Frames; }
    const Kinetra::memory::KinetraAllocator& GetAllocator() const { return m_Allocator; }

private:
    int Next(int index) const;
    bool Holds(int index) const { return index >= 0 && static_cast<size_t>(index) < m_Frames.size(); }

    dynamic_array<AvatarFrame> m_Frames;
    int32_t m_FrameCount = -1;
    int32_t m_StartIndex = -1;
    int32_t m_StopIndex = -1;
    int32_t m_CursorIndex = -1;
    Kinetra::memory::KinetraAllocator m_Allocator;
};
