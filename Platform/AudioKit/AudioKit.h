// The audio kit: the sound system the engine's audio classes drive. A
// system owns sounds (decoded PCM), up to its channel count of voices, a
// tree of channel groups with volumes and DSP chains, a 64-bit DSP clock
// counting output frames, the 3D listener and the roll-off callback, and
// one output (a device, or the no-sound output whose clock the caller's
// update pumps).
//
// Sections: result codes and their texts; modes and time units; memory
// hooks; file and PCM callbacks; Sound (decoded whole, or a stream,
// AudioKitStream.h); Channel (a handle with a generation: a voice that ended,
// was stopped or stolen answers kErrInvalidHandle through every old
// handle, and a handle is never reused); ChannelGroup; DSP; System.
//
// Threads: every call takes the system's lock, which the mixer holds while
// it renders a block; the lock is recursive, so the callbacks the mixer or
// the update make (roll-off, DSP read) may call back into the kit, start
// and stop voices, and the walk over voices stays valid (voices live in a
// fixed table, a walk reads each slot's state afresh). A DSP read may give
// the lock up for a while (System::ScopedUnlock); renders are kept one at
// a time by a lock of their own, taken first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AudioKit
{
// Result codes. The numbers are those the engine tests (end of file, seek,
// unsupported format, invalid handle, invalid parameter, not ready).
enum Result
{
    kOK = 0,
    kErrChannelAlloc = 3,
    kErrDSPNotFound = 9,
    kErrFileBad = 14,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFileTooLarge = 24,
    kErrFormat = 25,
    kErrInitialization = 33,
    kErrInitialized = 34,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrUninitialized = 79,
};
// The text of a result; "Unknown error." for a code the kit does not know.
const char* ResultText(int result);

// Creation and channel modes (bit values).
enum Mode : uint32_t
{
    kModeDefault = 0,
    kLoopOff = 0x1,
    kLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kHardware = 0x20,
    kSoftware = 0x40,
    kCreateStream = 0x80,
    kCreateSample = 0x100,
    kCreateCompressedSample = 0x200,
    kOpenUser = 0x400,
    kOpenMemory = 0x800,
    kOpenRaw = 0x1000,
    kAccurateTime = 0x4000,
    kMPEGSearch = 0x8000,
    kIgnoreTags = 0x2000000,
    kCustomRolloff3D = 0x4000000,
    kUnicode = 0x1000000,
    kOpenMemoryPoint = 0x10000000,
};

enum TimeUnit : uint32_t
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
    kTimeUnitRawBytes = 8,
};

enum OutputType
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 2,
};

enum SpeakerMode
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeSRS5_1Matrix = 7,
};

// Sound formats and types the kit reports.
enum SoundFormat
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};
enum SoundType
{
    kTypeUnknown = 0,
    kTypeAIFF = 2,
    kTypeFLAC = 7,
    kTypeMPEG = 13,
    kTypeOggVorbis = 14,
    kTypeRaw = 16,
    kTypeUser = 19,
    kTypeWAV = 20,
};

// Memory hooks: the kit's sample and stream buffers go through them when
// set. The type tells what the block holds.
enum MemoryType : uint32_t
{
    kMemoryNormal = 0,
    kMemoryStreamFile = 1,
    kMemoryStreamDecode = 2,
    kMemorySampledata = 4,
    kMemoryDSPBuffer = 8,
};
typedef void* (*MemoryAllocCallback)(unsigned int size, uint32_t type, const char* source);
typedef void* (*MemoryReallocCallback)(void* ptr, unsigned int size, uint32_t type, const char* source);
typedef void (*MemoryFreeCallback)(void* ptr, uint32_t type, const char* source);
Result Memory_Initialize(MemoryAllocCallback alloc, MemoryReallocCallback realloc, MemoryFreeCallback free,
                         uint32_t typeMask);
// The level of the kit's own console messages (0: none).
Result Debug_SetLevel(int level);

struct Vector
{
    float x = 0, y = 0, z = 0;
};

class System;
class ChannelGroup;
class DSP;
class Effect;
class Reverb;
class Sound;

