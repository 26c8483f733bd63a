// RunV's creation and script registration.
#include "Game/RunV.h"

#include <algorithm>

// The start z values: each sum is evaluated left to right in float. A start
// before the home bend lies on the back straight, measured from the near
// bend's centre line; a longer race starts beyond the far bend.
float RunV::NearStartZ(int32_t d, float halfRound, float home, float line)
{
    float z = float(d) * 100.0f;
    z = z - halfRound;
    z = z - home;
    return z + line;
}

float RunV::FarStartZ(int32_t d, float halfRound, float home, float back, float line)
{
    float lap = home + halfRound;
    lap = lap + back;
    lap = lap + halfRound;
    return line - (float(d) * 100.0f - lap);
}

namespace
{
// An array of the record with every element at its default: the record's
// own array reset when nothing else holds it and it has the length asked
// for, else one made anew. Every race's set-up remakes the record's two
// hundred arrays, and an array that only the record holds cannot tell being
// reset from being made; one held elsewhere (a script that kept it) keeps
// its values and the record gets a new one, as before.
template <class T>
void Reset(vx::Ref<vx::Array<T>>& array, int32_t length)
{
    if (array.Get() != nullptr && array->GetRefCount() == 1 && array->Length() == length)
        std::fill(array->begin(), array->end(), T());
    else
        array = vx::New<vx::Array<T>>(length);
}
}

void RunV::ClassInit()
{
    // The counts first: the per-runner arrays take their length from them.
    gNoofRacingHorse = 8;
    const int32_t slots = RunnerSlots();
#define VX_RUNV_INIT_SCALAR(type, name, initial) name = initial;
#define VX_RUNV_INIT_UNSET(name) name = vx::String();
#define VX_RUNV_INIT_EMPTY(name) name = "";
#define VX_RUNV_INIT_RUNNER(type, name) Reset(name, slots);
#define VX_RUNV_INIT_ARRAY(type, name, length) Reset(name, length);
#define VX_RUNV_INIT_LIST(type, name) name = vx::New<vx::List<type>>();
    VX_RUNV_FIELDS(VX_RUNV_INIT_SCALAR, VX_RUNV_INIT_UNSET, VX_RUNV_INIT_EMPTY, VX_RUNV_INIT_RUNNER,
                   VX_RUNV_INIT_ARRAY, VX_RUNV_INIT_LIST, VX_RUNV_INIT_SCALAR)
    gMainCamera = nullptr;
}

namespace
{
// Runs after the fields above are constructed: they are defined earlier in
// this translation unit.
const bool kRunVClassInitialised = (RunV::ClassInit(), true);
}

VX_REGISTER_CLASS(RunV, "", "Assembly-CSharp.dll")
{
    (void)kRunVClassInitialised;
    VX_METHOD(Main);
#define VX_RUNV_REGISTER_SCALAR(type, name, initial) VX_FIELD(name);
#define VX_RUNV_REGISTER_TEXT(name) VX_FIELD(name);
#define VX_RUNV_REGISTER_RUNNER(type, name) VX_FIELD(name);
#define VX_RUNV_REGISTER_ARRAY(type, name, length) VX_FIELD(name);
#define VX_RUNV_REGISTER_LIST(type, name) VX_FIELD(name);
#define VX_RUNV_REGISTER_NATIVE(type, name, initial)
    VX_RUNV_FIELDS(VX_RUNV_REGISTER_SCALAR, VX_RUNV_REGISTER_TEXT, VX_RUNV_REGISTER_TEXT, VX_RUNV_REGISTER_RUNNER,
                   VX_RUNV_REGISTER_ARRAY, VX_RUNV_REGISTER_LIST, VX_RUNV_REGISTER_NATIVE)
}
