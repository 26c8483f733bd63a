// Screenshots: a script's request saves the next rendered frame as a PNG
// file in the persistent-data folder, optionally at a multiple of the
// screen resolution. A request only queues the path; the application shell
// captures once the frame is rendered and before it is presented
// (IsScreenshotQueued, then UpdateCaptureScreenshot with the rendered frame
// bound for reading). The PNG is written on a thread of its own; at most
// one write runs at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Queues the file name (joined to the persistent-data folder); the factor
// is clamped to 0..16. An earlier request not yet captured is replaced.
void QueueScreenshot(const std::string& fileName, int superSize);
// The same for a full path (the player's own screenshot option).
void QueueScreenshotPath(const std::string& path, int superSize);
bool IsScreenshotQueued();
// The queued path and factor (empty when none).
std::string GetQueuedScreenshotPath();
int GetQueuedScreenshotSuperSize();
void UpdateCaptureScreenshot();
// Waits until the last write has finished.
void FinishAllCaptureScreenshot();

// Reads a rectangle of the bound frame buffer as 8-bit RGBA, rows bottom
// first; false on failure. The graphics device installs its own; the
// shell installs a plain read-back until then.
typedef bool (*ScreenshotFramebufferReader)(int x, int y, int width, int height, uint8_t* rgba);
void SetScreenshotFramebufferReader(ScreenshotFramebufferReader reader);

// What a capture at a factor of 2 or more needs of the cameras and
// textures, filled by the subsystems that own them (each may stay null:
// without cameras every tile is the frame as it is).
struct ScreenshotSupersampleHooks
{
    // Saves the cameras' viewports and the textures' mip-map biases and
    // lowers the biases for the factor.
    void (*Begin)(int factor);
    // Shifts every camera's projection for tile (row, column).
    void (*ShiftCameras)(int row, int column, int factor);
    // Restores what Begin saved.
    void (*End)();
};
ScreenshotSupersampleHooks& GetScreenshotSupersampleHooks();

// Writes RGBA pixels (rows bottom first) as an RGB PNG file; false when
// the file cannot be written.
bool WriteRGBAImageAsPNGFile(const std::string& path, const uint8_t* rgba, int width, int height);
// Reads a PNG file into RGBA pixels, rows bottom first; false (with the
// reason in error, when given) for a file that cannot be read, and before
// any buffer is made for a picture larger than its file can hold.
bool ReadPNGFileAsRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                       std::string* error = nullptr);
