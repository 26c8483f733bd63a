// The engine's bundle-creation operation as the script side reads it: the
// bundle the operation made (null until it has made one) and whether the
// bundle's compatibility checks run. The loader that reads bundle files
// derives from it and says when it is done.
#pragma once

#include <atomic>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AsyncOperation.h"

class AssetBundleCreateOperation : public AsyncOperation
{
public:
    PPtr<AssetBundle> GetAssetBundle() const { return m_AssetBundle; }
    // Written on the main thread, read by the thread that loads the bundle.
    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks.load(); }
    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks.store(enable); }

protected:
    PPtr<AssetBundle> m_AssetBundle;

private:
    std::atomic<bool> m_EnableCompatibilityChecks{true};
};
