// StoredFieldsSample and its nested types: their script registration.
#include "Game/StoredFieldsSample.h"

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

// Registers the sample behaviour, its two enums and its two nested types with the script runtime,
// field by field, so that stored data can be matched to them by name. A field added to the header
// also needs its line here, with flags where it is private or not stored.
int32_t StoredFieldsSample::sharedCount = 0;

// The enums differ in width, int32_t for SampleMood and uint8_t for SampleSize, so the sample
// covers both.
VX_REGISTER_ENUM(SampleMood, "", "Assembly-CSharp.dll")
VX_REGISTER_ENUM(SampleSize, "", "Assembly-CSharp.dll")

VX_REGISTER_CLASS(SamplePoint, "", "Assembly-CSharp.dll")
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(x);
    VX_FIELD(y);
    VX_FIELD(weight);
}

VX_REGISTER_CLASS(SampleRecord, "", "Assembly-CSharp.dll")
{
    // StoredFieldsSample holds this class singly, in an array and in a list; the flag marks it as
    // data to be stored inside its holder.
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(id);
    VX_FIELD(label);
    VX_FIELD(holder);
    VX_FIELD(weights);
}

VX_REGISTER_CLASS(StoredFieldsSample, "", "Assembly-CSharp.dll")
{
    VX_FIELD(count);
    VX_FIELD(speed);
    VX_FIELD(distance);
    VX_FIELD(level);
    VX_FIELD(ready);
    VX_FIELD(title);
    VX_FIELD(emptyTitle);
    VX_FIELD(missingTitle);
    VX_FIELD(mood);
    VX_FIELD(size);
    VX_FIELD(offset);
    VX_FIELD(position);
    VX_FIELD(tint);
    VX_FIELD(turn);
    VX_FIELD(area);
    VX_FIELD(pose);
    VX_FIELD(box);
    VX_FIELD(colour);
    VX_FIELD(colour32);
    VX_FIELD(layers);
    VX_FIELD(target);
    VX_FIELD(targetTransform);
    VX_FIELD(nothing);
    VX_FIELD(fade);
    VX_FIELD(record);
    VX_FIELD(point);
    VX_FIELD(scores);
    VX_FIELD(flags);
    VX_FIELD(names);
    VX_FIELD(path);
    VX_FIELD(marks);
    VX_FIELD(records);
    VX_FIELD(points);
    VX_FIELD(shortList);
    VX_FIELD(nameList);
    VX_FIELD(recordList);
    VX_FIELD(fades);
    VX_FIELD(longList);
    VX_FIELD(unsignedList);
    VX_FIELD(secret, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(VexelEngine::SerializeField);
    VX_FIELD(scratch, vx::kFieldPrivate);
    VX_FIELD(transientCount, vx::kFieldPublic | vx::kFieldNotSerialized);
    VX_FIELD(sharedCount);
}