// A file the caller serves: open gives the file's size (as far as it is
// known), a handle and user data, which the others receive; read copies up
// to size bytes from the read position on and says how many it copied
// (kErrFileEOF when fewer than asked, kErrNotReady when none are there
// yet); seek moves the read position.
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                   void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                   void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userData);
// The PCM of a user-read stream: fills length bytes (whole frames of the
// stream's format) and answers kOK; kErrNotReady gives nothing this time
// (the voice waits and asks again in a later block); any other answer ends
// the stream. Called on the mixing thread with the system's lock held; it
// may stop the voice or release the sound.
typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned int length);
// A seek on a channel of a user-read stream: the caller's PCM moves to
// position (frames with kTimeUnitPCM) and the next read starts there. Same
// thread and lock as a seek's caller.
typedef Result (*PCMSetPositionCallback)(Sound* sound, int subsound, unsigned int position, uint32_t timeUnit);

// What createSound reads besides the mode; zero means "not given".
struct CreateSoundExInfo
{
    int cbsize = sizeof(CreateSoundExInfo);
    unsigned int length = 0;  // bytes of memory data
    unsigned int fileoffset = 0;
    int numchannels = 0;
    int defaultfrequency = 0;
    int format = 0;
    // Bytes a stream reads from its file, or asks of its PCM callback, at a
    // time: always bytes (a PCM read is rounded down to whole frames, and
    // is at most 65536 frames); the kit's own when 0.
    unsigned int decodebuffersize = 0;
    int suggestedsoundtype = 0;
    // With all four set, the sound's file is read through them (the name
    // is given to open), as a whole or, with kCreateStream, while it plays.
    FileOpenCallback useropen = nullptr;
    FileCloseCallback userclose = nullptr;
    FileReadCallback userread = nullptr;
    FileSeekCallback userseek = nullptr;
    // With kOpenUser: the PCM is made by this, while it plays with
    // kCreateStream, else length bytes of it at once when it is created.
    PCMReadCallback pcmreadcallback = nullptr;
    PCMSetPositionCallback pcmsetposcallback = nullptr;
    void* userdata = nullptr;
};

class SoundStream;

class Sound
{
public:
    Result release();
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode) const;
    Result getLength(unsigned int* length, uint32_t timeUnit) const;
    Result getFormat(int* type, int* format, int* channels, int* bits) const;
    Result getDefaults(float* frequency, int* priority) const;
    Result setDefaults(float frequency, int priority);
    Result getUserData(void** userData) const;
    Result setUserData(void* userData);

    // Decoded PCM: 32-bit floats interleaved by channel. Of a stream: what
    // it has decoded so far, GetFrameCount() frames; a PCM stream keeps
    // only those its voice has not passed, and GetSamples() starts at the
    // first of them.
    const float* GetSamples() const;
    int GetChannelCount() const { return m_Channels; }
    uint64_t GetFrameCount() const;
    bool IsStream() const { return m_Stream != nullptr; }

private:
    friend class System;
    friend class Channel;
    Sound() = default;
    ~Sound();

    // The PCM of a stream grows as it plays; the voice's mix asks for it.
    std::unique_ptr<SoundStream> m_Stream;

    System* m_System = nullptr;
    float* m_Samples = nullptr;
    uint64_t m_Frames = 0;
    int m_Channels = 0;
    int m_Type = 0;
    int m_Format = 0;
    int m_Bits = 0;
    float m_Frequency = 0;
    int m_Priority = 128;
    uint32_t m_Mode = 0;
    void* m_UserData = nullptr;
};

// The fastest a voice plays: over 20 times the fastest sound's own rate
// and a couple of hundred times an output's, so that what a voice reads of
// its sound in one block stays a count of frames.
constexpr float kMostVoiceFrequency = 1.0e7f;

// A voice's handle: the system, the voice's slot and the generation the
// slot had when the voice started. A null handle answers kErrInvalidParam.
class Channel
{
public:
    Channel() = default;
    explicit operator bool() const { return m_System != nullptr; }
    bool operator==(const Channel& other) const = default;

