// vexel-race --race N --seed S [--online FILE] [--player-horse FILE]
//            [--jockey N | --ride [--push-every MS]] [--fast-forward]
// Sets up the field of race N (single-player, or online from a race card)
// and runs the race to its finish at the fixed tick without drawing. The
// player's horse is ridden by a hired jockey (jockey 1 unless --jockey
// says which), or with --ride by the player, who presses faster every MS
// of race clock with --push-every (else never). Prints
// every runner's distance and lane every 10 ticks, the placings with times
// and margins, and a digest of the whole track.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/ComHorseF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
int Usage(const char* message)
{
    std::fprintf(stderr, "vexel-race: %s\n", message);
    std::fprintf(stderr,
                 "usage: vexel-race --race N --seed S [--online FILE] [--player-horse FILE] [--jockey N | --ride "
                 "[--push-every MS]] [--fast-forward]\n"
                 "  --online FILE        race card: \"seed DIGITS\", \"stand N\", \"gate N USERID HORSESTRING\"\n"
                 "  --player-horse FILE  the player's horse as an online horse string (48 fields)\n"
                 "  --seed S             fewer than 100 characters: spread into a seed of digits; 100 or more:\n"
                 "                       the seed itself, digits only\n"
                 "  --jockey N           the jockey (1 to 127) who rides the player's horse; 1 by default\n"
                 "  --ride               the player rides (no jockey), pressing faster every MS of race clock\n"
                 "                       with --push-every MS, else never\n");
    return 2;
}

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::ostringstream data;
    data << file.rdbuf();
    text = data.str();
    return true;
}

bool ParseNumber(const char* text, long lo, long hi, int32_t& value)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < lo || number > hi)
        return false;
    value = int32_t(number);
    return true;
}
}

int main(int argc, char** argv)
{
    // As the player's start-up does: every allocation from here on takes the
    // engine's allocators, not the locked heap of the time before start-up.
    GetMemoryManager().StaticInitialize();
    racedriver::RaceSetup setup;
    setup.race = 0;
    bool haveSeed = false, fastForward = false;
    int32_t pushEvery = 0;
    std::string onlinePath, horsePath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--race" && hasValue)
        {
            if (!ParseNumber(argv[++i], 1, 60, setup.race))
                return Usage("--race takes a race number from 1 to 60");
        }
        else if (arg == "--seed" && hasValue)
            setup.seed = argv[++i], haveSeed = true;
        else if (arg == "--online" && hasValue)
            onlinePath = argv[++i];
        else if (arg == "--player-horse" && hasValue)
            horsePath = argv[++i];
        else if (arg == "--jockey" && hasValue)
        {
            if (!ParseNumber(argv[++i], 1, 127, setup.jockey))
                return Usage("--jockey takes a jockey number from 1 to 127");
        }
        else if (arg == "--ride")
            setup.jockey = 0;
        else if (arg == "--push-every" && hasValue)
        {
            if (!ParseNumber(argv[++i], 1, 600000, pushEvery))
                return Usage("--push-every takes milliseconds from 1 to 600000");
        }
        else if (arg == "--fast-forward")
            fastForward = true;
        else
            return Usage(("unknown or incomplete argument: " + arg).c_str());
    }
    if (setup.race == 0 || (!haveSeed && onlinePath.empty()))
        return Usage("--race and --seed (or --online) are required");

    std::string text, error;
    if (haveSeed && !racedriver::CheckSeed(setup.seed, error))
        return Usage(("--seed: " + error).c_str());

    racedriver::LoadTables();
    racedriver::SetDefaultPlayerHorse();
    if (!horsePath.empty())
    {
        if (!ReadFile(horsePath, text))
            return Usage(("cannot read " + horsePath).c_str());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!racedriver::SetPlayerHorse(text, error))
            return Usage((horsePath + ": " + error).c_str());
    }
    racedriver::OnlineCard card;
    if (!onlinePath.empty())
    {
        if (!ReadFile(onlinePath, text))
            return Usage(("cannot read " + onlinePath).c_str());
        if (!racedriver::ParseOnlineCard(text, card, error))
            return Usage((onlinePath + ": " + error).c_str());
        setup.online = &card;
    }
    racedriver::SetUp(setup);
    std::printf("race %d %s %g m surface %d class %d%s\n", setup.race,
                ComHorseF::getRaceListValue(setup.race, 0).ToUTF8().c_str(), double(RunV::gRacDistance),
                RunV::gRacLand, RunV::gRacClass, RunV::gOnlineRun ? " online" : "");
    std::printf("seed %s\n", racedriver::ServerSeed(setup.online ? card.seed : setup.seed).c_str());
    if (setup.jockey == 0)
        std::printf("the player rides gate %d\n", RunV::gRacUserControlHorse);

    MainF main;
    const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 400000, fastForward, pushEvery);
    for (size_t k = 0; k < run.track.size(); ++k)
    {
        std::printf("tick %zu:", (k + 1) * 10);
        for (size_t v = 0; v < run.track[k].size(); v += 2)
            std::printf(" %.9g/%.9g", double(run.track[k][v]), double(run.track[k][v + 1]));
        std::printf("\n");
    }
    for (const std::string& line : racedriver::ResultLines())
        std::printf("%s\n", line.c_str());
    std::printf("ticks %lld frames %lld %s digest %016llx\n", static_cast<long long>(run.ticks),
                static_cast<long long>(run.frames), run.finished ? "finished" : "unfinished",
                static_cast<unsigned long long>(run.digest));
    return run.finished ? 0 : 1;
}
