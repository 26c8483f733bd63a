// The movie texture: the movie's pictures into the image buffer, its sound
// track into the texture's clip (see MovieTexture.h).
#include "Runtime/Video/MovieTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode) {}

MovieTexture::~MovieTexture() { DestroyAudioClip(); }

AudioClip* MovieTexture::GetAudioClip() const { return m_Movie.GetAudioClip(); }

void MovieTexture::DestroyAudioClip()
{
    if (AudioClip* clip = m_Movie.GetAudioClip())
    {
        clip->UnbindMovie(&m_Movie);
        m_Movie.SetAudioClip(nullptr);
        DestroySingleObject(clip);
    }
}

bool MovieTexture::LoadMovie(const std::string& path)
{
    Stop();
    DestroyAudioClip();
    if (!m_Movie.LoadMovieFile(path, this))
        return false;
    InitVideoMemory(m_Movie.GetMovieWidth(), m_Movie.GetMovieHeight());
    if (GetImageBuffer() == nullptr)
        return false;
    if (m_Movie.HasAudio())
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName(GetName());
        // A movie's sound track is heard as it is, wherever the source.
        clip->Set3D(false);
        clip->InitStream(nullptr, &m_Movie);
        m_Movie.SetAudioClip(clip);
    }
    return true;
}

void MovieTexture::Play()
{
    m_Movie.Play();
    // The first picture is due at once.
    if (m_Movie.IsPlaying())
        Update();
}

void MovieTexture::Pause() { m_Movie.Pause(); }

void MovieTexture::Stop() { m_Movie.Stop(); }

void MovieTexture::Update()
{
    const MediaKit::VideoFrame* frame = m_Movie.Update();
    uint32_t* buffer = GetImageBuffer();
    if (frame == nullptr || buffer == nullptr || frame->width != m_VideoWidth || frame->height != m_VideoHeight)
        return;
    // The decoded rows are packed; the buffer's are of padded width.
    const size_t row = static_cast<size_t>(frame->width) * 4;
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * m_PaddedWidth, frame->pixels.data() + y * row, row);
    UploadTextureData();
}

void RegisterClass_MovieTexture()
{
    RegisterInitializeClassCallback(MovieTexture::kClassID, &MovieTexture::RegisterClass, nullptr, nullptr, nullptr);
}
