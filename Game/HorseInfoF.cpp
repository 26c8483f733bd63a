// HorseInfoF's class initialiser and script registration.
#include "Game/HorseInfoF.h"

#include "Game/LangSwitch.h"

// The field tables in the header drive this: the same lists declare the fields there, give them
// their values here and register them below, so a new entry in a table reaches all three. Until
// this has run, the array fields are null references. A repeated run makes new arrays, and a
// reference kept from before still points to the old ones.
void HorseInfoF::ClassInit()
{
    // The horse arrays take their length from the store's capacity, which
    // the initialiser sets first.
    gNoofHorse = 50;
    // The tables' length arguments use this local by name, so it must keep its name and stand
    // before their expansion. 50 horses give 51 elements, indices 0 to 50. The table sets
    // gNoofHorse to 50 once more, so a new capacity has to be changed in both places.
    const int32_t kHorseSlots = gNoofHorse + 1;
#define VX_HORSEINFOF_INIT_EMPTY(name) name = "";
#define VX_HORSEINFOF_INIT_SCALAR(type, name, initial) name = initial;
#define VX_HORSEINFOF_INIT_ARRAY(element, name, length) name = vx::New<vx::Array<element>>(length);
    // Native values are initialised just like scalars, hence the scalar macro twice; only the
    // registration treats them differently.
    VX_HORSEINFOF_FIELDS(VX_HORSEINFOF_INIT_EMPTY, VX_HORSEINFOF_INIT_SCALAR, VX_HORSEINFOF_INIT_ARRAY,
                         VX_HORSEINFOF_INIT_SCALAR)
#define VX_HORSEINFOF_INIT_NOTHING(index)
#define VX_HORSEINFOF_INIT_NUMBERS(index, name) name = vx::New<vx::Array<int32_t>>(kHorseSlots);
#define VX_HORSEINFOF_INIT_TEXTS(index, name) name = vx::New<vx::Array<vx::String>>(kHorseSlots);
    VX_HORSE_RECORD(VX_HORSEINFOF_INIT_NOTHING, VX_HORSEINFOF_INIT_NUMBERS, VX_HORSEINFOF_INIT_TEXTS,
                    VX_HORSEINFOF_INIT_TEXTS)
    gListStartNo = 1;
    // These flags are declared directly in the class and are in no table, so the expansions above
    // do not reach them. Without these lines a repeated run would keep the damage state of the one
    // before.
    gSecurityRecordLost = false;
    gStoreDamageToTell = false;
    gStoreDamageTold = false;
    gUserRecordLost = false;
    // The checksums in memory stand until a security record says otherwise.
    gSecurityChecksumCount = kHorseSlots - 1;
    // Counted up rather than set to 0: the search for lost records keeps its finds while this
    // number stands still, and a restart must make them stale.
    ++gStoreChanges;
}

// Measures the live array instead of computing gNoofHorse + 1, so the bound matches the real
// storage even if gNoofHorse changes later. It is 51 after the initialiser, and valid indices lie
// below it.
int32_t HorseInfoF::HorseSlots() { return gHORName->Length(); }

int32_t HorseInfoF::getLocationLang(int32_t lLOCID) { return LangSwitch::getLocationLang(lLOCID); }
void HorseInfoF::ChangeLang() { LangSwitch::ChangeLang(); }

namespace
{
// Runs after the fields above are constructed: they are defined earlier in
// this translation unit.
const bool kHorseInfoFClassInitialised = (HorseInfoF::ClassInit(), true);
}

