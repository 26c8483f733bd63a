// A race without a screen: the computer tables, a player's horse, a seed,
// the single-player or online field, then the race run frame by frame at
// the fixed tick until the finish hands over to the replay, recording every
// runner's track every 10 ticks. The vexel-race tool, the game's tests and
// the benchmarks drive races through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/MainF.h"

namespace racedriver
{
// The game's tables in the current language, English by default; once per
// process is enough.
void LoadTables();

// A random seed as the racing server sends it: at least 100 digits. A
// shorter text is spread into 211 digits from a hash of it, so that every
// text gives a repeatable seed.
std::string ServerSeed(const std::string& text);
// Whether a seed as given can be used: one of 100 characters or more is
// taken as it is and must be digits only; false with a message.
bool CheckSeed(const std::string& text, std::string& error);

// The player's horse in stable slot 1 from an online horse string (48
// fields, each followed by "/"); false with a message when it is not one.
// Every number is held to the range of its horse field, as the race holds
// another player's record.
bool SetPlayerHorse(const std::string& onlineHorseString, std::string& error);
// A plain stable horse of grade 4 for races run without one given.
void SetDefaultPlayerHorse();

// One gate of an online race card.
struct CardEntry
{
    int64_t userID = 0;
    std::string horseString;
};

// An online race card read from text lines: "seed DIGITS", "stand N" and
// up to eight "gate N USERID HORSESTRING" lines; false with a message
// (a seed that is not digits is one).
struct OnlineCard
{
    std::string seed;
    int32_t stand = 0;
    std::vector<CardEntry> gates = std::vector<CardEntry>(8);
};
bool ParseOnlineCard(const std::string& text, OnlineCard& card, std::string& error);

struct RaceSetup
{
    int32_t race = 1;             // race number 1 to 60
    std::string seed;             // as given; spread by ServerSeed
    // The jockey hired to ride the player's horse; 0: the player rides,
    // and without a screen nobody steers the horse.
    int32_t jockey = 1;
    const OnlineCard* online = nullptr;
};

// Sets the field up: single-player, or online from the card.
void SetUp(const RaceSetup& setup);

struct RaceRun
{
    // Every runner's distance and lane after every 10th tick.
    std::vector<std::vector<float>> track;
    int64_t ticks = 0;
    int64_t frames = 0;
    bool finished = false;
    uint64_t digest = 0;  // of every float of the track, bit for bit
};

// Starts the race scene and runs frames of frameMs until the finish hands
// over to the replay (or maxFrames); fastForward asks for the skip to the
// last 400 m as soon as the gate opens.
RaceRun Run(MainF& main, float frameMs = 45.0f, int64_t maxFrames = 400000, bool fastForward = false);

// The result lines: one per place with gate, horse, time and margin.
std::vector<std::string> ResultLines();
}
