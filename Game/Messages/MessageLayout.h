// How the game's messages to its server lay their fields out, and the
// parts that several messages share. The game's request builders and reply
// parsers, the game server's handlers and the tests of both read every
// field position from the headers of this folder, one per family of
// messages; no other place numbers a field.
//
// A message is a struct with its send code (kCode), its Request and one or
// more replies:
// - Request: positions in the payload counted from 1, as the server reads
//   them. kFields is the payload's field count; the check key is at kCheck
//   and the request time right after it. A position not named carries a
//   field of noise (the scrambler's padding), which nobody reads.
// - a reply: positions of the fields after the status counted from 0.
//   kFields is the count of the fixed part; what follows (rows, a horse,
//   the dated events) starts there.
#pragma once

namespace messages
{
// A refusal ("E"): its code.
struct Refusal
{
    static constexpr int kCode = 0;
};

// The version refusal ("V"): what to show, and the oldest version the
// server takes (digit strings both).
struct VersionRefusal
{
    static constexpr int kText = 0;
    static constexpr int kVersion = 1;
};

// The sixteen career totals (and the sixteen championship counters, in the
// same order): wins in International, G1, G2 and G3 races, then first,
// second, third and other places, on the owner's side, then the same on
// the jockey's side.
constexpr int kCareerTotals = 16;
constexpr int kChampCounters = 16;

// The player's cup championship record as replies carry it: on each side
// (the owner's, then the jockey's) the wins in International, G1, G2 and G3
// races, the score and the record text.
struct CupRecord
{
    static constexpr int kINT = 0;
    static constexpr int kG1 = 1;
    static constexpr int kG2 = 2;
    static constexpr int kG3 = 3;
    static constexpr int kScore = 4;
    static constexpr int kRecord = 5;
    // The jockey side's fields follow the owner side's.
    static constexpr int kJockeySide = 6;
    static constexpr int kFields = 12;
};

// The dated events: the count, then these five fields per event.
struct EventList
{
    static constexpr int kStart = 0;
    static constexpr int kEnd = 1;
    static constexpr int kType = 2;
    // Minutes from now, with a fraction; to the end, whole minutes.
    static constexpr int kMinutesToStart = 3;
    static constexpr int kMinutesToEnd = 4;
    static constexpr int kFields = 5;
};

// A horse as the replies that hand one out carry it.
struct HorseForm
{
    // A digit string.
    static constexpr int kName = 0;
    static constexpr int kGrade = 1;
    static constexpr int kPoint = 2;
    static constexpr int kAge = 3;
    static constexpr int kSex = 4;
    // The career's period: life class, peak age and peak length.
    static constexpr int kPeriod = 5;
    static constexpr int kWeight = 6;
    static constexpr int kBaseWeight1 = 7;
    static constexpr int kBaseWeight2 = 8;
    static constexpr int kStarting = 9;
    static constexpr int kTurnRound = 10;
    static constexpr int kControl = 11;
    static constexpr int kBaseMaxSpeed = 12;
    static constexpr int kMaxSpeed = 13;
    static constexpr int kBaseTopPower = 14;
    static constexpr int kTopPower = 15;
    static constexpr int kDistance = 16;
    static constexpr int kMinDistance = 17;
    static constexpr int kMaxDistance = 18;
    static constexpr int kRunningMethod = 19;
    static constexpr int kGoodRunningMethods = 20;
    static constexpr int kRunningPosition = 21;
    static constexpr int kHR = 22;
    static constexpr int kHair = 23;
    // Digit strings.
    static constexpr int kFather = 24;
    static constexpr int kMother = 25;
    static constexpr int kAllowTrain = 26;
    static constexpr int kBaseAllowTrain = 27;
    // The horse's number in the computer table.
    static constexpr int kTableNo = 28;
    static constexpr int kBorn = 29;
    static constexpr int kChampNo = 30;
    static constexpr int kFoot = 31;
    static constexpr int kFields = 32;
};

// The runners of an online or tournament race card: eight pairs of user id
// and online horse string.
struct RunnerPair
{
    static constexpr int kUserId = 0;
    static constexpr int kHorse = 1;
    static constexpr int kFields = 2;
    static constexpr int kRunners = 8;
};
}