    Result stop() const;
    Result isPlaying(bool* playing) const;
    Result setPaused(bool paused) const;
    Result getPaused(bool* paused) const;
    Result setChannelGroup(ChannelGroup* group) const;
    Result getChannelGroup(ChannelGroup** group) const;
    Result setMode(uint32_t mode) const;
    Result getMode(uint32_t* mode) const;
    Result setUserData(void* userData) const;
    Result getUserData(void** userData) const;
    Result setPosition(unsigned int position, uint32_t timeUnit) const;
    Result getPosition(unsigned int* position, uint32_t timeUnit) const;
    // A start on the DSP clock (delay type 1): the voice stays silent until
    // the clock reaches hi:lo and starts on that very output frame.
    Result setDelay(int delayType, unsigned int hi, unsigned int lo) const;
    Result getDelay(int delayType, unsigned int* hi, unsigned int* lo) const;
    Result setVolume(float volume) const;
    Result getVolume(float* volume) const;
    Result getCurrentSound(Sound** sound) const;
    // The rate the voice plays its sound at; negative rates hold it, and
    // rates above kMostVoiceFrequency (a script's pitch may be any number)
    // play at that rate.
    Result setFrequency(float frequency) const;
    Result getFrequency(float* frequency) const;
    Result setPan(float pan) const;
    Result setPriority(int priority) const;
    Result getPriority(int* priority) const;
    Result setMute(bool mute) const;
    Result set3DMinMaxDistance(float minDistance, float maxDistance) const;
    Result set3DDopplerLevel(float level) const;
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume) const;
    Result set3DConeOrientation(const Vector& orientation) const;
    Result set3DAttributes(const Vector* position, const Vector* velocity) const;
    Result get3DAttributes(Vector* position, Vector* velocity) const;
    Result set3DPanLevel(float level) const;
    Result set3DSpread(float angle) const;
    // The room level of the voice's reverb send (millibels; -10000 is off).
    Result setReverbRoom(int room) const;

private:
    friend class System;
    Channel(System* system, uint32_t slot, uint32_t generation) : m_System(system), m_Slot(slot), m_Generation(generation) {}

    System* m_System = nullptr;
    uint32_t m_Slot = 0;
    uint32_t m_Generation = 0;
};

// A custom DSP's read: 'in' and 'out' hold length frames of the given
// channel counts (interleaved floats). Called on the mixer's thread with
// the system's lock held.
typedef Result (*DSPReadCallback)(DSP* dsp, float* in, float* out, unsigned int length, int inChannels,
                                  int outChannels);

struct DSPDescription
{
    std::string name;
    DSPReadCallback read = nullptr;
    void* userdata = nullptr;
};

// A unit of a group's DSP chain: a custom read callback, or one of the
// kit's built-in effects (AudioKitEffects.h; a type the kit does not have
// passes the block through unchanged).
class DSP
{
public:
    Result release();
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;
    Result getUserData(void** userData) const;
    Result setUserData(void* userData);

private:
    friend class System;
    friend class ChannelGroup;
    DSP();

public:
    ~DSP();

private:

    System* m_System = nullptr;
    ChannelGroup* m_Owner = nullptr;
    std::unique_ptr<Effect> m_Effect;
    DSPReadCallback m_Read = nullptr;
    void* m_UserData = nullptr;
    int m_Type = 0;
    bool m_Bypass = false;
    bool m_Active = true;
    std::vector<float> m_Parameters;
};

class ChannelGroup
{
public:
    // The child is taken out of its old parent first.
    Result addGroup(ChannelGroup* child);
    // The unit is appended to the end of the chain (it is taken out of any
    // other chain first).
    Result addDSP(DSP* dsp);
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setMute(bool mute);
    Result setPaused(bool paused);
    // The master group is never released. Children go to the master group,
    // voices of the group to the master group.
    Result release();
    Result getName(std::string* name) const;
    Result getParent(ChannelGroup** parent) const;

private:
    friend class System;
    friend class DSP;
    friend Result System_Create(System** system);
    ChannelGroup() = default;

    System* m_System = nullptr;
    std::string m_Name;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    std::vector<DSP*> m_DSPs;
    float m_Volume = 1;
    bool m_Mute = false;
    bool m_Paused = false;
    // Mixing scratch: the group's block before its chain and volume.
    std::vector<float> m_Mix;
};

// A 3D reverb's properties (levels in millibels, times in seconds,
// references in hertz, diffusion and density in percent).
struct ReverbProperties
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1;
    int Room = -10000;
    int RoomHF = -10000;
    int RoomLF = 0;
    float DecayTime = 1;
    float DecayHFRatio = 1;
    float DecayLFRatio = 1;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0;
    float HFReference = 5000;
    float LFReference = 250;
    float Diffusion = 0;
    float Density = 0;
    unsigned int Flags = 0;
};