// Record positions 0, 59 and 60 are fillers without an array, so they register nothing.
VX_REGISTER_CLASS(HorseInfoF, "", "Assembly-CSharp.dll")
{
    (void)kHorseInfoFClassInitialised;
// Registration needs the name alone, but each macro must still take all the arguments its table
// entries pass.
#define VX_HORSEINFOF_REGISTER_EMPTY(name) VX_FIELD(name);
#define VX_HORSEINFOF_REGISTER_SCALAR(type, name, initial) VX_FIELD(name);
#define VX_HORSEINFOF_REGISTER_ARRAY(element, name, length) VX_FIELD(name);
// Expands to nothing, which keeps the engine vector fields such as gRunHorsePos and
// gHorseDetailVec out of the registration.
#define VX_HORSEINFOF_REGISTER_NATIVE(type, name, initial)
    VX_HORSEINFOF_FIELDS(VX_HORSEINFOF_REGISTER_EMPTY, VX_HORSEINFOF_REGISTER_SCALAR, VX_HORSEINFOF_REGISTER_ARRAY,
                         VX_HORSEINFOF_REGISTER_NATIVE)
#define VX_HORSEINFOF_REGISTER_NOTHING(index)
#define VX_HORSEINFOF_REGISTER_HORSE(index, name) VX_FIELD(name);
    VX_HORSE_RECORD(VX_HORSEINFOF_REGISTER_NOTHING, VX_HORSEINFOF_REGISTER_HORSE, VX_HORSEINFOF_REGISTER_HORSE,
                    VX_HORSEINFOF_REGISTER_HORSE)
    VX_METHOD(DrawLogoBar);
    // The methods of this run are in no table, so adding or renaming one means editing this list
    // by hand. Helpers such as MoveHorseSlot and ReadRecord are not registered here.
    VX_METHOD(DrawButtonBar);
    VX_METHOD(DrawButtonBar2);
    VX_METHOD(Draw_Credits);
    VX_METHOD(LinkToStore);
    VX_METHOD(CheckNewSave);
    VX_METHOD(genSaveKey);
    VX_METHOD(SaveKeyData);
    VX_METHOD(ReEncodeData);
    VX_METHOD(DataSave);
    VX_METHOD(SaveHorseInfo);
    VX_METHOD(getHorseInfo);
    VX_METHOD(CheckHorseValid);
    VX_METHOD(getUIKey);
    VX_METHOD(getSystemInfo);
    VX_METHOD(SaveSystemInfo);
    VX_METHOD(NewUIKey);
    VX_METHOD(NewSystemInfo);
    VX_METHOD(SaveSecurityInfo);
    VX_METHOD(getSecurityInfo);
    VX_METHOD(getSecurityCredits);
    VX_METHOD(getSystemInfoCredits);
    VX_METHOD(getUserCredits);
    VX_METHOD(AddCredit);
    VX_METHOD(ReduceCredit);
    VX_METHOD(getAllHorse);
    VX_METHOD(ChangeCurHORNo);
    VX_METHOD(CalHorseListStartNo);
    VX_METHOD(RetireHorse);
    VX_METHOD(SaveUserInfo);
    VX_METHOD(getUserInfo);
    VX_METHOD(getUserRecord);
    VX_METHOD(getUserJRecord);
    VX_METHOD(SaveUserRecord);
    VX_METHOD(SaveUserJRecord);
    VX_METHOD(getSetting);
    VX_METHOD(SaveSetting);
    VX_METHOD(getOnlineHorseStr);
    VX_METHOD(getUserRecordStr);
    VX_METHOD(SaveUserRecordStr);
    VX_METHOD(CheckHorseChamp);
    VX_METHOD(ScheduleNotification);
    VX_METHOD(getLocationLang);
    VX_METHOD(ChangeLang);
#define VX_STABLE_SCREEN_REGISTER_METHOD(name) VX_METHOD(name);
    // Brings in Start, Update and OnGUI among others. The screen's button, light and picture
    // tables are not expanded here, so those fields stay unregistered.
    VX_STABLE_SCREEN_METHODS(VX_STABLE_SCREEN_REGISTER_METHOD)
#undef VX_STABLE_SCREEN_REGISTER_METHOD
    // The detail window's members (HorseInfoFDetail*.cpp).
#define VX_HORSEINFOF_REGISTER_DETAIL_METHOD(name) VX_METHOD(name);
#define VX_HORSEINFOF_REGISTER_DETAIL_FIELD(name) VX_FIELD(name);
    VX_HORSEINFOF_DETAIL_METHODS(VX_HORSEINFOF_REGISTER_DETAIL_METHOD)
    VX_HORSEINFOF_DETAIL_FIELDS(VX_HORSEINFOF_REGISTER_DETAIL_FIELD)
    // The stable scene's members (HorseInfoFScene*.cpp, HorseInfoFScenery.cpp).
    VX_HORSEINFOF_SCENE_METHODS(VX_HORSEINFOF_REGISTER_DETAIL_METHOD)
    VX_HORSEINFOF_SCENE_FIELDS(VX_HORSEINFOF_REGISTER_DETAIL_FIELD)
#define VX_HORSEINFOF_REGISTER_TRAINING_FIELD(name) VX_FIELD(name);
#define VX_HORSEINFOF_REGISTER_TRAINING_METHOD(name) VX_METHOD(name);
    VX_HORSEINFOF_TRAINING_MEMBERS(VX_HORSEINFOF_REGISTER_TRAINING_FIELD, VX_HORSEINFOF_REGISTER_TRAINING_METHOD)
}
