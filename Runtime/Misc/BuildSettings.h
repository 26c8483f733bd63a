// BuildSettings: how the data folder was built: the scenes ("levels") in
// build order and the file that holds each, the engine version that wrote
// the data, and the switches the player reads (dynamic batching, debug
// build, mouse callbacks in scripts); the global manager in slot 10 of the
// manager context, read-only once loaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class BuildSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(BuildSettings, GlobalGameManager, 141, false)
    VX_DECLARE_TRANSFER_REDIRECTS(BuildSettings)
public:
    BuildSettings(MemLabelId label, ObjectCreationMode mode);
    ~BuildSettings() override = default;

    // Names the file of each level and recomputes the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The first level whose file name, without folder and extension, equals
    // the name ignoring case; -1 when none does.
    int GetLevelIndex(const std::string& name) const;
    // The file of the level, or "" for an index out of range.
    std::string GetLevelPathName(int index) const;
    uint32_t GetNumericVersion() const { return m_IntVersion; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<std::string> levels;
    std::vector<std::string> levelPathNames;
    std::map<int, uint32_t> runtimeClassHashes;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasOculusPlugin = false;
    std::string m_Version = "1.6.0";

private:
    enum
    {
        kReservedFlagCount = 11
    };
    // Stored and written back, never read.
    bool m_ReservedFlags[kReservedFlagCount] = {};
    std::string m_ReservedText;
    uint32_t m_IntVersion = 0;
};

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    static const char* const kReservedFlagNames[kReservedFlagCount] = {
        "reserved0", "reserved1", "reserved2", "reserved3", "reserved4", "reserved5",
        "reserved6", "reserved7", "reserved8", "reserved9", "reserved10"};
    for (int i = 0; i < kReservedFlagCount; ++i)
        transfer.Transfer(m_ReservedFlags[i], kReservedFlagNames[i]);
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_ReservedText, "reservedText");
    transfer.Align();
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

// The manager in slot 10; it must exist.
BuildSettings& GetBuildSettings();
// The manager in slot 10, or null before the global managers are loaded.
BuildSettings* GetBuildSettingsPtr();
