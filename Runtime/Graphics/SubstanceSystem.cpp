// The substance system: its queues and their locks, the per-update upload
// of generated textures, waiting for level loads, and the worker that
// links and generates.
#include "Runtime/Graphics/SubstanceSystem.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// With 40, one Update uploads up to 41 requests; with 0 it still uploads one. A negative value
// never meets the zero test, so Update then goes on until the integration list is empty.
int SubstanceSystem::s_maximumSubstancePerFrame = 40;

namespace
{
constexpr double kWaitSleepSeconds = 0.001;

// Handed to the kit as the allocator for rendered outputs. The label has to match the one passed
// to VX_FREE in FreeTextures and GenerateNextRequest, because the buffers are released there.
void* AllocateOutput(size_t bytes)
{
    return VX_MALLOC_ALIGNED(kMemSubstance, bytes, 32);
}

// The scripts' time, when there is a time manager.
float CurrentGameTime()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    return manager != nullptr ? static_cast<float>(static_cast<TimeManager*>(manager)->GetCurTime()) : 0.0f;
}
} // namespace

// Dereferences the global without a test, so it needs a living system: call it between
// CreateSubstanceSystem and DestroySubstanceSystem. GetSubstanceSystemPtr returns null outside
// that span.
SubstanceSystem& GetSubstanceSystem()
{
    return *SubstanceArchive::g_SubstanceSystem;
}

SubstanceSystem* GetSubstanceSystemPtr()
{
    return SubstanceArchive::g_SubstanceSystem;
}

SubstanceSystem& CreateSubstanceSystem(bool withWorker)
{
    // Once a system exists withWorker has no effect: a later call returns the existing system with
    // the worker setting it was made with.
    if (SubstanceArchive::g_SubstanceSystem == nullptr)
    {
        SubstanceArchive::g_SubstanceSystem = new SubstanceSystem(withWorker);
        Texture::SetProceduralReloadHook(ProceduralMaterial::ReloadAll);
    }
    return *SubstanceArchive::g_SubstanceSystem;
}

void DestroySubstanceSystem()
{
    // The hook goes first, so that a texture-wide reload is no longer routed to the procedural
    // materials while the system is torn down. Without a system the delete does nothing.
    Texture::SetProceduralReloadHook(nullptr);
    delete SubstanceArchive::g_SubstanceSystem;
    SubstanceArchive::g_SubstanceSystem = nullptr;
}

SubstanceSystem::SubstanceSystem(bool withWorker) : m_HasWorker(withWorker)
{
    // A failed init leaves the context null and the system still runs its queues; the destructor
    // tests for null before it releases the context.
    if (GetSubstanceKit().substanceContextInit(&m_Context) != 0)
        m_Context = nullptr;
    // The semaphore has to exist before the thread starts, because WorkerLoop waits on it at once.
    m_Wake.Create();
    if (m_HasWorker)
    {
        m_Worker.SetName("SubstanceWorker");
        m_Worker.Run(WorkerEntry, this);
    }
}

SubstanceSystem::~SubstanceSystem()
{
    if (m_HasWorker)
    {
        // The worker sleeps on the semaphore: it sees the quit only once woken.
        m_Quit.store(true);
        m_Wake.Signal();
        // The worker reads m_Quit only after a wake, so a round of ProcessWork already under way
        // is finished first. After the join no worker shares the lists, which is why they are
        // emptied below without their locks.
        m_Worker.WaitForExit(true);
    }
    // These three lists own their requests. The loading queue and the animated list hold borrowed
    // material pointers, so nothing is deleted for them.
    for (RequestList* list : {&m_PendingInputs, &m_GenerationQueue, &m_Integration})
    {
        for (SubstanceRequest* request : *list)
        {
            FreeTextures(*request);
            delete request;
        }
        list->clear();
    }
    m_Wake.Destroy();
    if (m_Context != nullptr)
        GetSubstanceKit().substanceContextRelease(m_Context);
}

// --- helpers ---

SubstanceRequest* SubstanceSystem::FindRequest(RequestList& list, ProceduralMaterial* material)
{
    // The caller holds the lock of the list for the search and for as long as it uses the result,
    // since another thread may take the request out once the lock is released.
    for (SubstanceRequest* request : list)
        if (request->material == material)
            return request;
    return nullptr;
}

