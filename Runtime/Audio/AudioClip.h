// AudioClip: the asset of one sound. It holds the encoded file bytes the
// data folder supplies, the kit's sound made from them and the facts read
// back from the sound, and hands paused channels to the sources that play
// it. A clip whose bytes the kit refuses has no sound: length 0, nothing
// plays, and one error names the clip and the reason.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class AudioSource;
class MoviePlayback;
class WWW;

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

    // ---- clips whose data come from outside their fields ----
    // Binds the clip to a web request (when given) and to a movie (when
    // given), whose sound track then feeds it through its PCM queue; false
    // when the clip cannot be made from the request.
    bool InitStream(WWW* request, MoviePlayback* movie, bool stream = false, bool compressed = false, int type = 0);
    MoviePlayback* GetMoviePlayback() const { return m_MoviePlayback; }
    bool IsExternalData() const { return m_ExternalData; }
    // The movie goes: nothing more comes into the queue, and the clip's
    // stream plays silence.
    void UnbindMovie(const MoviePlayback* movie);
    // The PCM queue (16-bit samples of the clip's rate and channels): the
    // movie appends, the kit's stream read takes exactly what it asks for
    // or nothing. Any thread; the clip's mutex guards it.
    void QueueAudioData(const void* data, size_t bytes);
    bool GetQueuedAudioData(void* data, size_t bytes);
    size_t GetQueuedAudioBytes() const;
    void ClearQueuedAudioData();
    // The kit's read of a movie clip's stream (the clip is the sound's
    // user data).
    static AudioKit::Result pcmread(AudioKit::Sound* sound, void* data, unsigned int length);

private:
    AudioKit::Sound* CreateSound();

    int32_t m_Format = 0;
    int32_t m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int32_t m_Stream = kDecompressOnLoad;
    std::vector<uint8_t> m_AudioData;

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    AudioKit::Sound* m_Sound = nullptr;
    // Streams: one (sound, channel) pair per copy that played at once.
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_StreamInstances;
    bool m_Loaded = false;

    // A clip fed by a movie: the movie, and the sound it sent not yet
    // read by the stream.
    bool m_ExternalData = false;
    MoviePlayback* m_MoviePlayback = nullptr;
    mutable std::mutex m_PCMLock;
    std::vector<uint8_t> m_PCMQueue;
    size_t m_PCMRead = 0;
};
