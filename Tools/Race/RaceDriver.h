// A race without a screen: the computer tables, a player's horse, a seed,
// the single-player or online field, then the race run frame by frame at
// the fixed tick until the finish hands over to the replay, recording every
// runner's track every 10 ticks. The vexel-race tool, the game's tests and
// the benchmarks drive races through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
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

// Snapshots of floats kept end to end in one block: a race records some
// hundreds of them, and one allocation each was a cost of every race.
// Snapshot k reads as a span of its values.
class Track
{
public:
    using Snapshot = std::span<const float>;
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Snapshot;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Snapshot;
        const_iterator(const Track& track, size_t k) : m_Track(&track), m_K(k) {}
        Snapshot operator*() const { return (*m_Track)[m_K]; }
        const_iterator& operator++() { return ++m_K, *this; }
        bool operator==(const const_iterator& other) const = default;

    private:
        const Track* m_Track;
        size_t m_K;
    };
    using iterator = const_iterator;

    size_t size() const { return m_Ends.size(); }
    bool empty() const { return m_Ends.empty(); }
    Snapshot operator[](size_t k) const
    {
        const size_t first = k == 0 ? 0 : m_Ends[k - 1];
        return Snapshot(m_Values.data() + first, m_Ends[k] - first);
    }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }
    // A new snapshot, empty; a value added to the last one.
    void Begin() { m_Ends.push_back(m_Values.size()); }
    void Add(float value)
    {
        m_Values.push_back(value);
        ++m_Ends.back();
    }
    // Two values, in their order, as two Adds.
    void Add(float first, float second)
    {
        m_Values.push_back(first);
        m_Values.push_back(second);
        m_Ends.back() += 2;
    }
    bool operator==(const Track& other) const = default;

private:
    std::vector<float> m_Values;
    std::vector<size_t> m_Ends;  // one past each snapshot's last value
};

struct RaceRun
{
    // Every runner's distance and lane after every 10th tick.
    Track track;
    int64_t ticks = 0;
    int64_t frames = 0;
    bool finished = false;
    uint64_t digest = 0;  // of every float of the track, bit for bit
};

// Takes the field over from its hand-over texts (a field that cannot be
// taken over runs no frame), starts the race scene and runs frames of
// frameMs until the finish hands over to the replay (or maxFrames);
// fastForward asks for the skip to the last 400 m as soon as the gate
// opens.
// A riding player (jockey 0) who presses faster every pushEveryMs of race
// clock while the race runs; 0: never.
RaceRun Run(MainF& main, float frameMs = 45.0f, int64_t maxFrames = 400000, bool fastForward = false,
            int64_t pushEveryMs = 0);

// The result lines: one per place with gate, horse, time and margin.
std::vector<std::string> ResultLines();
}