// SubstanceRequest has no destructor that frees its buffers, so a request that has been generated
// must pass through here before it is deleted. The map entries stay, with null buffers.
void SubstanceSystem::FreeTextures(SubstanceRequest& request)
{
    for (auto& entry : request.textures)
    {
        VX_FREE(kMemSubstance, entry.second.buffer);
        entry.second.buffer = nullptr;
    }
}

void SubstanceSystem::WakeWorker()
{
    // The flag goes from 0 to 1 for the first caller alone, so repeated calls before the worker
    // wakes post one signal instead of piling them up. In a system without a worker nothing lowers
    // the flag again, and a single signal is posted in its whole life.
    int expected = 0;
    if (m_WakeFlag.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        m_Wake.Signal();
}

// --- main thread ---

void SubstanceSystem::Update(bool finishNow)
{
    if (!AreQueuesEmpty())
        WakeWorker();
    {
        // Input values live here until the next Update at the latest. QueueSubstance has to follow
        // QueueInput before then, as it moves the request to the generation queue; values left
        // behind are dropped. These requests were never generated, so they hold no buffers to
        // free.
        Mutex::AutoLock lock(m_PendingInputLock);
        while (!m_PendingInputs.empty())
        {
            delete m_PendingInputs.back();
            m_PendingInputs.pop_back();
        }
    }
    // Animated materials are not advanced while WaitFinished is looping, nor when finishNow is
    // set.
    if (!m_Waiting && !finishNow)
    {
        Mutex::AutoLock lock(m_AnimatedLock);
        const float time = CurrentGameTime();
        for (size_t i = 0; i < m_Animated.size(); ++i)
            m_Animated[i]->UpdateAnimation(time);
    }
    // The counter is compared before it is lowered: one request more than
    // the budget is uploaded.
    int budget = s_maximumSubstancePerFrame;
    for (;;)
    {
        SubstanceRequest* request = nullptr;
        {
            // The lock covers just the removal. The upload runs outside it, so the worker can
            // append finished requests meanwhile.
            Mutex::AutoLock lock(m_IntegrationLock);
            if (m_Integration.empty())
                break;
            request = m_Integration.front();
            m_Integration.pop_front();
        }
        for (auto& entry : request->textures)
            entry.first->UploadSubstanceTexture(entry.second);
        FreeTextures(*request);
        delete request;
        if (budget == 0)
            break;
        --budget;
    }
    // finishNow does not generate what is queued: it discards it, after the usual budgeted upload
    // above. Textures are filled in only after a request has left this queue, so a plain delete is
    // enough.
    if (finishNow)
    {
        Mutex::AutoLock lock(m_GenerationLock);
        for (SubstanceRequest* request : m_GenerationQueue)
            delete request;
        m_GenerationQueue.clear();
    }
}

bool SubstanceSystem::AreQueuesEmpty()
{
    // A hint for waking the worker; each list is read under its own lock.
    return GetLoadingQueueSize() == 0 && GetPendingInputCount() == 0 && GetGenerationQueueSize() == 0 &&
           !HasCurrentRequest() && GetIntegrationListSize() == 0;
}

bool SubstanceSystem::HasCurrentRequest()
{
    Mutex::AutoLock lock(m_CurrentRequestLock);
    return m_CurrentRequest != nullptr;
}

// Counts only materials that carry the current integration tag: with tag 3, a queued material
// tagged 2 does not hold up the wait. The lists are checked in the order a request travels, from
// pending to generation, current and integration. The worker enters a request in the next place
// before or while it leaves the last, so a request that moves during the check is met further on.
// Checking in the opposite order could miss it.
bool SubstanceSystem::AreIntegratingQueuesEmpty()
{
    const int tag = m_IntegrationTag;
    auto tagged = [tag](ProceduralMaterial* material) { return material->GetIntegrationTag() == tag; };
    auto anyTagged = [&tagged](const RequestList& list) {
        return std::any_of(list.begin(), list.end(),
                           [&tagged](const SubstanceRequest* request) { return tagged(request->material); });
    };
    {
        Mutex::AutoLock lock(m_LoadingLock);
        if (std::any_of(m_LoadingQueue.begin(), m_LoadingQueue.end(), tagged))
            return false;
    }
    {
        Mutex::AutoLock lock(m_PendingInputLock);
        if (anyTagged(m_PendingInputs))
            return false;
    }
    {
        Mutex::AutoLock lock(m_GenerationLock);
        if (anyTagged(m_GenerationQueue))
            return false;
    }
    {
        Mutex::AutoLock lock(m_CurrentRequestLock);
        if (m_CurrentRequest != nullptr && tagged(m_CurrentRequest->material))
            return false;
    }
    Mutex::AutoLock lock(m_IntegrationLock);
    return !anyTagged(m_Integration);
}

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    m_Waiting = true;
    // Progress is measured by how far the loading queue shrinks between passes. With itemCount 15,
    // itemsDone 10 and the queue going from 5 to 3, itemsDone becomes 12 and the output is 12/15
    // of progressScale. Materials queued during the wait lower itemsDone again, since itemCount is
    // raised only once.
    size_t queued = GetLoadingQueueSize();
    if (progress != nullptr)
        progress->itemCount += static_cast<float>(queued);
    while (!AreIntegratingQueuesEmpty())
    {
        // The wait ends only when the integration list has no tagged request left, and Update is
        // what empties that list. A caller on another thread just sleeps here and depends on the
        // main thread to run Update.
        if (Thread::CurrentThreadIsMainThread())
        {
            // Without a worker thread the waiting thread does its step.
            if (!m_HasWorker)
                ProcessWork();
            Update(false);
        }
        if (progress != nullptr)
        {
            const size_t now = GetLoadingQueueSize();
            const float done = progress->itemsDone + static_cast<float>(queued) - static_cast<float>(now);
            progress->itemsDone = std::min(done, progress->itemCount);
            if (progress->progressOut != nullptr)
                *progress->progressOut = progress->itemCount == 0.0f
                                             ? 1.0f
                                             : progress->itemsDone * progress->progressScale / progress->itemCount;
            queued = now;
        }
        Thread::Sleep(kWaitSleepSeconds);
    }
    // Covers a wait whose loop never ran: with no items to count, the output would otherwise keep
    // its old value.
    if (progress != nullptr && progress->progressOut != nullptr && progress->itemCount == 0.0f)
        *progress->progressOut = 1.0f;
    m_Waiting = false;
}

