// Movie files through the system's media libraries. Opening a file reads
// and checks its tracks (every size before any buffer is made); then one
// thread of the decoder's own demultiplexes and decodes the movie ahead of
// its reader into a short queue of 32-bit BGRA pictures, and its sound
// track (when asked for) into 16-bit PCM at the reader's rate and channel
// count. The reader takes pictures in order, waiting for the decoder when
// the queue is empty; it never decodes.
//
// A damaged or truncated file ends the pictures with one error that names
// the file and says what is wrong, and nothing is decoded after it; the
// checks are strict (the containers' checksums, the decoders' own damage
// reports, packets marked corrupt, a file that ends before the length it
// states), so damage the libraries can see is never shown as a picture.
//
// A movie is a file's path or an http or https URL, which the libraries'
// own web protocols read (no other protocol a file or a reply names is
// followed; a server's certificate is verified, and a server that stops
// sending fails the movie as a truncated file does).
//
// The reader's side is one thread (any one); the decoder's own thread
// touches the library's state only while it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MediaKit
{
// One decoded picture: width × height pixels of 4 bytes (B, G, R, A, or
// R, G, B, A when asked for), rows packed, in the order the decoder was
// asked for.
struct VideoFrame
{
    double time = 0;  // presentation time in seconds from the movie's start
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct MovieInfo
{
    int width = 0;
    int height = 0;
    double duration = 0;   // seconds; 0 when the file does not say
    double frameRate = 0;  // pictures per second; 0 when the file does not say
    bool hasAudio = false;
};

struct DecodeOptions
{
    // Rows bottom first (as the engine's textures hold them), else top first.
    bool bottomRowFirst = false;
    // Pixels R, G, B, A (what a device takes without converting) instead
    // of B, G, R, A.
    bool rgba = false;
    // The sound track as 16-bit PCM at this rate (0: it is not decoded).
    int audioRate = 0;
    int audioChannels = 1;
    // Pictures decoded ahead of the reader.
    int queuedFrames = 3;
    // The pictures decoded at all (else only the sound, and NextFrame
    // gives none).
    bool pictures = true;
};

// The largest picture side the decoder takes: a bigger picture is refused
// when the file is opened, before any buffer is made for it.
constexpr int kMaxPictureSide = 4096;
// Sound decoded ahead of its reader beyond this many seconds is dropped
// from the front (a reader that fell behind skips forward).
constexpr double kMaxQueuedAudioSeconds = 8.0;

// The authorities that https servers' certificates are verified against:
// a PEM file, or the system's when empty (the default).
void SetMovieCertificateAuthorities(const std::string& pemFile);
std::string MovieCertificateAuthorities();

class MovieDecoder
{
public:
    // An absolute path, or an http or https URL.
    static bool IsPlayableSource(const std::string& source);

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Reads the movie's headers and checks its tracks; false with Error()
    // when it cannot be played.
    bool Open(const std::string& path, const DecodeOptions& options);
    bool IsOpen() const;
    const MovieInfo& Info() const;
    const std::string& Path() const;

    // Starts decoding (from the start, or where Rewind left the file).
    void Start();
    // The next picture into frame (whose old pixels the decoder reuses),
    // waiting for the decoder at most timeoutSeconds; false after the last
    // picture, after an error (Error()) and when the wait ran out (which
    // is an error too).
    bool NextFrame(VideoFrame& frame, double timeoutSeconds = 10.0);
    // The time of the next picture without taking it, waiting as
    // NextFrame does; false where NextFrame would be.
    bool PeekFrameTime(double& time, double timeoutSeconds = 10.0);
    // Up to count samples (interleaved) of the decoded sound; never waits.
    size_t ReadAudio(int16_t* samples, size_t count);
    // Samples (interleaved) decoded and not read yet.
    size_t QueuedAudioSamples() const;
    // The movie time of the next sample ReadAudio gives.
    double NextAudioTime() const;
    // Waits until the decoded sound reaches the movie time, the sound
    // track or the decoding ends, or the wait runs out (which is no
    // error); true when it reached the time. The decoder reads the sound
    // ahead of its pictures, so this never waits for the pictures' reader.
    bool WaitForAudio(double time, double timeoutSeconds = 10.0);

    // Back to the start: decoding stops, the queues empty, and the next
    // Start decodes from the first picture. False (the error kept) after
    // an error.
    bool Rewind();
    // The same, to a time: the next Start gives the picture shown at that
    // time first, and the sound from it.
    bool Seek(double seconds);
    // Every picture was taken, or the decoding failed.
    bool Finished() const;
    // The one error of this movie, empty while there is none.
    std::string Error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
}  // namespace MediaKit