// A reverb placed in the scene: the voices' reverb sends pass through its
// room effect, fully while the listener is within the minimum distance of
// its position, fading linearly to nothing at the maximum distance.
class Reverb
{
public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result get3DAttributes(Vector* position, float* minDistance, float* maxDistance) const;
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties) const;
    Result setActive(bool active);
    Result getActive(bool* active) const;
    // The weight the last block gave the reverb at the listener's place.
    float GetMixWeight() const;

private:
    friend class System;
    Reverb();

public:
    ~Reverb();

private:

    System* m_System = nullptr;
    Vector m_Position;
    float m_MinDistance = 0, m_MaxDistance = 0;
    ReverbProperties m_Properties;
    bool m_Active = true;
    float m_Weight = 0;
    std::vector<float> m_Parameters;
    std::unique_ptr<Effect> m_Effect;
};

// The roll-off callback: the attenuation of a 3D voice at a distance.
typedef float (*RolloffCallback)(Channel channel, float distance);
// The system callback: type 0 is "the device list changed".
typedef Result (*SystemCallback)(System* system, int type, void* data1, void* data2);

// An output: where rendered blocks go. A device output pulls blocks on
// its own thread; the no-sound output renders only when update pumps it.
class Output
{
public:
    virtual ~Output() = default;
    virtual Result Start(System& system, int rate, int channels, unsigned int blockFrames) = 0;
    virtual void Stop() = 0;
    // Whether the system's update renders the blocks that are due.
    virtual bool IsPumped() const = 0;
};

class System
{
public:
    ~System();

