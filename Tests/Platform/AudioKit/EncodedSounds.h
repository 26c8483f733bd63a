// Sound files of the compressed kinds the decoder reads (FLAC, Ogg Vorbis,
// MP3), encoded in memory by the decoding library itself, for the decoder
// tests: the kit writes only WAV files. And a sound the coders cannot
// squeeze into a few bytes, to stream while it arrives.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace encodedsounds
{
struct Growing
{
    std::vector<unsigned char>* bytes;
    sf_count_t position;
};

inline sf_count_t GrowingLength(void* user) { return sf_count_t(static_cast<Growing*>(user)->bytes->size()); }
inline sf_count_t GrowingSeek(sf_count_t offset, int whence, void* user)
{
    Growing& file = *static_cast<Growing*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : GrowingLength(user);
    if (base + offset < 0)
        return -1;
    file.position = base + offset;
    return file.position;
}
inline sf_count_t GrowingRead(void* out, sf_count_t count, void* user)
{
    Growing& file = *static_cast<Growing*>(user);
    const sf_count_t available = GrowingLength(user) - file.position;
    const sf_count_t n = count < available ? count : (available > 0 ? available : 0);
    if (n > 0)
        std::memcpy(out, file.bytes->data() + file.position, size_t(n));
    file.position += n;
    return n;
}
inline sf_count_t GrowingWrite(const void* in, sf_count_t count, void* user)
{
    Growing& file = *static_cast<Growing*>(user);
    if (size_t(file.position + count) > file.bytes->size())
        file.bytes->resize(size_t(file.position + count));
    std::memcpy(file.bytes->data() + file.position, in, size_t(count));
    file.position += count;
    return count;
}
inline sf_count_t GrowingTell(void* user) { return static_cast<Growing*>(user)->position; }

// The interleaved samples as a file of the format (SF_FORMAT_FLAC |
// SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, ...); the frames are
// written in blocks so that long silences need no buffer of their own
// size (a null sample function writes silence). Empty when the library
// cannot write it.
inline std::vector<unsigned char> Encode(int format, int channels, int rate, sf_count_t frames,
                                         float (*sample)(sf_count_t frame, int channel))
{
    std::vector<unsigned char> bytes;
    Growing file{&bytes, 0};
    SF_VIRTUAL_IO io{GrowingLength, GrowingSeek, GrowingRead, GrowingWrite, GrowingTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr)
        return {};
    std::vector<float> block;
    for (sf_count_t done = 0; done < frames;)
    {
        const sf_count_t n = frames - done < 8192 ? frames - done : 8192;
        block.assign(size_t(n * channels), 0.0f);
        for (sf_count_t f = 0; f < n && sample != nullptr; ++f)
            for (int c = 0; c < channels; ++c)
                block[size_t(f * channels + c)] = sample(done + f, c);
        if (sf_writef_float(sf, block.data(), n) != n)
        {
            sf_close(sf);
            return {};
        }
        done += n;
    }
    sf_close(sf);
    return bytes;
}

// Two tones and noise, at 44100 frames a second.
inline float NoisyChord(sf_count_t frame, int)
{
    const double t = double(frame) / 44100.0;
    const uint32_t noise = uint32_t(frame) * 2654435761u;
    return float(0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 660 * t) +
                 0.2 * (double(noise >> 8) / double(1u << 24) - 0.5));
}

// The samples without exact zeros: a stream waiting for its bytes plays
// silence, and what it plays between is the sound.
inline std::vector<float> WithoutSilence(const std::vector<float>& samples)
{
    std::vector<float> kept;
    for (float sample : samples)
        if (sample != 0.f)
            kept.push_back(sample);
    return kept;
}
}  // namespace encodedsounds
