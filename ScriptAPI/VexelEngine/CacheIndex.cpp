// CacheIndex's registration: its three fields in order.
#include "ScriptAPI/VexelEngine/CacheIndex.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(CacheIndex, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(name);
    VX_FIELD(bytesUsed);
    VX_FIELD(expires);
}
}
