// The headless player: the engine started without a graphics device on a
// data folder, the first scene loaded, a number of frames of the player
// loop (or until a script asks to quit or the process is interrupted), and
// the player shut down. The process entry parses its arguments into
// HeadlessPlayerOptions and runs RunHeadlessPlayer; tests run the same
// function in-process.
#pragma once

#include <string>

struct HeadlessPlayerOptions
{
    std::string dataFolder;
    bool batchMode = false;
    // -1: run until asked to stop.
    long frames = -1;
};

// Reads "--data DIR [--batchmode] [--frames N]" from the process
// arguments; false with a reason for arguments the player does not
// understand.
bool ParseHeadlessPlayerOptions(int argc, char** argv, HeadlessPlayerOptions& options, std::string& error);

// Runs the player on the options' data folder (relative to the working
// folder, or absolute); the application folder holds the engine's own
// "Data" folder. Expects an initialised runtime and leaves it initialised.
// Returns the process exit status: 0 after the frames ran, 1 when the data
// folder is missing, the engine cannot start on it or its first scene
// cannot be loaded.
int RunHeadlessPlayer(const HeadlessPlayerOptions& options, const std::string& applicationFolder);
