// NamedObject's name handling.
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

// A new object starts with an empty name; SetName reads null as empty and returns early when the
// text is unchanged, avoiding a needless reassignment.
NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
    m_Name.create_empty();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, static_cast<ConstantString::LabelIdentifier>(GetMemoryLabel().label));
}
