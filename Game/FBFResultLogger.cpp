// New_ResultLogger's flattening of graph responses, its initial state and
// its script registration.
#include "Game/FBFResultLogger.h"

#include <string>

void New_ResultLogger::logObject(const FBF::GraphValue& result)
{
    gRLCount = 0;
    gRLStr = "";
    std::string flat;
    if (const FBF::GraphValue* data = result.Find("data"))
    {
        // A "data" that is no list, or an entry that is no map, adds nothing.
        if (data->kind == FBF::GraphValue::Kind::List)
            for (const FBF::GraphValue& entry : data->list)
            {
                const FBF::GraphValue* id = entry.Find("id");
                const FBF::GraphValue* installed = entry.Find("installed");
                if (id == nullptr || installed == nullptr)
                    continue;
                flat += "id~" + id->Text() + "~installed~" + installed->Text() + "~";
                ++gRLCount;
            }
        gRLStr = flat;
        return;
    }
    const FBF::GraphValue* id = result.Find("id");
    if (id == nullptr || id->Text().empty())
        return;
    gRLCount = 1;
    const FBF::GraphValue* name = result.Find("name");
    gRLStr = "id~" + id->Text() + "~name~" + (name != nullptr ? name->Text() : std::string()) + "~";
}

void New_ResultLogger::ClassInit()
{
    gFBLoginStatus = 0;
    gRLStr = vx::String();
    gRLCount = 0;
}

VX_REGISTER_CLASS(New_ResultLogger, "", "Assembly-CSharp.dll")
{
    VX_FIELD(gFBLoginStatus);
    VX_FIELD(gRLStr);
    VX_FIELD(gRLCount);
}
