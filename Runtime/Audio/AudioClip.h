// AudioClip: the asset of one sound. It holds the encoded file bytes the
// data folder supplies, the kit's sound made from them and the facts read
// back from the sound, and hands paused channels to the sources that play
// it. A clip whose bytes the kit refuses has no sound: length 0, nothing
// plays, and one error names the clip and the reason.
//
// A clip may instead take its data from outside its stored fields: from a
// web request, whose bytes the kit reads through the clip's file callbacks
// while they arrive (streaming) or once the download is done, or from a
// movie's sound track, whose PCM the movie queues in the clip.
//
// Or its samples come from script code: a user sound, whose PCM the kit
// asks of the clip's script reader (32-bit floats interleaved by channel)
// while it plays, or all at once when it is made.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

class AudioSource;
class WWW;
struct AudioScriptFilterCall;
struct ScriptingDomain;
// The movie playback a clip's sound track comes from (Runtime/Video).
class MoviePlayback;

class AudioClip : public NamedObject
{
    VX_DECLARE_OBJECT(AudioClip, NamedObject, 83, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioClip)
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    // Load modes of m_Stream.
    enum
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisc = 2,
    };

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(4);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_3D, "m_3D");
        transfer.Transfer(m_UseHardware, "m_UseHardware");
        transfer.Align();
        transfer.Transfer(m_Stream, "m_Stream");
        // A clip streamed from disc whose file has a resource stream keeps
        // only where its bytes lie there (size, then offset) in place of
        // the bytes; the kit then reads them from that file.
        if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
        {
            if (m_Stream == kStreamFromDisc && ReadStreamedDataPlace(transfer.GetCachedReader(), transfer))
                return;
        }
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;

    bool LoadSound();
    bool ReadyToPlay();
    AudioKit::Channel CreateChannel(AudioSource* source);
    float GetLengthSec() const;
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    bool Is3D() const { return m_3D; }
    void Set3D(bool threeD);
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    bool IsLoaded() const { return m_Loaded; }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    void Reload();
    void Cleanup();

    // Copies the bytes and makes the sound; true when the kit took them.
    // What the data builder and code-made clips use.
    bool SetAudioData(const uint8_t* data, size_t size, bool threeD, bool useHardware, int streamMode, int type,
                      int format);

    uint32_t GetMode() const;
    AudioKit::CreateSoundExInfo GetExInfo() const;

    static int GetFormatFromExtension(const std::string& extension);
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    // Binds the clip to a web request (stream: play while it downloads;
    // compressed: keep it compressed in memory; type 0: from the URL's
    // extension) and, when given, to a movie. False, with an error, when
    // the request's audio cannot be made a clip.
    bool InitStream(WWW* streamData, MoviePlayback* movie, bool stream = false, bool compressed = false,
                    int type = 0);
    bool HasExternalData() const { return m_ExternalStream; }
    WWW* GetStreamData() const { return m_StreamData; }
    bool IsStreamingWhileDownloading() const { return m_StreamData != nullptr && m_StreamWhileDownloading; }

    // The kit's file callbacks over a web request's downloaded bytes: the
    // name open receives is the request; the handle is the request and the
    // user data a cursor. They run on the kit's threads, holding the
    // request's partial-data lock while they read.
    static AudioKit::Result WWWOpen(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                    void** userData);
    static AudioKit::Result WWWClose(void* handle, void* userData);
    static AudioKit::Result WWWRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                    void* userData);
    static AudioKit::Result WWWSeek(void* handle, unsigned int position, void* userData);

    // The movie the clip's sound track comes from (null: none).
    MoviePlayback* GetMoviePlayback() const { return m_MoviePlayback; }
    // The movie goes: nothing more comes into the queue, and the clip's
    // stream waits in silence.
    void UnbindMovie(const MoviePlayback* movie);
    // The PCM queue (16-bit samples of the clip's rate and channels): the
    // movie appends, the kit's stream read takes exactly what it asks for
    // or nothing. Any thread; the clip's mutex guards it.
    void QueueAudioData(const void* data, size_t bytes);
    bool GetQueuedAudioData(void* data, size_t bytes);
    size_t GetQueuedAudioBytes() const;
    void ClearQueuedAudioData();
    // The kit's PCM read of a movie clip's stream (the clip is the sound's
    // user data): exactly size bytes from the front of the queue, or
    // kErrNotReady while fewer are there.
    static AudioKit::Result pcmread(AudioKit::Sound* sound, void* data, unsigned int size);

    // Makes the clip a user sound of channels x samplesPerChannel float
    // samples at frequency: a stream the kit reads while it plays, else a
    // sample read whole now. The script domain and the clip's two script
    // entry points are taken now, on the calling thread. False, with an
    // error, when the clip's script side is missing or the kit refuses.
    bool SetUserSound(int channels, int frequency, unsigned int samplesPerChannel, bool stream = true);
    bool IsUserSound() const { return m_UserSound; }
    // The script method and context of one of the two callbacks (reader, or
    // set-position); false when the clip is no user sound.
    bool FillScriptCall(bool reader, AudioScriptFilterCall& call, ScriptingDomain*& domain) const;

    // The kit's PCM read and seek of a user sound (the clip is the sound's
    // user data): they run the clip's script reader or position callback on
    // the kit's thread, attached to the script runtime for the call. A
    // script exception is logged and leaves the kit's buffer as it was; the
    // kit always hears kOK.
    static AudioKit::Result ScriptPCMReadCallback(AudioKit::Sound* sound, void* data, unsigned int byteCount);
    static AudioKit::Result ScriptPCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned int position,
                                                         uint32_t timeUnit);

    // Where the clip's bytes lie in its file's resource stream; the path
    // is empty when its bytes are its own.
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }

private:
    bool ReadStreamedDataPlace(CachedReader& reader, StreamedBinaryRead<false>& transfer);
    AudioKit::Sound* CreateSound();
    // The sound of a clip bound to a request or a movie, or none yet.
    AudioKit::Sound* CreateExternalSound();
    // The clip's sound becomes the stream of the movie's queued sound.
    void BindMovie(MoviePlayback* movie);

    int32_t m_Format = 0;
    int32_t m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int32_t m_Stream = kDecompressOnLoad;
    std::vector<uint8_t> m_AudioData;
    StreamingInfo m_StreamingInfo;

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    AudioKit::Sound* m_Sound = nullptr;
    // Streams: one (sound, channel) pair per copy that played at once.
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_StreamInstances;
    bool m_Loaded = false;

    // Outside data: the request (one reference held), the movie, and the
    // sound it queued not yet read by the stream (from m_PCMRead on).
    bool m_ExternalStream = false;
    WWW* m_StreamData = nullptr;
    bool m_StreamWhileDownloading = false;
    bool m_CompressedInMemory = false;
    MoviePlayback* m_MoviePlayback = nullptr;
    // A user sound: its length and whether it streams, and what its kit
    // callbacks run (the domain and the clip's script entry points).
    bool m_UserSound = false;
    unsigned int m_UserLengthSamples = 0;
    bool m_UserIsStream = true;
    ScriptingDomain* m_ScriptDomain = nullptr;
    const vx::MethodInfo* m_PCMReaderCallbackMethod = nullptr;
    const vx::MethodInfo* m_PCMSetPositionCallbackMethod = nullptr;

    mutable std::mutex m_PCMQueueLock;
    std::vector<uint8_t> m_PCMQueue;
    size_t m_PCMRead = 0;
};
