// Ray: the text form.
#include "ScriptAPI/VexelEngine/Ray.h"

#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
vx::String Ray::ToString() const { return VexelString::Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction); }
}
