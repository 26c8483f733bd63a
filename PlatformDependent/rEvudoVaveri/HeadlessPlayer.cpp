// The headless player's run (see HeadlessPlayer.h).
#include "PlatformDependent/rEvudoVaveri/HeadlessPlayer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// A signal handler may portably write only a flag of this type, so the handler just sets it and
// the frame loop does the stopping.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

bool ScriptAskedToQuit()
{
    // Without an input manager no script can have asked, so the answer is no.
    const InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    return input != nullptr && input->ShouldQuit();
}

// Stops the frames on an interrupt for as long as it lives; the handlers
// that were there before come back afterwards.
class ScopedInterruptHandlers
{
public:
    ScopedInterruptHandlers()
    {
        // Cleared before the handlers go in: an interrupt of an earlier run in the same process
        // must not stop this one, and a signal that arrives right after installation is not wiped
        // out.
        gInterrupted = 0;
        m_Interrupt = std::signal(SIGINT, OnInterrupt);
        m_Terminate = std::signal(SIGTERM, OnInterrupt);
    }
    ~ScopedInterruptHandlers()
    {
        std::signal(SIGINT, m_Interrupt);
        std::signal(SIGTERM, m_Terminate);
    }
    // A copy would put the old handlers back twice, the first time while the run still needs its
    // own.
    ScopedInterruptHandlers(const ScopedInterruptHandlers&) = delete;
    ScopedInterruptHandlers& operator=(const ScopedInterruptHandlers&) = delete;

private:
    void (*m_Interrupt)(int);
    void (*m_Terminate)(int);
};
}  // namespace

bool ParseHeadlessPlayerOptions(int argc, char** argv, HeadlessPlayerOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        // An option that needs a value but stands last fails the i + 1 < argc test and drops to
        // the final branch, which reports it as incomplete.
        const std::string argument = argv[i];
        if (argument == "--batchmode")
            options.batchMode = true;
        else if ((argument == "--data" || argument == "--frames") && i + 1 < argc)
        {
            const char* value = argv[++i];
            if (argument == "--data")
                options.dataFolder = value;
            else
            {
                char* end = nullptr;
                options.frames = std::strtol(value, &end, 10);
                // "12" is taken whole and gives 12. "12x" stops at the x, an empty value has no
                // digits, and "-1" is negative: all three are refused. Running without a limit is
                // therefore chosen by leaving --frames out.
                if (*value == '\0' || *end != '\0' || options.frames < 0)
                {
                    error = "--frames needs a number of frames, got '" + std::string(value) + "'";
                    return false;
                }
            }
        }
        else
        {
            error = "unknown or incomplete argument '" + argument + "'";
            return false;
        }
    }
    if (options.dataFolder.empty())
    {
        error = "--data DIR is required";
        return false;
    }
    return true;
}

int RunHeadlessPlayer(const HeadlessPlayerOptions& options, const std::string& applicationFolder)
{
    std::error_code failure;
    // The overload with an error code does not throw; a folder that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_directory(options.dataFolder, failure))
    {
        fprintf(stderr, "vexel-player: the data folder '%s' does not exist\n", options.dataFolder.c_str());
        return 1;
    }
    // The engine names its files by absolute path; a folder given relative
    // to the working folder is resolved once here.
    std::string dataFolder = std::filesystem::absolute(options.dataFolder, failure).lexically_normal().string();
    // Normalizing keeps a final slash, so "game/" under /work gives "/work/game/" and is cut to
    // "/work/game". The size test keeps the root folder "/" whole.
    while (dataFolder.size() > 1 && dataFolder.back() == '/')
        dataFolder.pop_back();

    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    SetPlayerPrefsSyncFunction(&PlayerPrefs::Sync);
    // Graphics start only when the first step succeeded, as the second operand is not evaluated
    // otherwise.
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder) || !PlayerInitEngineGraphics(options.batchMode))
    {
        fprintf(stderr, "vexel-player: cannot start the player on the data folder '%s'\n",
                options.dataFolder.c_str());
        return 1;
    }
    if (!PlayerLoadFirstLevel())
    {
        fprintf(stderr, "vexel-player: the first scene of the data folder '%s' could not be loaded\n",
                options.dataFolder.c_str());
        PlayerCleanup(true, true);
        return 1;
    }

    {
        // The inner block puts the previous handlers back before PlayerCleanup, so a signal during
        // the shutdown has its usual effect again.
        ScopedInterruptHandlers interrupts;
        // A limit of 3 runs frames 0, 1 and 2, a limit of 0 runs none, and a negative one never
        // ends the loop by count.
        for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame)
        {
            // Tested before each frame, so the frame in which a script asks to quit is still
            // completed.
            if (gInterrupted != 0 || ScriptAskedToQuit())
                break;
            PlayerLoop(options.batchMode, !options.batchMode, nullptr);
        }
    }
    PlayerCleanup(true, true);
    return 0;
}
