// One run of the player: the command line's options, the host (a window
// when a display exists and batch mode is off, else headless), the
// application controller on it, and the run until the application ends.
// The process entry (VexelMain.cpp) and the player tests both run it.
#pragma once

#include <string>

struct PlayerRunOptions
{
    std::string dataFolder;
    bool batchMode = false;
    // No sound device even in a window (headless never opens one).
    bool mute = false;
    // Engine frames before the application terminates; -1: until it ends.
    long frames = -1;
    std::string inputScript;
    std::string screenshot;
    int screenWidth = 1136;
    int screenHeight = 640;
    // Every line of the run goes to this file; the console keeps the start
    // report, warnings, errors and the closing line. Empty: no log file.
    std::string logFile;
    // The start-up report lists every OpenGL ES extension, and the console
    // shows every line also with a log file.
    bool verbose = false;
    // The engine draws through the threaded device: its commands are
    // replayed on the real device by a render thread.
    bool threadedDevice = false;
    // The scene of the build's list that replaces the first one before its
    // first frame; empty: the first scene plays.
    std::string level;
    // --help: the usage is printed and nothing runs.
    bool help = false;
};

struct PlayerRunResult
{
    int status = 0;
    long frames = 0;
    std::string host;
    bool screenshotWritten = false;
    // The window's display went away under the run.
    bool displayLost = false;
    // What else ended it (the window closed or destroyed, a signal, the
    // input script, the game's quit); empty when it ran out of frames.
    std::string endReason;
};

// Reads the arguments kPlayerUsage lists; false with a reason for arguments
// the player does not understand. --help sets `help` and reads no further.
bool ParsePlayerOptions(int argc, const char* const* argv, PlayerRunOptions& options, std::string& error);
extern const char* const kPlayerUsage;

// Runs the player (the runtime is initialised and stays so); returns the
// process exit status: 0 after a quit or a close, 1 when the data folder is
// missing or the engine cannot start, 2 for a bad input script.
int RunPlayer(const PlayerRunOptions& options, const std::string& bundlePath, PlayerRunResult* result = nullptr);

// The line the player ends with: frames run, the host, what ended the run,
// the screenshot, the log file and the exit status.
std::string ClosingLine(const PlayerRunOptions& options, const PlayerRunResult& result);
