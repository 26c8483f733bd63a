// SubstanceSystem: the process-wide owner of what waits to happen to
// procedural materials: materials waiting to be linked, input values
// waiting to be generated, the request the worker is generating, generated
// textures waiting to be uploaded and the materials that follow time.
//
// The main thread queues requests and wakes the worker; Update uploads the
// finished requests under a per-update budget. The worker (a thread of its
// own, or the waiting thread itself for a system made without one) links
// the queued materials and generates their textures with the kit.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// One material's request: its input values by name and, once generated,
// its outputs by texture.
struct SubstanceRequest
{
    explicit SubstanceRequest(ProceduralMaterial* owner) : material(owner) {}
    ProceduralMaterial* material;
    std::map<std::string, SubstanceValue> inputValues;
    std::map<ProceduralTexture*, SubstanceTexture_> textures;
};

class SubstanceSystem
{
public:
    // The kit's engine context is made here; withWorker false leaves the
    // worker's step to ProcessWork and to WaitFinished.
    explicit SubstanceSystem(bool withWorker = true);
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    void Update(bool finishNow);
    bool AreQueuesEmpty();
    bool AreIntegratingQueuesEmpty();
    void WaitFinished(LoadProgress* progress);

    void QueueInput(ProceduralMaterial* material, std::string name, SubstanceValue& value);
    void QueueSubstance(ProceduralMaterial* material);
    void QueueLoading(ProceduralMaterial* material);
    void NotifySubstanceCreation(ProceduralMaterial* material);
    void NotifySubstanceDestruction(ProceduralMaterial* material);
    void NotifyTextureDestruction(ProceduralTexture* texture);

    // The worker's step: link the loading queue, then generate every queued
    // request into the integration list.
    void ProcessWork();

    SubstanceContext* GetEngineContext() const { return m_Context; }
    int GetIntegrationTag() const { return m_IntegrationTag; }
    void SetIntegrationTag(int tag) { m_IntegrationTag = tag; }

    // --- inspection ---
    size_t GetPendingInputCount();
    size_t GetGenerationQueueSize();
    size_t GetIntegrationListSize();
    size_t GetLoadingQueueSize();
    bool IsAnimated(ProceduralMaterial* material);
    bool HasCurrentRequest();
    // The input values waiting for the material, in the pending-input list
    // or the generation queue; null when neither holds a request of it.
    const std::map<std::string, SubstanceValue>* FindQueuedInputs(ProceduralMaterial* material);
    // A finished request appended to the integration list as the worker
    // appends them.
    void AddIntegratingRequest(SubstanceRequest* request);

    // The integration budget: one more than this many requests are
    // uploaded per update.
    static int s_maximumSubstancePerFrame;

private:
    typedef std::list<SubstanceRequest*> RequestList;

    static void* WorkerEntry(void* system);
    void WorkerLoop();
    void LinkQueuedMaterials();
    bool GenerateNextRequest();
    void WakeWorker();
    static SubstanceRequest* FindRequest(RequestList& list, ProceduralMaterial* material);
    static void FreeTextures(SubstanceRequest& request);

    SubstanceContext* m_Context = nullptr;
    int m_IntegrationTag = 0;

    RequestList m_PendingInputs;
    RequestList m_GenerationQueue;
    RequestList m_Integration;
    std::vector<ProceduralMaterial*> m_LoadingQueue;
    std::vector<ProceduralMaterial*> m_Animated;
    SubstanceRequest* m_CurrentRequest = nullptr;
    ProceduralMaterial* m_MaterialBeingLoaded = nullptr;

    Mutex m_PendingInputLock;
    Mutex m_GenerationLock;
    Mutex m_IntegrationLock;
    Mutex m_LoadingLock;
    Mutex m_CurrentRequestLock;
    Mutex m_LoadingMaterialLock;
    Mutex m_AnimatedLock;
    Mutex m_ProcessingLock;

    bool m_Waiting = false;
    PlatformSemaphore m_Wake;
    std::atomic<int> m_WakeFlag{0};
    std::atomic<bool> m_Quit{false};
    bool m_HasWorker;
    Thread m_Worker;
};

SubstanceSystem& GetSubstanceSystem();
SubstanceSystem* GetSubstanceSystemPtr();
// Makes the process-wide system (once) and hands the texture-wide reloads
// to the procedural materials; DestroySubstanceSystem takes it down.
SubstanceSystem& CreateSubstanceSystem(bool withWorker = true);
void DestroySubstanceSystem();
