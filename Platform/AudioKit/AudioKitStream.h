// Streamed sounds: PCM that a sound receives while it plays, read through
// the caller's file callbacks (a file that may still be arriving, such as
// a download) or produced by the caller's PCM read callback. A file stream
// keeps what it decoded, so a voice can seek back; a voice that catches up
// with the end of what arrived waits there and goes on when more comes.
// A PCM stream is live: it keeps only the frames its voice has not passed
// (its memory stays that of a few reads however long it plays), it plays
// in one voice at a time, and a new voice starts on what the next read
// gives.
//
// A stream is filled under the system's lock by the render that mixes its
// voice (the device's thread, or the update of the no-sound output): the
// callbacks run on that thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace AudioKit
{
class SoundStream
{
public:
    virtual ~SoundStream() = default;

    // Decodes until at least frames frames are held, nothing more is there
    // yet, or the stream has ended.
    virtual void Fill(uint64_t frames) = 0;

    // The frames held: from frame First() (0 unless the stream is live) up
    // to Frames(), the count made so far.
    const float* Samples() const { return m_Samples.data(); }
    uint64_t First() const { return m_First; }
    uint64_t Frames() const { return m_Frames; }
    // Nothing more will come: the file ended, was damaged, or its length
    // reached the kit's limit; a PCM read failed; the sound was released.
    bool Finished() const { return m_Finished; }
    void End() { m_Finished = true; }
    // A live stream lets go of the frames before this one; others keep all.
    bool Live() const { return m_Live; }
    void Discard(uint64_t before);
    // A seek that the stream's source makes itself (a PCM stream with a
    // set-position callback): the frames held are let go, the source is
    // told, and the next read gives what follows position. kErrInvalidParam
    // for a stream that cannot.
    virtual bool CanReposition() const { return false; }
    virtual Result Reposition(unsigned int position);
    // The length the stream announced (its header's), else what it holds.
    uint64_t LengthFrames() const { return m_AnnouncedFrames > 0 ? m_AnnouncedFrames : m_Frames; }
    int Channels() const { return m_Channels; }
    int SampleRate() const { return m_SampleRate; }
    int Type() const { return m_Type; }
    int Format() const { return m_Format; }
    int Bits() const { return m_Bits; }

protected:
    void Append(const float* samples, uint64_t frames);

    std::vector<float> m_Samples;
    uint64_t m_First = 0;
    uint64_t m_Frames = 0;
    uint64_t m_AnnouncedFrames = 0;
    bool m_Finished = false;
    bool m_Live = false;
    int m_Channels = 0;
    int m_SampleRate = 0;
    int m_Type = kTypeUnknown;
    int m_Format = kFormatNone;
    int m_Bits = 0;
};

// Opens the file through the callbacks of info and reads until its header
// is known: kErrNotReady while the bytes for it have not arrived (the file
// is closed again), kErrFormat or kErrFileBad when the whole file is there
// and is no sound. A raw file takes its channels, rate and format from
// info.
Result OpenFileStream(const char* name, const CreateSoundExInfo& info, bool raw, std::unique_ptr<SoundStream>& out);

// Reads the whole file through the callbacks of info into bytes: kErrNotReady
// when it has not all arrived.
Result ReadWholeUserFile(const char* name, const CreateSoundExInfo& info, std::vector<unsigned char>& bytes);

// A live stream of PCM in info's format (8, 16, 24, 32-bit integers or
// floats), channels (1 to 8) and rate (1 to 384000), asked of the PCM read
// callback for sound in reads of info.decodebuffersize bytes, rounded down
// to whole frames (1024 frames when 0, at most kMaxPCMReadFrames). A read
// that answers kErrNotReady gives nothing this time (its voice waits); any
// other answer but kOK ends the stream. Channels, rate or a read outside
// these are kErrInvalidParam; a format that is no PCM is kErrFormat.
constexpr unsigned int kMaxPCMReadFrames = 65536;
Result OpenPCMStream(Sound* sound, const CreateSoundExInfo& info, std::unique_ptr<SoundStream>& out);

// The whole of info.length bytes (rounded down to whole frames) of that
// PCM, read at once into samples (floats, interleaved), with its format
// and bits: kErrInvalidParam for less than a frame, kErrFileTooLarge past
// the kit's sample limit, kErrFileBad when the callback gives fewer.
Result ReadWholePCM(Sound* sound, const CreateSoundExInfo& info, std::vector<float>& samples, uint64_t& frames,
                    int& format, int& bits);
}  // namespace AudioKit
