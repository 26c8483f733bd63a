// BaseVideoTexture: a 2D texture whose pixels come from a moving picture.
// Every live video texture is in one process-wide list, so the player can
// update, pause and stop them all (through the audio module). The base
// offers a CPU image buffer whose rows are uploaded into a device texture
// of power-of-two size where the device needs it, with one spare column
// and row that repeat the picture's last ones, so bilinear filtering at
// the picture's edge never blends in texels that were never set.
//
// The buffer's allocation holds one spare row in front of the buffer;
// every size is checked before anything is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Texture.h"

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    // ---- the operations every video texture has ----
    // Sizes the picture and the device texture, makes the image buffer
    // (when the texture uses one) filled with the unset colour and makes
    // the device texture. A size that overflows is refused with a logged
    // error and nothing allocated.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void Update() {}
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }
    virtual bool CanSetReadable(bool flag) const { return flag; }

    // ---- Texture ----
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    int GetRuntimeMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }

    // Repeats the last column and row into the spare ones and uploads the
    // picture; marks the texture updated this frame.
    void UploadTextureData();

    int GetVideoWidth() const { return m_VideoWidth; }
    int GetVideoHeight() const { return m_VideoHeight; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    bool IsUpdatedThisFrame() const { return m_UpdatedThisFrame; }
    bool UsesImageBuffer() const { return m_UsesImageBuffer; }

    // ---- every video texture at once ----
    // In list order: clears updated-this-frame, then updates the playing.
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    // Stops each, then unloads it from the device and uploads it again.
    static void StopVideoTextures();
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

    // The value of an unset pixel (one 32-bit word): opaque black in ARGB32.
    static constexpr uint32_t kUnsetPixel = 255;

protected:
    // Fills and uploads the whole device texture, then (when asked) the
    // current picture; sets the sampling and the UV scale.
    void CreateGfxTextureAndUploadTextureImage(bool uploadCurrentBuffer);
    void UploadWholeTexture(uint8_t* data);

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_UpdatedThisFrame = false;
    bool m_UsesImageBuffer = true;
};