// Stores a value without starting a generation; QueueSubstance does that. An unlinked material
// takes the value directly. For a linked one it joins the request already queued, or opens a new
// pending one. Within a request the last value set for a name wins.
void SubstanceSystem::QueueInput(ProceduralMaterial* material, std::string name, SubstanceValue& value)
{
    if (material->IsBroken())
        return;
    if (material->GetLinkedSubstance() == nullptr)
    {
        material->Callback_SetSubstanceInput(name, value);
        return;
    }
    {
        // A request still in this queue has not been started, so a value that comes after
        // QueueSubstance can join it. Once the worker has taken the request, the value goes into a
        // new pending one.
        Mutex::AutoLock lock(m_GenerationLock);
        if (SubstanceRequest* request = FindRequest(m_GenerationQueue, material))
        {
            request->inputValues[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_PendingInputLock);
        if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
        {
            request->inputValues[name] = value;
            return;
        }
    }
    // A linked material can still be in this queue, because LinkQueuedMaterials removes it only
    // after packing. The value is then set on the material itself.
    m_LoadingLock.Lock();
    if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
    {
        material->Callback_SetSubstanceInput(name, value);
        m_LoadingLock.Unlock();
        return;
    }
    m_LoadingLock.Unlock();
    SubstanceRequest* request = new SubstanceRequest(material);
    request->inputValues[name] = value;
    Mutex::AutoLock lock(m_PendingInputLock);
    m_PendingInputs.push_back(request);
}

// Asks for one generation of the material. If a request is already in the generation queue, the
// call adds nothing; pending input values are carried over with their request; otherwise a request
// without values is queued, which renders the material as it stands.
void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (material->IsBroken())
        return;
    if (material->GetLinkedSubstance() == nullptr)
    {
        const int behavior = material->GetLoadingBehavior();
        // The flag is set before the material enters the loading queue, so it is in place when the
        // worker can first see the material there.
        if (IsWorldPlaying() && (behavior == ProceduralMaterial::kLoadingDoNothing ||
                                 behavior == ProceduralMaterial::kLoadingDoNothingAndCache))
            material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagDeferred);
        QueueLoading(material);
        return;
    }
    {
        Mutex::AutoLock lock(m_GenerationLock);
        if (FindRequest(m_GenerationQueue, material) != nullptr)
            return;
    }
    {
        Mutex::AutoLock pending(m_PendingInputLock);
        if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
        {
            // Both locks are held for the move, so the request cannot be seen as missing from both
            // lists. Code that nests these two must take the pending lock first, as here, or two
            // threads could block each other. The remove unlinks the pointer without deleting the
            // request.
            Mutex::AutoLock generation(m_GenerationLock);
            m_PendingInputs.remove(request);
            m_GenerationQueue.push_back(request);
            return;
        }
    }
    Mutex::AutoLock lock(m_GenerationLock);
    m_GenerationQueue.push_back(new SubstanceRequest(material));
}

void SubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    if (material->IsBroken() || material->GetLinkedSubstance() != nullptr)
        return;
    {
        // QueueInput opens a pending request only for a linked material, so one found here dates
        // from before the link was lost. Its values are written to the material before it is
        // queued, so that linking starts with them.
        Mutex::AutoLock lock(m_PendingInputLock);
        if (SubstanceRequest* request = FindRequest(m_PendingInputs, material))
        {
            for (auto& entry : request->inputValues)
                material->Callback_SetSubstanceInput(entry.first, entry.second);
            m_PendingInputs.remove(request);
            delete request;
        }
    }
    Mutex::AutoLock lock(m_LoadingLock);
    if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) == m_LoadingQueue.end())
        m_LoadingQueue.push_back(material);
}

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if ((material->GetFlags() & ProceduralMaterial::kFlagAnimated) != 0 &&
        std::find(m_Animated.begin(), m_Animated.end(), material) == m_Animated.end())
        m_Animated.push_back(material);
}

void SubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    // Each texture of a material reports its destruction through NotifyTextureDestruction, so this
    // is reached repeatedly for one owner. The flag set at the end makes the later calls return at
    // once.
    if ((material->GetFlags() & ProceduralMaterial::kFlagDestructionNotified) != 0)
        return;
    if ((material->GetFlags() & ProceduralMaterial::kFlagAnimated) != 0)
    {
        Mutex::AutoLock lock(m_AnimatedLock);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), material), m_Animated.end());
    }
    {
        Mutex::AutoLock animated(m_AnimatedLock);
        // LinkQueuedMaterials holds this lock for its whole pass, so taking it waits until no
        // material is being linked. Processing comes before loading in both places; the reverse
        // order here could deadlock with the worker.
        Mutex::AutoLock processing(m_ProcessingLock);
        Mutex::AutoLock loading(m_LoadingLock);
        m_LoadingQueue.erase(std::remove(m_LoadingQueue.begin(), m_LoadingQueue.end(), material),
                             m_LoadingQueue.end());
    }
    {
        // The queued request goes before the wait below, so that the worker cannot start it
        // afterwards. The integration list comes after the wait, because that is where a request
        // that was being generated ends up.
        Mutex::AutoLock lock(m_GenerationLock);
        for (RequestList::iterator it = m_GenerationQueue.begin(); it != m_GenerationQueue.end();)
        {
            if ((*it)->material == material)
            {
                delete *it;
                it = m_GenerationQueue.erase(it);
            }
            else
                ++it;
        }
    }
    m_CurrentRequestLock.Lock();
    // Linked substances are compared, not materials, so the request of another material that
    // shares the substance is waited for as well.
    while (m_CurrentRequest != nullptr &&
           m_CurrentRequest->material->GetLinkedSubstance() == material->GetLinkedSubstance())
    {
        // The worker needs this lock to clear m_CurrentRequest; sleeping with it held would make
        // the wait endless.
        m_CurrentRequestLock.Unlock();
        Thread::Sleep(kWaitSleepSeconds);
        m_CurrentRequestLock.Lock();
    }
    m_CurrentRequestLock.Unlock();
    {
        Mutex::AutoLock lock(m_IntegrationLock);
        if (SubstanceRequest* request = FindRequest(m_Integration, material))
        {
            FreeTextures(*request);
            m_Integration.remove(request);
            delete request;
        }
    }
    {
        Mutex::AutoLock lock(m_LoadingMaterialLock);
        if (m_MaterialBeingLoaded == material)
            m_MaterialBeingLoaded = nullptr;
    }
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagDestructionNotified);
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    // Requests name their textures by pointer and Update uploads through those pointers, so the
    // owner's requests are withdrawn before the texture goes. A texture without an owner needs
    // nothing.
    if (ProceduralMaterial* owner = texture->GetOwner())
        NotifySubstanceDestruction(owner);
}

