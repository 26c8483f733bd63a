// The ridden race the race frame benchmarks run: the player's horse and a
// field of eight for race 3 (1,200 m of turf with a bend) drawn from a
// fixed seed, the player riding.
#pragma once

namespace racefield
{
constexpr int kRace = 3;

// The player's horse, ready to race, and the field of race kRace, as the
// race list sets them up once the entry is accepted; the race card then
// starts the race scene.
void SetUpField();

// The leading horse's distance run, in centimetres.
float Lead();
}  // namespace racefield
