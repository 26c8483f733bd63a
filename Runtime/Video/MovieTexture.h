// MovieTexture: a video texture that plays a movie file. Its pictures come
// from the movie's playback (decoded off the main thread), and each update
// while it plays copies the picture due into the image buffer and uploads
// it; the movie's sound track, when it has one, plays through the texture's
// audio clip, which an audio source plays like any other clip.
#pragma once

#include <functional>
#include <string>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

class AudioClip;

class MovieTexture : public BaseVideoTexture
{
    VX_DECLARE_OBJECT(MovieTexture, BaseVideoTexture, 152, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MovieTexture)
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
    ~MovieTexture() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Opens the movie, sizes the texture to its picture and, when it has
    // a sound track, makes the audio clip that plays it. False after one
    // logged error; the texture then plays nothing.
    bool LoadMovie(const std::string& path);

    void Play() override;
    void Pause() override;
    // Stops and goes back to the start of the movie.
    void Stop() override;
    bool IsPlaying() const override { return m_Movie.IsPlaying(); }
    void Update() override;
    TextureFormat GetBufferTextureFormat() const override { return kTexFormatRGBA32; }

    void SetLoop(bool loop) { m_Movie.SetLoop(loop); }
    bool GetLoop() const { return m_Movie.GetLoop(); }
    // The clip of the movie's sound track; null when it has none.
    AudioClip* GetAudioClip() const;
    float GetDuration() const { return static_cast<float>(m_Movie.GetDuration()); }
    bool IsReadyToPlay() const { return m_Movie.IsLoaded() && m_Movie.GetError().empty(); }
    MoviePlayback& GetMovie() { return m_Movie; }

private:
    void DestroyAudioClip();

    MoviePlayback m_Movie;
    int m_AudioClipID = 0;
};

// No list of classes holds this one, so scene data never makes a movie
// texture: code that makes one registers the class first.
void RegisterClass_MovieTexture();
