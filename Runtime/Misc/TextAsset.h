// TextAsset: an asset holding a text (or byte) payload and a path name,
// the base of script and shader assets. Both strings start empty and are
// stored after the named object's fields: m_Script, then m_PathName.
#pragma once

#include <string>

#include "Runtime/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
    VX_DECLARE_OBJECT(TextAsset, NamedObject, 49, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TextAsset)
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // Replaces the text; the flag is not used. Always true.
    virtual bool SetScript(const std::string& script, bool flag);
    virtual bool SetScript(const std::string& script) { return SetScript(script, false); }
    // Empty for a plain text asset: the same string on every call.
    virtual const std::string& GetScriptClassName() const;

    void SetScriptDontDirty(const std::string& script) { m_Script = script; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Script, "m_Script");
        transfer.Align();
        transfer.Transfer(m_PathName, "m_PathName");
        transfer.Align();
    }

private:
    std::string m_Script;
    std::string m_PathName;
};
