// ComHorseF's four loaders: the records are text constants generated once
// by scripts/computer-tables and kept as source data in Game/Data. A
// loader writes record k into slot k and touches nothing else.
#include "Game/ComHorseF.h"

namespace
{
#include "Game/Data/ComHorseRecords.inc"
#include "Game/Data/ComJockeyRecords.inc"
#include "Game/Data/ComShirtRecords.inc"
#include "Game/Data/RaceListRecords.inc"

template <size_t N>
void Load(const vx::Ref<vx::Array<vx::String>>& table, const char* const (&records)[N])
{
    for (size_t k = 1; k <= N && int32_t(k) < table->Length(); ++k)
        (*table)[int32_t(k)] = records[k - 1];
}
}

void ComHorseF::LoadComHorse() { Load(gComHorse, kComHorseRecords); }
void ComHorseF::LoadComJockey() { Load(gComJockey, kComJockeyRecords); }
void ComHorseF::LoadComShirt() { Load(gComShirt, kComShirtRecords); }
void ComHorseF::LoadRaceList() { Load(gRaceList, kRaceListRecords); }
