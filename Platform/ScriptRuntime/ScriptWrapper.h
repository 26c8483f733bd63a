// ScriptWrapper: the script object that stands for an engine object. The
// engine's script class Object derives from it; its one field links the
// wrapper to the engine object.
#pragma once

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace vx
{
class ScriptWrapper : public ScriptObject
{
public:
    ReferenceData m_VexelRuntimeReferenceData;
};
}