// --- inspection ---

size_t SubstanceSystem::GetPendingInputCount()
{
    Mutex::AutoLock lock(m_PendingInputLock);
    return m_PendingInputs.size();
}

size_t SubstanceSystem::GetGenerationQueueSize()
{
    Mutex::AutoLock lock(m_GenerationLock);
    return m_GenerationQueue.size();
}

size_t SubstanceSystem::GetIntegrationListSize()
{
    Mutex::AutoLock lock(m_IntegrationLock);
    return m_Integration.size();
}

size_t SubstanceSystem::GetLoadingQueueSize()
{
    Mutex::AutoLock lock(m_LoadingLock);
    return m_LoadingQueue.size();
}

bool SubstanceSystem::IsAnimated(ProceduralMaterial* material)
{
    Mutex::AutoLock lock(m_AnimatedLock);
    return std::find(m_Animated.begin(), m_Animated.end(), material) != m_Animated.end();
}

const std::map<std::string, SubstanceValue>* SubstanceSystem::FindQueuedInputs(ProceduralMaterial* material)
{
    {
        Mutex::AutoLock lock(m_GenerationLock);
        // The result points into the request itself, so it is good only until an Update or the
        // worker takes that request. The generation queue is searched first, as in QueueInput.
        if (SubstanceRequest* request = FindRequest(m_GenerationQueue, material))
            return &request->inputValues;
    }
    Mutex::AutoLock lock(m_PendingInputLock);
    SubstanceRequest* request = FindRequest(m_PendingInputs, material);
    return request != nullptr ? &request->inputValues : nullptr;
}

// The list takes ownership: Update deletes the request and frees its buffers under kMemSubstance,
// so the request must come from new and the buffers from that allocator.
void SubstanceSystem::AddIntegratingRequest(SubstanceRequest* request)
{
    Mutex::AutoLock lock(m_IntegrationLock);
    m_Integration.push_back(request);
}

// --- the worker ---

void* SubstanceSystem::WorkerEntry(void* system)
{
    static_cast<SubstanceSystem*>(system)->WorkerLoop();
    return nullptr;
}

void SubstanceSystem::WorkerLoop()
{
    for (;;)
    {
        m_Wake.WaitForSignal();
        // Lowered before the work, not after it: a WakeWorker call that arrives during ProcessWork
        // then posts a new signal and gets another round. Lowered afterwards, that wake would be
        // lost.
        m_WakeFlag.store(0);
        if (m_Quit.load())
            break;
        ProcessWork();
    }
}

void SubstanceSystem::ProcessWork()
{
    // Linking comes first because it adds to the generation queue: a material waiting to be loaded
    // is linked and generated in a single call.
    LinkQueuedMaterials();
    while (GenerateNextRequest())
    {
    }
}

void SubstanceSystem::LinkQueuedMaterials()
{
    Mutex::AutoLock processing(m_ProcessingLock);
    for (;;)
    {
        ProceduralMaterial* material = nullptr;
        {
            Mutex::AutoLock lock(m_LoadingLock);
            if (m_LoadingQueue.empty())
                return;
            // The material stays in the queue while it is linked, so AreIntegratingQueuesEmpty and
            // the progress count in WaitFinished still see it as unfinished.
            material = m_LoadingQueue.front();
        }
        {
            Mutex::AutoLock lock(m_LoadingMaterialLock);
            m_MaterialBeingLoaded = material;
        }
        bool stillThere = false;
        {
            Mutex::AutoLock lock(m_LoadingMaterialLock);
            // False when NotifySubstanceDestruction cleared the field between the two locks. Both
            // conditions below test it first, so that the material is then not dereferenced.
            stillThere = m_MaterialBeingLoaded == material;
        }
        if (stillThere && material->GetLinkedSubstance() == nullptr && !material->IsBroken())
        {
            std::vector<ProceduralMaterial*> alone = {material};
            ProceduralMaterial::PackSubstances(alone);
        }
        {
            Mutex::AutoLock lock(m_LoadingLock);
            // Done whether or not the link succeeded. A material left at the front would be picked
            // again on every turn, and the loop would not end.
            m_LoadingQueue.erase(std::remove(m_LoadingQueue.begin(), m_LoadingQueue.end(), material),
                                 m_LoadingQueue.end());
        }
        // A linked material is generated next.
        if (stillThere && material->GetLinkedSubstance() != nullptr)
        {
            Mutex::AutoLock lock(m_GenerationLock);
            // QueueSubstance may have queued a request since the material became linked. That one
            // is kept, as it can carry input values.
            if (FindRequest(m_GenerationQueue, material) == nullptr)
                m_GenerationQueue.push_back(new SubstanceRequest(material));
        }
        Mutex::AutoLock lock(m_LoadingMaterialLock);
        m_MaterialBeingLoaded = nullptr;
    }
}