    // The outputs the kit may open. Without leave (the default: tests, the
    // headless player, --mute) the kit reports no driver and never touches
    // a sound device.
    static void SetDeviceOutputAllowed(bool allowed);
    static bool IsDeviceOutputAllowed();

    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverCaps(int driver, unsigned int* caps, int* outputRate, int* speakerMode);
    Result setOutput(int output);
    Result getOutput(int* output) const;
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode) const;
    Result setDSPBufferSize(unsigned int length, int count);
    Result getDSPBufferSize(unsigned int* length, int* count) const;
    Result setStreamBufferSize(unsigned int size, uint32_t timeUnit);
    Result setSoftwareFormat(int sampleRate);
    Result getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const;
    Result init(int maxChannels, unsigned int flags, void* extraDriverData);
    Result close();
    Result release();
    Result update();

    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    Result get3DListenerAttributes(int listener, Vector* position, Vector* velocity, Vector* forward, Vector* up);

    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createDSP(const DSPDescription& description, DSP** dsp);
    Result createDSPByType(int type, DSP** dsp);
    Result createReverb(Reverb** reverb);

    // Decodes the whole file: a path (UTF-8), or memory when the mode has
    // kOpenMemory or kOpenMemoryPoint (exinfo->length bytes at data), or a
    // file the caller serves through exinfo's file callbacks (the name is
    // given to them). With those callbacks and kCreateStream the sound is a
    // stream decoded while it plays (kErrNotReady until its header has
    // arrived); with kOpenUser and kCreateStream a live stream of the PCM
    // that exinfo's read callback makes (exinfo's format, channels and
    // rate; it never loops), which nameOrData plays no part in; with
    // kOpenUser alone a sample of exinfo->length bytes of that PCM, read
    // here, on the calling thread, with the system's lock held.
    Result createSound(const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    // A voice for the sound on a free slot, else on the slot of the least
    // important playing voice when that is less important than the sound
    // (a higher priority number; the oldest among equals). A PCM stream
    // plays in one voice at a time: an earlier voice of it ends.
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result getChannelsPlaying(int* count);

    // Output frames rendered so far.
    Result getDSPClock(unsigned int* hi, unsigned int* lo);

    // The no-sound output's clock, in seconds: update renders the blocks
    // that are due by it. Without one it follows the steady clock.
    void SetPumpClock(std::function<double()> clock);
    // Renders frames at once, whatever the output (tests, benchmarks).
    void Render(float* out, unsigned int frames);
    // Every block the system renders is appended here too (tests).
    void SetRecorder(std::vector<float>* interleaved);

    std::recursive_mutex& GetLock() { return m_Lock; }

    // Inside a DSP read: gives up the system's lock for the scope, for
    // work that must not hold it (script code, which takes the engine's
    // own locks, while other threads may hold those and wait for the
    // kit). Renders stay one at a time; other threads may change voices,
    // groups and units meanwhile: released groups and units outlive the
    // block, and the walk reads the chains afresh.
    class ScopedUnlock
    {
    public:
        explicit ScopedUnlock(System& system) : m_System(system) { m_System.m_Lock.unlock(); }
        ~ScopedUnlock() { m_System.m_Lock.lock(); }
        ScopedUnlock(const ScopedUnlock&) = delete;
        ScopedUnlock& operator=(const ScopedUnlock&) = delete;

    private:
        System& m_System;
    };

private:
    friend Result System_Create(System** system);
    friend class Channel;
    friend class ChannelGroup;
    friend class DSP;
    friend class Sound;
    friend class Reverb;
    System() = default;

    struct Voice;
    // Streams: a file read through the caller's callbacks as it plays, and
    // PCM made by the caller's read callback; the made sound joins the
    // system's list.
    Result createFileStream(const char* name, uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result createUserStream(uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Result createUserSample(uint32_t mode, const CreateSoundExInfo* exinfo, Sound** sound);
    Sound* AdoptStreamSound(Sound* made, uint32_t mode, void* userData);
    Voice* VoiceOf(const Channel& channel, Result& result);
    Result StartVoice(int slot, Sound* sound, DSP* dsp, bool paused, Channel* channel);
    int ChooseSlot(int priority);
    void FreeVoice(Voice& voice);
    void ForgetSound(Sound* sound);
    void ForgetGroup(ChannelGroup* group);
    void Update3D();
    void RenderBlockLocked(float* out, unsigned int frames);
    void MixGroup(ChannelGroup& group, unsigned int frames, uint64_t clock);
    void MixVoice(Voice& voice, float* out, unsigned int frames, uint64_t clock);
    void MixReverbs(float* mix, unsigned int frames);
    float GroupChainVolume(const ChannelGroup* group) const;
    void* Allocate(size_t bytes, uint32_t type);
    void Free(void* block, uint32_t type);
    void Pump();
    friend class SDLOutput;
    void RenderDeviceBlock(float* out, unsigned int frames) { Render(out, frames); }

    std::recursive_mutex m_Lock;
    // Held by a render (before the lock): one block at a time, also while
    // a read has given up the lock.
    std::recursive_mutex m_RenderLock;
    bool m_Initialized = false;
    int m_Output = kOutputAutoDetect;
    int m_SpeakerMode = kSpeakerModeStereo;
    int m_SampleRate = 44100;
    int m_OutputChannels = 2;
    unsigned int m_BlockFrames = 1024;
    int m_BlockCount = 4;
    uint64_t m_Clock = 0;
    // The output's limiter: the gain that keeps every sample within full
    // scale, back at 1 once the peaks have passed.
    float m_LimiterGain = 1;
    std::vector<Voice> m_Voices;
    // Above every generation any slot has had: an init starts its slots
    // there, so no handle given out before a close names a later voice.
    uint32_t m_GenerationFloor = 0;
    uint64_t m_StartCounter = 0;
    std::unique_ptr<ChannelGroup> m_Master;
    std::vector<std::unique_ptr<ChannelGroup>> m_Groups;
    std::vector<std::unique_ptr<DSP>> m_DSPs;
    std::vector<Sound*> m_Sounds;
    std::unique_ptr<Output> m_Device;
    SystemCallback m_Callback = nullptr;
    RolloffCallback m_Rolloff = nullptr;
    float m_DopplerScale = 1, m_DistanceFactor = 1, m_RolloffScale = 1;
    Vector m_ListenerPosition, m_ListenerVelocity;
    Vector m_ListenerForward{0, 0, 1}, m_ListenerUp{0, 1, 0};
    std::function<double()> m_PumpClock;
    double m_PumpStart = -1;
    std::vector<float>* m_Recorder = nullptr;
    std::vector<float> m_Scratch;
    // While a block is mixed, released groups and units wait here.
    bool m_Mixing = false;
    std::vector<std::unique_ptr<ChannelGroup>> m_DeadGroups;
    std::vector<std::unique_ptr<DSP>> m_DeadDSPs;
    // Sounds released by their own stream's read, freed after the block.
    std::vector<Sound*> m_DeadSounds;
    // 3D reverbs, and the voices' sends to them while a block is mixed.
    std::vector<std::unique_ptr<Reverb>> m_Reverbs;
    std::vector<float> m_ReverbSend;
    std::vector<float> m_VoiceScratch;
};

Result System_Create(System** system);
}  // namespace AudioKit
