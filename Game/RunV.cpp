// RunV's creation and script registration.
#include "Game/RunV.h"

namespace
{
constexpr float kGrassHalfRound = 45242.703125f;
constexpr float kDirtHalfRound = 32183.103515625f;
}

// The start z values: each sum is evaluated left to right in float.
float RunV::GrassNearStartZ(int32_t d)
{
    float z = float(d) * 100.0f;
    z = z - kGrassHalfRound;
    z = z - 45000.0f;
    return z + 55000.0f;
}

float RunV::GrassFarStartZ(int32_t d)
{
    float lap = 45000.0f + kGrassHalfRound;
    lap = lap + 50000.0f;
    lap = lap + kGrassHalfRound;
    return 105000.0f - (float(d) * 100.0f - lap);
}

float RunV::DirtNearStartZ(int32_t d)
{
    float z = float(d) * 100.0f;
    z = z - kDirtHalfRound;
    z = z - 44500.0f;
    return z + 55500.0f;
}

float RunV::DirtFarStartZ(int32_t d)
{
    float lap = 44500.0f + kDirtHalfRound;
    lap = lap + 49000.0f;
    lap = lap + kDirtHalfRound;
    return 104500.0f - (float(d) * 100.0f - lap);
}

void RunV::ClassInit()
{
    // The counts first: the per-runner arrays take their length from them.
    gNoofRacingHorse = 8;
    const int32_t slots = RunnerSlots();
#define VX_RUNV_INIT_SCALAR(type, name, initial) name = initial;
#define VX_RUNV_INIT_UNSET(name) name = vx::String();
#define VX_RUNV_INIT_EMPTY(name) name = "";
#define VX_RUNV_INIT_RUNNER(type, name) name = vx::New<vx::Array<type>>(slots);
#define VX_RUNV_INIT_ARRAY(type, name, length) name = vx::New<vx::Array<type>>(length);
#define VX_RUNV_INIT_LIST(type, name) name = vx::New<vx::List<type>>();
    VX_RUNV_FIELDS(VX_RUNV_INIT_SCALAR, VX_RUNV_INIT_UNSET, VX_RUNV_INIT_EMPTY, VX_RUNV_INIT_RUNNER,
                   VX_RUNV_INIT_ARRAY, VX_RUNV_INIT_LIST, VX_RUNV_INIT_SCALAR)
}

namespace
{
// Runs after the fields above are constructed: they are defined earlier in
// this translation unit.
const bool kClassInitialised = (RunV::ClassInit(), true);
}

VX_REGISTER_CLASS(RunV, "", "Assembly-CSharp.dll")
{
    (void)kClassInitialised;
#define VX_RUNV_REGISTER_SCALAR(type, name, initial) VX_FIELD(name);
#define VX_RUNV_REGISTER_TEXT(name) VX_FIELD(name);
#define VX_RUNV_REGISTER_RUNNER(type, name) VX_FIELD(name);
#define VX_RUNV_REGISTER_ARRAY(type, name, length) VX_FIELD(name);
#define VX_RUNV_REGISTER_LIST(type, name) VX_FIELD(name);
#define VX_RUNV_REGISTER_NATIVE(type, name, initial)
    VX_RUNV_FIELDS(VX_RUNV_REGISTER_SCALAR, VX_RUNV_REGISTER_TEXT, VX_RUNV_REGISTER_TEXT, VX_RUNV_REGISTER_RUNNER,
                   VX_RUNV_REGISTER_ARRAY, VX_RUNV_REGISTER_LIST, VX_RUNV_REGISTER_NATIVE)
}