// Takes one request through the kit and returns false only when the queue was empty. A request
// that yields no textures, for want of a handle or because its renders failed, still goes to the
// integration list, where Update deletes it.
bool SubstanceSystem::GenerateNextRequest()
{
    {
        Mutex::AutoLock generation(m_GenerationLock);
        if (m_GenerationQueue.empty())
            return false;
        // Held together with the generation lock, so that the request becomes current in the same
        // step in which it leaves the queue.
        Mutex::AutoLock current(m_CurrentRequestLock);
        m_CurrentRequest = m_GenerationQueue.front();
        m_GenerationQueue.pop_front();
    }
    // Read without the lock, since this function is the only one that writes m_CurrentRequest.
    SubstanceRequest& request = *m_CurrentRequest;
    ProceduralMaterial& material = *request.material;
    for (auto& entry : request.inputValues)
        material.Callback_SetSubstanceInput(entry.first, entry.second);
    SubstanceKit& kit = GetSubstanceKit();
    if (SubstanceHandle* handle = material.GetSubstanceHandle())
    {
        {
            // Covers the inputs but not the rendering, so threads that need the inputs are not
            // held up by a slow render.
            Mutex::AutoLock inputs(ProceduralMaterial::m_InputMutex);
            for (SubstanceInput& input : material.GetSubstanceInputs())
            {
                // A skipped input keeps its flags. Those that are sent have them cleared, so the
                // next generation sends only what has changed since.
                if ((input.flags & (SubstanceInput::kFlagChanged | SubstanceInput::kFlagMustSend)) == 0 ||
                    input.internalIndex == 0xFFFFFFFFu || GetSubstanceComponentCount(input.internalType) == 0)
                    continue;
                kit.substanceHandleSetInput(handle, input.internalIndex, input.internalType, input.value.scalar);
                input.flags &= ~static_cast<uint32_t>(SubstanceInput::kFlagChanged | SubstanceInput::kFlagMustSend);
            }
        }
        for (ProceduralTexture* texture : material.GetTextures())
        {
            if (texture == nullptr)
                continue;
            SubstanceTexture_ output;
            // A failed render costs the material this one texture; the remaining ones are still
            // rendered.
            if (kit.substanceHandleRender(handle, static_cast<uint32_t>(texture->GetSubstanceTextureUID()), &output,
                                          AllocateOutput) != 0)
                continue;
            // Only an output whose buffer holds what its size asks for is
            // handed on.
            const int mips = output.mipmapCount != 0
                                 ? output.mipmapCount
                                 : CalculateMipMapCount3D(output.level0Width, output.level0Height, 1);
            // A mip count of zero was replaced above by the calculated one and so passes the last
            // test. A larger count than the size allows is refused. The replacement is local: the
            // output handed on keeps its zero.
            if (output.buffer == nullptr || output.level0Width == 0 || output.level0Height == 0 ||
                mips > CalculateMipMapCount3D(output.level0Width, output.level0Height, 1))
            {
                // A refused buffer never enters request.textures, so FreeTextures would not reach
                // it.
                VX_FREE(kMemSubstance, output.buffer);
                continue;
            }
            request.textures[texture] = output;
        }
    }
    AddIntegratingRequest(&request);
    Mutex::AutoLock current(m_CurrentRequestLock);
    m_CurrentRequest = nullptr;
    return true;
}
