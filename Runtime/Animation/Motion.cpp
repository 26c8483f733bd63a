// Motion's user list.
#include "Runtime/Animation/Motion.h"

// Constructs the base first, then ties the user list to this motion.
Motion::Motion(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Users(this, kMemDynamicArray) {}
