// The crowd's per-frame update: active lists, move requests and the
// proximity grid on the main thread, then the phases. Steering, planning,
// the four collision passes and the corridor moves only write their own
// agents and read copies of the others', so from 50 agents up the main
// thread and helper jobs share them, span by span of the active list
// (CrowdPhaseTeam); the steps that touch shared sets (entering and moving
// along links) stay on the main thread between them.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sched.h>

#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/MonotonicTime.h"

namespace
{
const int CROWD_MIN_AGENTS_PER_JOB = 50;
// Spans per thread of a phase: enough for one thread to take over the
// spans of another that met expensive agents, few enough that claiming
// them stays cheap.
const int CROWD_SPANS_PER_PARTICIPANT = 8;
const int CROWD_MIN_SPAN = 4;
// What an agent walking a path of its own weighs in a span, against 1 for
// one that waits for its path or stands.
const int CROWD_WALKING_WEIGHT = 16;
const int CROWD_MAX_SPAN = 64;
const int CROWD_MAX_GRID_QUERY = 64;

float CrowdDistanceToGoal(const dtCrowdAgent& ag, float range)
{
    if (ag.ncorners == 0)
        return dtMin(dtVdist2D(ag.npos, ag.corridor.getTarget()), range);
    const bool endOfPath = (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (endOfPath)
        return dtMin(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
    return range;
}

void CrowdSweptBounds(const float* pos, const float* vel, float r, float* b)
{
    b[0] = dtMin(pos[0], pos[0] + 2 * vel[0]) - r;
    b[1] = dtMin(pos[2], pos[2] + 2 * vel[2]) - r;
    b[2] = dtMax(pos[0], pos[0] + 2 * vel[0]) + r;
    b[3] = dtMax(pos[2], pos[2] + 2 * vel[2]) + r;
}

// Position, velocity, radius, height and priority of a grid item.
struct CrowdItem
{
    const float* pos;
    const float* vel;
    const float* dvel;
    float radius;
    float height;
    int priority;
    bool isAgent;
};

CrowdItem CrowdItemAt(const ReadonlyCrowdInfo& info, int idx)
{
    if (idx < info.activeAgentCount)
    {
        const dtCrowdAgent& a = info.agents[info.activeAgentIds[idx]];
        return {a.npos, a.vel, a.dvel, a.params.radius, a.params.height, a.params.priority, true};
    }
    const dtCrowdObstacle& o = info.obstacles[info.activeObstacleIds[idx - info.activeAgentCount]];
    return {o.pos, o.vel, o.vel, o.radius, o.height, 255, false};
}

void CollectNeighbourObstacles(dtCrowdAgent& ag, int selfIdx, const dtProximityGrid& grid,
                               const dtCrowdNeighbourItem* items)
{
    ag.nneis = 0;
    float bounds[4];
    CrowdSweptBounds(ag.npos, ag.vel, ag.params.radius, bounds);
    unsigned short ids[CROWD_MAX_GRID_QUERY];
    const int flags = (ag.vel[0] < 0 ? 1 : 0) | (ag.vel[2] < 0 ? 2 : 0);
    const int n = grid.queryItems(bounds, ids, CROWD_MAX_GRID_QUERY, flags);
    for (int i = 0; i < n; ++i)
    {
        const int idx = ids[i];
        if (idx == selfIdx)
            continue;
        const dtCrowdNeighbourItem& other = items[idx];
        if (other.priority < ag.params.priority)
            continue;
        if (ag.npos[1] > other.pos[1] + other.height || other.pos[1] > ag.npos[1] + ag.params.height)
            continue;
        const float dx = other.pos[0] - ag.npos[0], dz = other.pos[2] - ag.npos[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        const float gap = d - ag.params.radius - other.radius;
        float toc = 0.0f;
        if (gap > 1e-5f)
        {
            const float closing = dx * (ag.vel[0] - other.vel[0]) + dz * (ag.vel[2] - other.vel[2]);
            toc = d * gap / closing;
            if (!(toc >= 0.0f && toc <= 2.0f))
                continue;
        }
        // Keep the eight nearest in time, sorted.
        int pos = ag.nneis;
        while (pos > 0 && ag.neis[pos - 1].dist > toc)
            --pos;
        if (pos >= DT_CROWD_MAX_NEIGHBOURS)
            continue;
        const int last = dtMin(ag.nneis, DT_CROWD_MAX_NEIGHBOURS - 1);
        for (int k = last; k > pos; --k)
            ag.neis[k] = ag.neis[k - 1];
        ag.neis[pos].idx = idx;
        ag.neis[pos].dist = toc;
        ag.nneis = dtMin(ag.nneis + 1, DT_CROWD_MAX_NEIGHBOURS);
    }
}

// At the last corner, an off-mesh connection, close enough to enter it.
bool AtOffMeshLink(const dtCrowdAgent& ag)
{
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
           dtVdist2DSqr(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]) < dtSqr(2.25f * ag.params.radius);
}

// The main thread's link step has something to do for the agent.
bool NeedsLinkStep(const dtCrowdAgent& ag)
{
    return ag.state != DT_CROWDAGENT_STATE_OFFMESH &&
           (ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH || AtOffMeshLink(ag));
}

// The main thread's link moves have something to do for the agent.
bool MovesAlongLink(const dtCrowdAgent& ag, const dtCrowdLinkTraversal& link)
{
    return !ag.stopped && link.polyRef != 0 && (ag.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK);
}

void ValidateLocalPath(const dtNavMeshQuery* query, dtCrowdAgent& ag, const dtQueryFilter* filter)
{
    if (!ag.corridor.isPathValid())
        return;
    const dtPolyRef* path = ag.corridor.getPath();
    const int npath = ag.corridor.getPathCount();
    dtPolyRef lookAhead = 0;
    if (ag.ncorners > 0)
        lookAhead = ag.cornerPolys[0];
    else if (npath > 0)
        lookAhead = npath > 1 ? path[1] : path[0];
    if (lookAhead == 0)
        return;
    bool valid = true;
    for (int i = 0; i < npath; ++i)
    {
        if (!query->passRef(path[i], filter))
        {
            valid = false;
            break;
        }
        if (path[i] == lookAhead)
        {
            // A run-time link that was dropped and made again may no longer
            // be reachable from the polygon before it.
            if (i > 0)
                valid = query->getAttachedNavMesh()->IsPolyConnectedToDynamicOffMeshLink(path[i - 1], lookAhead);
            break;
        }
    }
    ag.corridor.SetPathValid(valid);
}

} // namespace

// What the phase functions work on during one update. A phase function
// runs over the active-list positions [begin, end) with the local query of
// the thread that runs it (participant), so which thread runs which span
// changes nothing in the agents it writes. It returns true when an agent
// of the span needs the main thread's attention before the next phase.
struct CrowdJobContext
{
    const ReadonlyCrowdInfo* info;
    dtCrowdAgent* agents;
    dtNavMeshQuery* const* queries;
    float dt;
    // By grid item, and the agents' motion after steering by active index
    // (written by the steering phase, read by velocity planning).
    const dtCrowdNeighbourItem* items;
    dtCrowdNeighbourMotion* motion;
    // The agents' ground positions (x, z by active index) before and after
    // a collision pass: a pass reads the one and writes the other, so no
    // agent reads a position another thread is writing.
    float* collisionPos[2];
    const dtCrowdLinkTraversal* links;
    dtCrowd* crowd;
    // With helpers: what the grid and the neighbour phase run ahead of the
    // main thread share (null inline).
    CrowdGatherGate* gate;
};
typedef bool (*CrowdPhase)(const CrowdJobContext& ctx, int participant, int begin, int end);

namespace
{
inline void CrowdCpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace

// The grid and the neighbour phase, published before the main thread
// queues the move requests and serves the path queue and the topology
// step. Every span first helps make the agents' neighbour copies (share by
// share, its own share's first); the thread that makes the last copies
// fills the grid. The spans wait for the main thread's list of the agents
// the queue and the topology step may still change (the neighbour phase
// leaves those to the main thread), and while the grid is being filled the
// threads check the paths of spans not yet begun, which reads no grid;
// then they wait for the grid. A span only waits for work a running thread
// has taken, so the phase also finishes with no helper at all.
struct CrowdGatherGate
{
    static constexpr int kMaxDeferred = 16;
    static constexpr int kMaxSpans = 1024;

    // The shares' copies: taken (1) by the first thread to come to them. A
    // share's are taken at once: they cost little per agent, less than a
    // claim of each span's would.
    std::atomic<unsigned char> copyTaken[DT_CROWD_MAX_JOBS];
    // The spans' path checks, made ahead of the grid: taken (1) by the
    // first thread to come to them, done (1) once their answer is in
    // pathLink.
    std::atomic<unsigned char> pathsTaken[kMaxSpans];
    std::atomic<unsigned char> pathsDone[kMaxSpans];
    bool pathLink[kMaxSpans];
    const int* spanStart = nullptr;
    const int* shareBegin = nullptr;
    int spanCount = 0;
    int shareCount = 1;
    alignas(64) std::atomic<int> copiesLeft{0};
    // 1 once the grid is filled.
    alignas(64) std::atomic<int> gridBuilt{0};
    // 1 once deferred is final.
    alignas(64) std::atomic<int> deferredReady{0};
    // Slots of the agents the neighbour phase leaves to the main thread.
    int deferred[kMaxDeferred];
    int deferredCount = 0;
    // Per participant: 1 once it has its own copies of the grid and its
    // items, 2 when it reads the shared ones (written by it alone).
    struct alignas(64) GridCopied
    {
        unsigned char state = 0;
    };
    GridCopied gridCopiedBy[DT_CROWD_MAX_JOBS];

    bool Deferred(int slot) const
    {
        for (int k = 0; k < deferredCount; ++k)
            if (deferred[k] == slot)
                return true;
        return false;
    }
};

// The threads that share one update's job phases: the main thread
// (participant 0) and the helper jobs that have joined. Helpers are asked
// for before the update's serial preparation, so that the workers are
// awake by the first phase, and they stay for the whole update: a phase
// costs no group, submission or wake-up.
//
// A phase's spans are split into one share per participant, contiguous in
// the active list, each with its own claim cursor. A thread works the share
// of the processor it runs on first, and takes the spans left in the other
// shares after: so from phase to phase, and from update to update, an agent
// is mostly worked on the same processor and its data stays in that
// processor's cache (an agent whose lines must come from another core's
// cache costs several times as much as one found in its own). A span of
// expensive agents still does not hold the others up, as the spans left of
// a share go to whoever is free. The main thread never waits for a helper
// to arrive: it claims spans itself and waits only for spans already
// claimed, so an update also finishes with no helper at all (busy workers,
// or a helper job the waiting thread runs itself at the end).
class CrowdPhaseTeam
{
public:
    // Spans of one phase at most: enough to balance any crowd, few enough
    // for the main thread to read their marks at once.
    static constexpr int kMaxSpans = 1024;

    explicit CrowdPhaseTeam(int maxParticipants) : m_maxParticipants(maxParticipants) {}
    CrowdPhaseTeam(const CrowdPhaseTeam&) = delete;
    CrowdPhaseTeam& operator=(const CrowdPhaseTeam&) = delete;
    ~CrowdPhaseTeam() { End(); }

    // Submits the helper jobs; with one participant, or when the scheduler
    // has no group to give (its jobs would then run at once, here, before
    // any phase exists), the phases run inline.
    void Start(JobScheduler* scheduler)
    {
        if (m_maxParticipants <= 1 || scheduler == nullptr)
            return;
        m_group = scheduler->BeginGroup(m_maxParticipants - 1);
        if (m_group == JobScheduler::kNoGroup)
            return;
        m_scheduler = scheduler;
        m_shareCount = dtMin(m_maxParticipants, kMaxShares);
        m_mainSlot = ClaimSlot();
        scheduler->SubmitJobs(m_group, &CrowdPhaseTeam::Helper, this, m_maxParticipants - 1);
    }

    // Sets what the phases work on; before the first Run.
    void Prepare(const CrowdJobContext& ctx, int count)
    {
        m_ctx = ctx;
        m_spanCount = 0;
        m_spanStart[0] = 0;
        if (m_scheduler == nullptr)
        {
            m_spanStart[m_spanCount = 1] = count;
            return;
        }
        // Spans hold agents of about equal cost: an agent that walks a path
        // of its own costs the phases many times what one that waits for its
        // path or stands does, and such agents sit together in the active
        // list (those whose paths came first). A walking agent weighs a
        // whole span of the others, so that no span holds a phase up. The
        // flags read are on the line the main thread keeps for itself.
        const int spanSize = dtMax(CrowdSpanSize(count, m_maxParticipants), (count + kMaxSpans - 1) / kMaxSpans);
        int spanWeight[kMaxSpans];
        int weight = 0, total = 0;
        for (int i = 0; i < count; ++i)
        {
            const dtCrowdAgent& ag = ctx.agents[ctx.info->activeAgentIds[i]];
            weight += ag.state == DT_CROWDAGENT_STATE_WALKING && !ag.requestPending ? CROWD_WALKING_WEIGHT : 1;
            const bool full = weight >= spanSize || i + 1 - m_spanStart[m_spanCount] >= spanSize;
            if (full && m_spanCount + 1 < kMaxSpans)
            {
                spanWeight[m_spanCount] = weight;
                m_spanStart[++m_spanCount] = i + 1;
                total += weight;
                weight = 0;
            }
        }
        if (m_spanCount == 0 || m_spanStart[m_spanCount] < count)
        {
            spanWeight[m_spanCount] = weight;
            m_spanStart[++m_spanCount] = count;
            total += weight;
        }
        // Shares of about equal weight, each a run of spans: an agent whose
        // weight changes moves the shares' bounds by a span at most, so
        // nearly every agent stays with the share (and the processor) it
        // had in the last update.
        int share = 1;
        long long reached = 0;
        m_shareBegin[0] = 0;
        for (int span = 0; span < m_spanCount && share < m_shareCount; ++span)
        {
            reached += spanWeight[span];
            while (share < m_shareCount && reached * m_shareCount >= static_cast<long long>(total) * share)
                m_shareBegin[share++] = span + 1;
        }
        while (share <= m_shareCount)
            m_shareBegin[share++] = m_spanCount;
    }

    // On the main thread: runs phase over the whole active list and returns
    // when every span is done; what the spans wrote is then visible here,
    // and SpanMarked tells which spans asked for attention. A claim takes
    // grain spans of one share at once (a cheap phase claims less often),
    // and a share holds the same agents whatever the grain.
    //
    // A phase that costs little per span (ownersFinish) leaves a share its
    // owner has begun to it: taking spans from the back of a share that
    // runs costs two threads the share's line, which in such a phase is
    // more than the spans. Shares no thread has begun still go to whoever
    // is free.
    void Run(CrowdPhase phase, int grain = 1, bool ownersFinish = false)
    {
        Finish(Begin(phase, m_spanCount, grain, ownersFinish));
    }

    // On the main thread: offers a task that writes nothing the main
    // thread touches before Finish, so that a helper runs it meanwhile
    // (its span numbers mean nothing to it). Finish runs it here when no
    // helper took it, and inline it runs at Finish.
    uint32_t Offer(CrowdPhase task) { return Begin(task, 1, 1); }

    // Offer for a phase over every span: the helpers run its spans while
    // the main thread does other work, which writes nothing the spans read
    // or write; Finish runs the spans left.
    uint32_t OfferSpans(CrowdPhase phase) { return Begin(phase, m_spanCount, 1); }

    // Helpers may take part (the phases are published, not run inline).
    bool Shared() const { return m_scheduler != nullptr; }
    int ShareCount() const { return m_shareCount; }
    const int* SpanStarts() const { return m_spanStart; }
    const int* ShareBegins() const { return m_shareBegin; }

    // After Finish: marks the span that holds active index i.
    void MarkSpanOf(int i)
    {
        int lo = 0, hi = m_spanCount - 1;
        while (lo < hi)
        {
            const int mid = (lo + hi + 1) / 2;
            if (m_spanStart[mid] <= i)
                lo = mid;
            else
                hi = mid - 1;
        }
        m_marks[lo] = 1;
    }

    // On the main thread: returns once every span of what Begin published
    // is done. One phase is published at a time: the helpers' counts are
    // of the whole update, and this waits for all the spans published.
    void Finish(uint32_t index)
    {
        if (index == 0)
        {
            for (int span = 0; span < m_inlineSpans; ++span)
                m_marks[span] = m_inlinePhase(m_ctx, m_mainSlot, SpanBegin(span), SpanEnd(span)) ? 1 : 0;
            return;
        }
        m_helperSpans += m_entries[index].spans - RunShares(m_mainSlot, index, nullptr);
        for (int round = 0; SpansRunByHelpers() != m_helperSpans; ++round)
        {
            // A span still runs on a helper; once that takes long, the helper
            // may have lost its processor, and this thread gives its own.
            if (round < 256)
                CrowdCpuRelax();
            else
                sched_yield();
        }
    }

    // What the phases work on, and the main thread's participant number
    // (its local query), for work the main thread does between phases.
    const CrowdJobContext& Context() const { return m_ctx; }
    int MainParticipant() const { return m_mainSlot; }

    int SpanCount() const { return m_spanCount; }
    int SpanBegin(int span) const { return m_spanStart[span]; }
    int SpanEnd(int span) const { return m_spanStart[span + 1]; }
    bool SpanMarked(int span) const { return m_marks[span] != 0; }

    // On the main thread, after the last phase: helpers leave, and the
    // group is waited for.
    void End()
    {
        if (m_scheduler == nullptr)
            return;
        Publish(kFinished);
        // A helper that has not left at once is likely queued behind this
        // thread on its processor: offer it, rather than spin in the
        // scheduler's wait.
        for (int round = 0; m_left.load(std::memory_order_acquire) != m_joined.load(std::memory_order_acquire) - 1;
             ++round)
        {
            if (round < 64)
                CrowdCpuRelax();
            else
                sched_yield();
        }
        m_scheduler->WaitForGroup(m_group);
        m_scheduler = nullptr;
    }

private:
    struct RanCount;

    // Shared phases of one update; any more would run on the main thread.
    static constexpr uint32_t kMaxPhases = 12;
    static constexpr uint32_t kFinished = 0xffffffffu;
    static constexpr int kMaxShares = DT_CROWD_MAX_JOBS;
    // How long a helper spins for the next phase before it sleeps: longer
    // than the main thread's preparation and its steps between phases, as
    // a sleeper woken on a busy processor comes back late.
    static constexpr double kWaitSpinSeconds = 300e-6;

    // Publishes phase over spans for the helpers (0 when it runs inline, at
    // Finish).
    uint32_t Begin(CrowdPhase phase, int spans, int grain, bool ownersFinish = false)
    {
        if (m_scheduler == nullptr || m_phaseCount == kMaxPhases)
        {
            m_inlinePhase = phase;
            m_inlineSpans = spans;
            return 0;
        }
        const uint32_t index = ++m_phaseCount;
        m_entries[index].run = phase;
        m_entries[index].spans = spans;
        m_entries[index].grain = dtMax(grain, 1);
        m_entries[index].ownersFinish = ownersFinish;
        // Spans write a mark only when they set it.
        std::memset(m_marks, 0, static_cast<size_t>(spans));
        Publish(index);
        return index;
    }

    // A helper job: joins, runs the spans it can claim, and waits between
    // phases for the next one; it leaves at End.
    static void* Helper(void* arg)
    {
        CrowdPhaseTeam& team = *static_cast<CrowdPhaseTeam*>(arg);
        if (team.m_joined.fetch_add(1, std::memory_order_relaxed) >= team.m_maxParticipants)
        {
            team.m_joined.fetch_sub(1, std::memory_order_release);
            return nullptr;
        }
        const int participant = team.ClaimSlot();
        uint32_t worked = 0;
        for (;;)
        {
            const uint32_t phase = team.m_phase.load(std::memory_order_acquire);
            if (phase == kFinished)
            {
                team.m_left.fetch_add(1, std::memory_order_release);
                return nullptr;
            }
            if (phase != worked)
            {
                team.RunShares(participant, phase, &team.m_ran[participant]);
                worked = phase;
            }
            else
                team.WaitForChange(phase);
        }
    }

    // A participant's number, which names its share and its local query:
    // the one of the processor the thread runs on when no other thread has
    // it, so that the same processor keeps working the same agents with the
    // same query's memory. Unique among the participants of the update.
    int ClaimSlot()
    {
        const int cpu = sched_getcpu();
        const int preferred = cpu < 0 ? 0 : cpu % m_shareCount;
        uint32_t taken = m_slotsTaken.load(std::memory_order_relaxed);
        for (;;)
        {
            int slot = preferred;
            while ((taken >> slot) & 1u)
                slot = (slot + 1) % m_shareCount;
            if (m_slotsTaken.compare_exchange_weak(taken, taken | (1u << slot), std::memory_order_relaxed))
                return slot;
        }
    }

    // Runs spans of phase until no share has one left to claim: the
    // participant's own share's first, then the others' in turn. Returns
    // how many it ran. A helper adds them to its count (counted, when
    // not null) once after its own share, and once after the others': the
    // main thread sees a phase's spans done without waiting for the
    // helpers' look at the shares of the others.
    int RunShares(int participant, uint32_t phase, RanCount* counted)
    {
        if (phase == 0 || phase > kMaxPhases)
            return 0;
        int ran = 0, told = 0;
        for (int k = 0; k < m_shareCount; ++k)
        {
            const int share = (participant + k) % m_shareCount;
            for (int n; (n = TryRunSpans(participant, phase, share, k != 0)) > 0;)
                ran += n;
            if (counted != nullptr && (k == 0 || k + 1 == m_shareCount) && ran > told)
            {
                counted->spans.store(counted->spans.load(std::memory_order_relaxed) + ran - told,
                                     std::memory_order_release);
                told = ran;
            }
        }
        return ran;
    }

    // The spans the helpers have run in this update.
    int SpansRunByHelpers() const
    {
        int spans = 0;
        for (int s = 0; s < m_shareCount; ++s)
            spans += m_ran[s].spans.load(std::memory_order_acquire);
        return spans;
    }

    // Where share's spans of phase start and end: a phase over fewer spans
    // than the update's (an offered task) is all the first share's.
    int ShareFirst(uint32_t phase, int share) const
    {
        return m_entries[phase].spans == m_spanCount ? m_shareBegin[share] : 0;
    }
    int ShareEnd(uint32_t phase, int share) const
    {
        if (m_entries[phase].spans == m_spanCount)
            return m_shareBegin[share + 1];
        return share == 0 ? m_entries[phase].spans : 0;
    }

    // Claims spans of share for phase (the phase's grain of them) and runs
    // them; returns how many, 0 when the share has no span of that phase
    // left to claim. The share's owner claims from its front, the others
    // (fromBack) from its back: what another thread takes of a share is
    // then a run at its end, mostly the same agents from update to update,
    // rather than spans taken in turn with the owner.
    int TryRunSpans(int participant, uint32_t phase, int share, bool fromBack)
    {
        std::atomic<uint64_t>& cursor = m_shares[share].cursor;
        uint64_t seen = cursor.load(std::memory_order_acquire);
        const PhaseEntry& entry = m_entries[phase];
        for (;;)
        {
            // A cursor still of an earlier phase holds the share's spans of
            // this one whole: the first claim of a phase sets it, so
            // publishing a phase writes no cursor.
            const uint32_t seenPhase = static_cast<uint32_t>(seen >> 32);
            if (seenPhase > phase)
                return 0;
            const bool current = seenPhase == phase;
            const int first = current ? static_cast<int>(seen & 0xffffu) : ShareFirst(phase, share);
            const int end = current ? static_cast<int>((seen >> 16) & 0xffffu) : ShareEnd(phase, share);
            if (first >= end)
                return 0;
            // The owner claims from the front until its share is empty.
            if (fromBack && entry.ownersFinish && current && first > ShareFirst(phase, share))
                return 0;
            const int lo = fromBack ? dtMax(end - entry.grain, first) : first;
            const int hi = fromBack ? end : dtMin(first + entry.grain, end);
            const uint64_t left = fromBack ? PackCursor(phase, first, lo) : PackCursor(phase, hi, end);
            // The claim fails when another thread claimed first or the
            // phase changed; seen then holds the cursor's new value.
            if (cursor.compare_exchange_weak(seen, left, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                // Claimed spans keep their phase from finishing, so the main
                // thread cannot have moved on: the phase's entry, the
                // context and the marks are the ones of the phase claimed.
                for (int span = lo; span < hi; ++span)
                    if (entry.run(m_ctx, participant, SpanBegin(span), SpanEnd(span)))
                        m_marks[span] = 1;
                return hi - lo;
            }
        }
    }

    static_assert(kMaxSpans <= 0xffff, "a share's cursor holds span numbers in 16 bits");
    static uint64_t PackCursor(uint32_t phase, int first, int end)
    {
        return static_cast<uint64_t>(phase) << 32 | static_cast<uint32_t>(end) << 16 | static_cast<uint32_t>(first);
    }

    // Names phase (or the end) to the helpers and wakes those that sleep.
    void Publish(uint32_t phase)
    {
        m_phase.store(phase, std::memory_order_release);
        m_epoch.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            m_epoch.notify_all();
    }

    // Waits until another phase (or the end) is published: a short spin
    // covers the main thread's work between two phases, then the helper
    // sleeps until the next one is published, so that a helper does not
    // spend its share of a busy processor (and its turn with it) on waiting.
    void WaitForChange(uint32_t phase)
    {
        const uint32_t epoch = m_epoch.load(std::memory_order_acquire);
        const double deadline = GetMonotonicTimeInSeconds() + kWaitSpinSeconds;
        for (int round = 0;; ++round)
        {
            if (m_phase.load(std::memory_order_relaxed) != phase)
                return;
            // Now and then the processor is offered to others: the main
            // thread may be queued behind this one and cannot publish.
            if ((round & 255) != 255)
                CrowdCpuRelax();
            else if (GetMonotonicTimeInSeconds() > deadline)
                break;
            else
                sched_yield();
        }
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        // A phase published after epoch was read changed the epoch: the
        // wait then returns at once.
        if (m_phase.load(std::memory_order_seq_cst) == phase)
            m_epoch.wait(epoch, std::memory_order_acquire);
        m_sleepers.fetch_sub(1, std::memory_order_relaxed);
    }

    // What a helper has run of the update's spans, on a line it alone
    // writes.
    struct alignas(64) RanCount
    {
        std::atomic<int> spans{0};
    };
    // A published phase: what its spans run, how many, and how many a
    // claim takes; one line, which a helper reads once a phase.
    struct alignas(64) PhaseEntry
    {
        CrowdPhase run = nullptr;
        int spans = 0;
        int grain = 1;
        bool ownersFinish = false;
    };
    // The phase in the high half, the share's spans left to claim (first
    // and end, 16 bits each) in the low half: one word, so a claim never
    // takes a span of a phase it did not see.
    struct alignas(64) ShareCursor
    {
        std::atomic<uint64_t> cursor{0};
    };

    const int m_maxParticipants;
    JobScheduler* m_scheduler = nullptr;  // set while helpers may run
    JobGroupID m_group = JobScheduler::kNoGroup;
    // Written by the main thread before a phase is published.
    CrowdJobContext m_ctx = {nullptr, nullptr, nullptr, 0.0f, nullptr, nullptr, {nullptr, nullptr},
                             nullptr, nullptr, nullptr};
    int m_spanCount = 0;
    // Where each span starts in the active list, and the end of the last.
    int m_spanStart[kMaxSpans + 1] = {};
    int m_shareCount = 1;
    // Share s holds the spans from m_shareBegin[s] to m_shareBegin[s + 1].
    int m_shareBegin[kMaxShares + 1] = {};
    int m_mainSlot = 0;
    uint32_t m_phaseCount = 0;
    PhaseEntry m_entries[kMaxPhases + 1];
    // The spans of the published phases that the main thread left to the
    // helpers.
    int m_helperSpans = 0;
    // What Finish runs when Begin did not publish.
    CrowdPhase m_inlinePhase = nullptr;
    int m_inlineSpans = 0;
    ShareCursor m_shares[kMaxShares];
    // The phase last published (0 before the first), kFinished at the end.
    alignas(64) std::atomic<uint32_t> m_phase{0};
    alignas(64) std::atomic<int> m_joined{1};
    // Bit s: a participant has slot s.
    std::atomic<uint32_t> m_slotsTaken{0};
    std::atomic<int> m_left{0};
    // Bumped with every publication; sleeping helpers wait on it.
    alignas(64) std::atomic<uint32_t> m_epoch{0};
    std::atomic<int> m_sleepers{0};
    RanCount m_ran[kMaxShares];
    // Per span of the last phase: its phase function's answer.
    unsigned char m_marks[kMaxSpans] = {};
};

float CalculateKnownPathLength(const float* pos, int ncorners, const unsigned char* cornerFlags,
                               const float* cornerVerts, const dtPathCorridor& corridor)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (ncorners > 0)
    {
        if (!(cornerFlags[ncorners - 1] & DT_STRAIGHTPATH_END))
            return inf;
        float len = dtVdist(pos, cornerVerts);
        for (int i = 1; i < ncorners; ++i)
            len += dtVdist(&cornerVerts[(i - 1) * 3], &cornerVerts[i * 3]);
        return len;
    }
    return corridor.getPathCount() == 1 ? dtVdist(pos, corridor.getTarget()) : inf;
}

int CalculateNumberOfJobs(const UpdateCrowdInfo& all, const JobScheduler* scheduler)
{
    const int w = scheduler ? scheduler->GetWorkerCount() : 0;
    if (w <= 0 || all.count < CROWD_MIN_AGENTS_PER_JOB)
        return 1;
    return dtMin(dtMin(all.count / CROWD_MIN_AGENTS_PER_JOB, 4 * w + 4), DT_CROWD_MAX_JOBS);
}

void PrepareJobData(const UpdateCrowdInfo& all, int n, UpdateCrowdInfo* jobs)
{
    n = dtMax(n, 1);
    int start = 0;
    for (int k = 0; k < n; ++k)
    {
        const int size = (all.count - start) / (n - k);
        jobs[k] = {all.agents, all.links, all.activeIds + start, size};
        start += size;
    }
}

int CrowdParticipantCount(const UpdateCrowdInfo& all, const JobScheduler* scheduler)
{
    const int jobs = CalculateNumberOfJobs(all, scheduler);
    if (jobs <= 1)
        return 1;
    // Threads that wait for each other between phases must each have a
    // processor: one more than there are would stall every phase on the
    // thread that lost its turn.
    const int threads = dtMin(scheduler->GetWorkerCount() + 1, RecentProcessorsAvailableToProcess());
    return dtMax(1, dtMin(jobs, threads));
}

int CrowdSpanSize(int count, int participants)
{
    if (participants <= 1)
        return dtMax(count, 1);
    return dtClamp(count / (participants * CROWD_SPANS_PER_PARTICIPANT), CROWD_MIN_SPAN, CROWD_MAX_SPAN);
}

struct CrowdJobs
{
    static bool BuildGrid(const CrowdJobContext& ctx, int /*participant*/, int /*begin*/, int /*end*/)
    {
        ctx.crowd->BuildNeighbourGrid();
        return false;
    }

    // Neighbours, corners and path checks of the agents of the span, but
    // those of skip (the main thread's, done on their own after); the
    // neighbours from grid and items, the shared ones when null.
    static bool Phase1(const CrowdJobContext& ctx, int participant, int begin, int end,
                       const CrowdGatherGate* skip = nullptr, const dtProximityGrid* grid = nullptr,
                       const dtCrowdNeighbourItem* items = nullptr)
    {
        CollectNeighbours(ctx, begin, end, skip, grid, items);
        return CheckPaths(ctx, participant, begin, end, skip);
    }

    // The agent at slot is one skip leaves to the main thread.
    static bool LeftToMain(const CrowdGatherGate* skip, int slot) { return skip != nullptr && skip->Deferred(slot); }

    // The agent avoids its neighbours and the walls near it: it has
    // neighbours and a boundary.
    static bool KeepsClearOfOthers(const dtCrowdAgent& ag)
    {
        return ag.state != DT_CROWDAGENT_STATE_OFFMESH && (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
    }

    // The neighbours of the agents of the span, but those of skip.
    static void CollectNeighbours(const CrowdJobContext& ctx, int begin, int end, const CrowdGatherGate* skip,
                                  const dtProximityGrid* grid, const dtCrowdNeighbourItem* items)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        const dtProximityGrid& neighbourGrid = grid != nullptr ? *grid : *info.grid;
        const dtCrowdNeighbourItem* neighbourItems = items != nullptr ? items : ctx.items;
        for (int i = begin; i < end; ++i)
        {
            const int slot = info.activeAgentIds[i];
            if (LeftToMain(skip, slot))
                continue;
            dtCrowdAgent& ag = ctx.agents[slot];
            // Grid items number the agents by their place in the active list.
            if (KeepsClearOfOthers(ag))
                CollectNeighbourObstacles(ag, i, neighbourGrid, neighbourItems);
            else
                ag.nneis = 0;
        }
    }

    // Boundaries, corners and path checks of the agents of the span, but
    // those of skip: they read neither the grid nor the neighbours, and the
    // neighbours read nothing they write. True when an agent of the span
    // needs the link step.
    static bool CheckPaths(const CrowdJobContext& ctx, int participant, int begin, int end, const CrowdGatherGate* skip)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        const dtNavMeshQuery* query = ctx.queries[participant];
        for (int i = begin; i < end; ++i)
        {
            const int slot = info.activeAgentIds[i];
            if (LeftToMain(skip, slot))
                continue;
            dtCrowdAgent& ag = ctx.agents[slot];
            if (!KeepsClearOfOthers(ag))
                continue;
            const int npath = ag.corridor.getPathCount();
            if (npath == 0 || ag.corridor.getFirstPoly() == ag.corridor.getLastPoly() ||
                (ag.ncorners > 0 && (ag.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION))))
            {
                ag.boundary.reset();
                continue;
            }
            const float range = ag.params.radius + 2.0f * dtVlen(ag.vel);
            if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) >= dtSqr(range * 0.25f) ||
                ag.boundary.getCenter()[0] == FLT_MAX)
                ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, query, &info.filters[slot]);
        }
        for (int i = begin; i < end; ++i)
        {
            const int slot = info.activeAgentIds[i];
            dtCrowdAgent& ag = ctx.agents[slot];
            const dtQueryFilter* filter = &info.filters[slot];
            if (ag.state != DT_CROWDAGENT_STATE_WALKING || LeftToMain(skip, slot))
                continue;
            const dtStatus status = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                                            &ag.ncorners, 3, query);
            if (ag.ncorners == 1)
            {
                if (dtStatusDetail(status, DT_PARTIAL_RESULT))
                    ag.corridor.SetPathValid(false);
                else if (dtVdist2DSqr(ag.cornerVerts, ag.npos) >= 1e-4f)
                    ag.corridor.optimizePathVisibilitySimple(ag.cornerVerts, query, filter);
            }
            else if (ag.ncorners >= 2)
            {
                const float* second = &ag.cornerVerts[3];
                if (dtVdist2DSqr(second, ag.npos) >= 1e-4f)
                {
                    float t = 0, normal[3], cost = 0, legA = 0, legB = 0;
                    unsigned int hitFlags = 0;
                    query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), second, filter, &t,
                                         normal, &hitFlags, &cost, nullptr);
                    if (t == 1.0f)
                    {
                        float ta = 0, tb = 0;
                        query->simpleRaycast(ag.corridor.getFirstPoly(), ag.corridor.getPos(), ag.cornerVerts,
                                             filter, &ta, normal, &hitFlags, &legA, nullptr);
                        if (ag.cornerPolys[0] != 0)
                            query->simpleRaycast(ag.cornerPolys[0], ag.cornerVerts, second, filter, &tb, normal,
                                                 &hitFlags, &legB, nullptr);
                        if (cost < legA + legB)
                            ag.corridor.optimizePathVisibilitySimple(second, query, filter);
                    }
                }
            }
        }
        bool linkStep = false;
        for (int i = begin; i < end; ++i)
        {
            const int slot = info.activeAgentIds[i];
            if (LeftToMain(skip, slot))
                continue;
            dtCrowdAgent& ag = ctx.agents[slot];
            ValidateLocalPath(query, ag, &info.filters[slot]);
            linkStep = linkStep || NeedsLinkStep(ag);
        }
        return linkStep;
    }

    // Neighbours, corners and path checks over the span, then steering. An
    // agent's steering reads only the agent itself and the neighbour
    // copies, so it follows at once, here, for every agent the main
    // thread's link step leaves alone; the main thread steers the others
    // after their link step. The span's mark is the one of the neighbour
    // phase.
    static bool GatherAndSteer(const CrowdJobContext& ctx, int participant, int begin, int end)
    {
        const bool linkStep = Phase1(ctx, participant, begin, end);
        for (int i = begin; i < end; ++i)
            if (!linkStep || !NeedsLinkStep(ctx.agents[ctx.info->activeAgentIds[i]]))
                Steer(ctx, i);
        return linkStep;
    }

    // The grid and the neighbour phase published ahead of the main
    // thread's serial work (CrowdGatherGate).
    static bool GridAndGather(const CrowdJobContext& ctx, int participant, int begin, int end)
    {
        CrowdGatherGate& gate = *ctx.gate;
        HelpWithGrid(ctx, participant);
        WaitFor(gate.deferredReady);
        CheckPathsAhead(ctx, participant);
        WaitFor(gate.gridBuilt);
        // The participant's own copies, made at its first span.
        dtCrowd& crowd = *ctx.crowd;
        unsigned char& copied = gate.gridCopiedBy[participant].state;
        if (copied == 0)
            copied = crowd.CopyGridFor(participant) ? 1 : 2;
        const bool own = copied == 1;
        const int span =
            static_cast<int>(std::lower_bound(gate.spanStart, gate.spanStart + gate.spanCount, begin) - gate.spanStart);
        bool linkStep = false;
        if (TakeOnce(gate.pathsTaken[span]))
            linkStep = CheckPaths(ctx, participant, begin, end, &gate);
        else
        {
            WaitFor(gate.pathsDone[span]);
            linkStep = gate.pathLink[span];
        }
        CollectNeighbours(ctx, begin, end, &gate, own ? crowd.m_participantGrids[participant] : nullptr,
                          own ? crowd.m_participantItems[participant] : nullptr);
        for (int i = begin; i < end; ++i)
        {
            const int slot = ctx.info->activeAgentIds[i];
            if (gate.Deferred(slot))
                continue;
            if (!linkStep || !NeedsLinkStep(ctx.agents[slot]))
                Steer(ctx, i);
        }
        return linkStep;
    }

    // Makes the neighbour copies of every share no thread has taken yet,
    // the participant's own first; the thread that makes the last fills
    // the grid. Once it returns, every share's copies are taken, so waiting
    // for the grid waits only for running threads.
    static void HelpWithGrid(const CrowdJobContext& ctx, int participant)
    {
        CrowdGatherGate& gate = *ctx.gate;
        const int shares = gate.shareCount;
        for (int k = 0; k < shares; ++k)
        {
            const int share = (participant + k) % shares;
            if (!TakeOnce(gate.copyTaken[share]))
                continue;
            ctx.crowd->CopyNeighbourAgents(gate.spanStart[gate.shareBegin[share]],
                                           gate.spanStart[gate.shareBegin[share + 1]]);
            if (gate.copiesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                ctx.crowd->BuildGridFromCopies();
                gate.gridBuilt.store(1, std::memory_order_release);
            }
        }
    }

    // Until the grid is filled: the path checks of spans no thread has
    // begun, those of the participant's own share first.
    static void CheckPathsAhead(const CrowdJobContext& ctx, int participant)
    {
        CrowdGatherGate& gate = *ctx.gate;
        ForSpansOwnShareFirst(gate, participant, [&](int span) {
            if (gate.gridBuilt.load(std::memory_order_acquire) != 0)
                return false;
            if (TakeOnce(gate.pathsTaken[span]))
            {
                gate.pathLink[span] =
                    CheckPaths(ctx, participant, gate.spanStart[span], gate.spanStart[span + 1], &gate);
                gate.pathsDone[span].store(1, std::memory_order_release);
            }
            return true;
        });
    }

    // Calls visit with the spans of every share, the participant's own
    // share's first, until it returns false.
    template <typename Visit>
    static void ForSpansOwnShareFirst(const CrowdGatherGate& gate, int participant, Visit visit)
    {
        const int shares = gate.shareCount;
        for (int k = 0; k < shares; ++k)
        {
            const int share = (participant + k) % shares;
            for (int span = gate.shareBegin[share]; span < gate.shareBegin[share + 1]; ++span)
                if (!visit(span))
                    return;
        }
    }

    // True for the one thread that takes flag first.
    static bool TakeOnce(std::atomic<unsigned char>& flag)
    {
        return flag.load(std::memory_order_relaxed) == 0 && flag.exchange(1, std::memory_order_relaxed) == 0;
    }

    template <typename Flag>
    static void WaitFor(const std::atomic<Flag>& flag)
    {
        for (int round = 0; flag.load(std::memory_order_acquire) == 0; ++round)
        {
            if (round < 256)
                CrowdCpuRelax();
            else
                sched_yield();
        }
    }

    // Steering of the agent at active index i: its desired velocity, its
    // arrival and braking, and its motion as velocity planning reads it.
    static void Steer(const CrowdJobContext& ctx, int i)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        dtCrowdAgent& ag = ctx.agents[info.activeAgentIds[i]];
        ag.braking = 0;
        ag.arrived = 0;
        if (ag.state == DT_CROWDAGENT_STATE_IDLE || ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.desiredSpeed = 0;
            dtVset(ag.dvel, 0, 0, 0);
        }
        else
            SteerTowardsCorner(ctx, ag);
        // An agent that arrived stops where its corridor ends. The others'
        // separation read it where it stood (in the neighbour copies); their
        // avoidance reads it from its motion, here.
        const int items = dtMin(info.activeAgentCount, 65535);
        dtCrowdNeighbourMotion& motion = ctx.motion[i];
        dtVcopy(motion.dvel, ag.dvel);
        if (ag.arrived)
        {
            dtVcopy(ag.npos, ag.corridor.getPos());
            dtVset(ag.vel, 0, 0, 0);
        }
        if (i < items)
        {
            dtVcopy(motion.pos, ag.arrived ? ag.npos : ctx.items[i].pos);
            dtVcopy(motion.vel, ag.arrived ? ag.vel : ctx.items[i].vel);
        }
    }

    // A moving agent's desired velocity: towards its next corner, braking
    // near its goal, kept apart from its neighbours.
    static void SteerTowardsCorner(const CrowdJobContext& ctx, dtCrowdAgent& ag)
    {
        const float dt = ctx.dt;
        float dir[3] = {0, 0, 0};
        if (ag.state == DT_CROWDAGENT_STATE_WALKING)
        {
            if (ag.ncorners > 0)
                dtVsub(dir, ag.cornerVerts, ag.npos);
            else if (ag.corridor.getPathCount() > 0)
                dtVsub(dir, ag.corridor.getTarget(), ag.npos);
        }
        dir[1] = 0;
        dtVnormalize(dir);
        ag.desiredSpeed = (ag.stopped || ag.state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag.params.maxSpeed;
        if (ag.params.updateFlags & DT_CROWD_AUTO_BRAKING)
        {
            const float s = dtVlen(ag.vel);
            const float step = s * dt;
            const float r2 = 2.0f * ag.params.radius;
            const float g = CrowdDistanceToGoal(ag, r2);
            if ((g < step + 1e-4f && g < r2) || (r2 < step && CrowdDistanceToGoal(ag, step) < step))
            {
                ag.desiredSpeed = 0;
                ag.corridor.setToEnd();
                ag.arrived = 1;
                ag.boundary.reset();
                ag.braking = 1;
            }
            else if (g < r2 && g * ag.params.maxSpeed < r2 * s)
            {
                ag.desiredSpeed = s - s * s * dt / (2.0f * g);
                ag.boundary.reset();
                ag.braking = 1;
            }
        }
        dtVscale(ag.dvel, dir, ag.desiredSpeed);
        ag.dvel[1] = 0;
        const float sepRange = 2.5f * ag.params.radius;
        float sep[3] = {0, 0, 0};
        float w = 0;
        for (int j = 0; j < ag.nneis; ++j)
        {
            const dtCrowdNeighbourItem& nei = ctx.items[ag.neis[j].idx];
            if (!nei.isAgent)
                continue;
            const float dx = ag.npos[0] - nei.pos[0], dz = ag.npos[2] - nei.pos[2];
            const float d2 = dx * dx + dz * dz;
            if (d2 < 1e-5f || d2 > dtSqr(sepRange))
                continue;
            const float d = std::sqrt(d2);
            float f = 1.0f;
            if (ag.params.priority < nei.priority)
                f = 2.0f;
            else if (ag.params.priority > nei.priority)
                f = 0.0f;
            const float weight = (1.0f - dtSqr(d / sepRange)) * 0.7f * f / d;
            sep[0] += dx * weight;
            sep[2] += dz * weight;
            w += 1.0f;
        }
        if (w > 1e-4f)
        {
            ag.dvel[0] += sep[0] / w;
            ag.dvel[2] += sep[2] / w;
            const float speedSqr = dtVlenSqr(ag.dvel);
            const float desiredSqr = dtSqr(ag.desiredSpeed);
            if (speedSqr > desiredSqr)
                dtVscale(ag.dvel, ag.dvel, desiredSqr / speedSqr);
        }
    }

    static bool Phase4(const CrowdJobContext& ctx, int /*participant*/, int begin, int end)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        dtObstacleAvoidanceQuery avoid;
        for (int i = begin; i < end; ++i)
        {
            dtCrowdAgent& ag = ctx.agents[info.activeAgentIds[i]];
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            {
                dtVcopy(ag.nvel, ag.dvel);
                continue;
            }
            avoid.reset();
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                const dtCrowdNeighbourItem& other = ctx.items[idx];
                float weight = 1.0f;
                if (other.isAgent)
                {
                    weight = ag.params.priority == other.priority ? 0.5f
                                                                    : (ag.params.priority < other.priority ? 1.0f : 0.0f);
                    const dtCrowdNeighbourMotion& motion = ctx.motion[idx];
                    avoid.addCircle(motion.pos, other.radius, weight, motion.vel, motion.dvel);
                }
                else  // An obstacle's desired velocity is its velocity.
                    avoid.addCircle(other.pos, other.radius, weight, other.vel, other.vel);
            }
            for (int j = 0; j < ag.boundary.getSegmentCount(); ++j)
            {
                const float* s = ag.boundary.getSegment(j);
                const float* p = ag.npos;
                if ((s[2] - p[2]) * (s[3] - p[0]) - (s[0] - p[0]) * (s[5] - p[2]) < 0.0f)
                    continue;
                avoid.addSegment(s, s + 3);
            }
            const float* target = ag.ncorners > 0 ? ag.cornerVerts : ag.corridor.getTarget();
            const int type = dtClamp(static_cast<int>(ag.params.obstacleAvoidanceType), 0,
                                     DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS - 1);
            avoid.sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, target, ag.nvel,
                                         &info.obstacleAvoidanceParams[type]);
        }
        // Integration follows in the same span: planning reads the others'
        // motion from their copies, never the velocities integration writes.
        const float dt = ctx.dt;
        for (int i = begin; i < end; ++i)
        {
            dtCrowdAgent& ag = ctx.agents[ctx.info->activeAgentIds[i]];
            dtVcopy(ag.prevPos, ag.npos);
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            dtVmad(ag.npos, ag.npos, ag.vel, dt);
            const float maxDelta = ag.params.maxAcceleration * dt;
            auto approach = [&](const float* goal) {
                float dv[3];
                dtVsub(dv, goal, ag.vel);
                const float ds = dtVlen(dv);
                if (ds > maxDelta)
                    dtVscale(dv, dv, maxDelta / ds);
                dtVadd(ag.vel, ag.vel, dv);
            };
            if (!ag.braking)
                approach(ag.nvel);
            else if (dtVlen(ag.dvel) <= dtVlen(ag.vel))
            {
                dtVcopy(ag.vel, ag.dvel);
                dtVcopy(ag.nvel, ag.dvel);
            }
            else
            {
                approach(ag.dvel);
                dtVcopy(ag.dvel, ag.vel);
                dtVcopy(ag.nvel, ag.vel);
            }
        }
        float* pos = ctx.collisionPos[0];
        for (int i = begin; i < end; ++i)
        {
            const dtCrowdAgent& ag = ctx.agents[ctx.info->activeAgentIds[i]];
            pos[2 * i] = ag.npos[0];
            pos[2 * i + 1] = ag.npos[2];
        }
        return false;
    }

    // One pass of pushing overlapping agents apart: each agent's
    // displacement from its neighbours where the pass before left them,
    // then its own position moved by it.
    template <int Pass>
    static bool Collide(const CrowdJobContext& ctx, int /*participant*/, int begin, int end)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        const float* in = ctx.collisionPos[Pass & 1];
        float* out = ctx.collisionPos[(Pass + 1) & 1];
        bool linkStep = false;
        for (int i = begin; i < end; ++i)
        {
            const int slot = info.activeAgentIds[i];
            dtCrowdAgent& ag = ctx.agents[slot];
            const float x = in[2 * i], z = in[2 * i + 1];
            out[2 * i] = x;
            out[2 * i + 1] = z;
            if (Pass == 3)
            {
                linkStep = linkStep || MovesAlongLink(ag, ctx.links[slot]);
            }
            if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            float disp[3] = {0, 0, 0};
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j)
            {
                const int idx = ag.neis[j].idx;
                const dtCrowdNeighbourItem& other = ctx.items[idx];
                const bool isAgent = idx < info.activeAgentCount;
                const float ox = isAgent ? in[2 * idx] : other.pos[0];
                const float oz = isAgent ? in[2 * idx + 1] : other.pos[2];
                const float dx = x - ox, dz = z - oz;
                const float d2 = dx * dx + dz * dz;
                const float rsum = ag.params.radius + other.radius;
                if (d2 > rsum * rsum)
                    continue;
                const float d = std::sqrt(d2);
                if (d < 1e-4f)
                {
                    // Agents on one point part sideways, the later one in
                    // the active list to the other side.
                    const int otherIndex = isAgent ? idx : info.activeAgentCount;
                    const float s = otherIndex < i ? 0.01f : -0.01f;
                    disp[0] += -ag.dvel[2] * s;
                    disp[2] += ag.dvel[0] * s;
                }
                else
                {
                    float f = 0.5f;
                    if (ag.params.priority < other.priority)
                        f = 1.0f;
                    else if (ag.params.priority > other.priority)
                        f = 0.0f;
                    const float k = (rsum - d) * f * 0.7f / d;
                    disp[0] += dx * k;
                    disp[2] += dz * k;
                }
                w += 1.0f;
            }
            if (w > 1e-4f)
                dtVscale(disp, disp, 1.0f / w);
            out[2 * i] = x + disp[0];
            out[2 * i + 1] = z + disp[2];
            // The passes before the last write only the positions' copies:
            // an agent another thread's claim pushes stays, all its lines,
            // in its own processor's cache for the next pass.
            if (Pass == 3)
            {
                dtVcopy(ag.disp, disp);
                ag.npos[0] = out[2 * i];
                ag.npos[2] = out[2 * i + 1];
            }
        }
        return linkStep;
    }

    // The last collision pass over the span, then the corridor moves of
    // its agents. A corridor move reads only its own agent, so it follows
    // at once, here, for every agent the main thread's link moves leave
    // alone; the main thread moves the others' corridors after their
    // link moves.
    static bool CollideAndMoveCorridors(const CrowdJobContext& ctx, int participant, int begin, int end)
    {
        const bool linkStep = Collide<3>(ctx, participant, begin, end);
        for (int i = begin; i < end; ++i)
        {
            const int slot = ctx.info->activeAgentIds[i];
            if (!linkStep || !MovesAlongLink(ctx.agents[slot], ctx.links[slot]))
                MoveCorridor(ctx, participant, i);
        }
        return linkStep;
    }

    // The agent at active index i: its velocity from how far it moved, its
    // corridor moved to its new position, and its corners and remaining
    // distance along it.
    static void MoveCorridor(const CrowdJobContext& ctx, int participant, int i)
    {
        const ReadonlyCrowdInfo& info = *ctx.info;
        const float dt = ctx.dt;
        const int slot = info.activeAgentIds[i];
        dtCrowdAgent& ag = ctx.agents[slot];
        float v[3];
        dtVsub(v, ag.npos, ag.prevPos);
        dtVscale(ag.prevPos, v, dt > 0.0f ? 1.0f / dt : 0.0f);
        if (ag.state == DT_CROWDAGENT_STATE_OFFMESH)
        {
            ag.remainingDistance = std::numeric_limits<float>::infinity();
            return;
        }
        const dtNavMeshQuery* query = ctx.queries[participant];
        ag.corridor.movePosition(ag.npos, query, &info.filters[slot]);
        dtVcopy(ag.npos, ag.corridor.getPos());
        ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, &ag.ncorners, DT_CROWDAGENT_MAX_CORNERS,
                                query);
        ag.remainingDistance =
            CalculateKnownPathLength(ag.npos, ag.ncorners, ag.cornerFlags, ag.cornerVerts, ag.corridor);
    }
};

namespace
{
// Gives array room for wanted elements (its contents are not kept): false,
// with no room at all, when the room cannot be had.
template <class T>
bool ReserveNeighbourRoom(T*& array, int& capacity, int wanted)
{
    if (wanted <= capacity)
        return true;
    dtFree(array);
    capacity = 0;
    array = static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(wanted)));
    if (array == nullptr)
        return false;
    capacity = wanted;
    return true;
}
}  // namespace

bool dtCrowd::ReserveNeighbourItems(int agents, int items)
{
    return ReserveNeighbourRoom(m_neighbourItems, m_neighbourItemCapacity, items) &&
           ReserveNeighbourRoom(m_neighbourMotion, m_neighbourMotionCapacity, agents) &&
           ReserveNeighbourRoom(m_collisionPos, m_collisionPosCapacity, 4 * agents);
}

namespace
{
// Sets list[at] to id, leaving the element alone when it holds id already:
// the active lists mostly stay as they were from one update to the next,
// and a line left unwritten stays in the caches of the helpers that read it.
inline void KeepOrSet(int* list, int at, int id)
{
    if (list[at] != id)
        list[at] = id;
}
}  // namespace

int dtCrowd::CollectActive()
{
    m_numActiveAgents = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            KeepOrSet(m_activeAgentIds, m_numActiveAgents++, i);
    if (m_numActiveAgents == 0)
        return 0;
    m_numActiveObstacles = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleUsed[i])
            KeepOrSet(m_activeObstacleIds, m_numActiveObstacles++, i);
    m_occupiedLinks.reset(m_numActiveAgents);
    for (int i = 0; i < m_numActiveAgents; ++i)
        if (m_links[m_activeAgentIds[i]].polyRef != 0)
            m_occupiedLinks.insert(m_links[m_activeAgentIds[i]].polyRef);
    return m_numActiveAgents;
}

void dtCrowd::BuildNeighbourGrid()
{
    const int A = dtMin(m_numActiveAgents, 65535);
    const int O = dtMin(m_numActiveObstacles, 65535 - A);
    float cellX = 0, cellZ = 0;
    for (int i = 0; i < A; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        cellX = dtMax(cellX, 2 * ag.params.radius + 2 * std::fabs(ag.vel[0]));
        cellZ = dtMax(cellZ, 2 * ag.params.radius + 2 * std::fabs(ag.vel[2]));
    }
    for (int j = 0; j < O; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacleIds[j]];
        cellX = dtMax(cellX, 2 * ob.radius + 2 * std::fabs(ob.vel[0]));
        cellZ = dtMax(cellZ, 2 * ob.radius + 2 * std::fabs(ob.vel[2]));
    }
    m_grid->resetCellSize(cellX, cellZ);
    // The copies read as the grid's items are numbered; an item number
    // below the active agent count names an agent.
    const ReadonlyCrowdInfo live = {m_obstacleQueryParams, m_grid,           m_filters,
                                    m_agents,             m_obstacles,      m_activeAgentIds,
                                    m_activeObstacleIds,  m_numActiveAgents, m_numActiveObstacles};
    for (int i = 0; i < A + O; ++i)
    {
        const CrowdItem item = CrowdItemAt(live, i);
        dtCrowdNeighbourItem& copy = m_neighbourItems[i];
        dtVcopy(copy.pos, item.pos);
        dtVcopy(copy.vel, item.vel);
        copy.radius = item.radius;
        copy.height = item.height;
        copy.priority = item.priority;
        copy.isAgent = item.isAgent ? 1 : 0;
    }
    float b[4];
    for (int i = 0; i < A; ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        CrowdSweptBounds(ag.npos, ag.vel, ag.params.radius, b);
        m_grid->addItem(static_cast<unsigned short>(i), b);
    }
    for (int j = 0; j < O; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacleIds[j]];
        CrowdSweptBounds(ob.pos, ob.vel, ob.radius, b);
        m_grid->addItem(static_cast<unsigned short>(A + j), b);
    }
}

bool dtCrowd::CopyGridFor(int participant)
{
    if (participant < 0 || participant >= DT_CROWD_MAX_JOBS)
        return false;
    dtProximityGrid*& grid = m_participantGrids[participant];
    if (grid == nullptr)
        grid = dtAllocProximityGrid();
    if (grid == nullptr || !ReserveNeighbourRoom(m_participantItems[participant],
                                                 m_participantItemCapacity[participant], m_neighbourItemCount))
        return false;
    if (!grid->copyFrom(*m_grid))
        return false;
    std::memcpy(m_participantItems[participant], m_neighbourItems,
                sizeof(dtCrowdNeighbourItem) * static_cast<size_t>(m_neighbourItemCount));
    return true;
}

void dtCrowd::FreeParticipantGrids()
{
    for (int k = 0; k < DT_CROWD_MAX_JOBS; ++k)
    {
        dtFreeProximityGrid(m_participantGrids[k]);
        m_participantGrids[k] = nullptr;
        dtFree(m_participantItems[k]);
        m_participantItems[k] = nullptr;
        m_participantItemCapacity[k] = 0;
    }
}

void dtCrowd::CopyNeighbourAgents(int begin, int end)
{
    const int A = dtMin(m_numActiveAgents, 65535);
    for (int i = begin; i < dtMin(end, A); ++i)
    {
        const dtCrowdAgent& ag = m_agents[m_activeAgentIds[i]];
        dtCrowdNeighbourItem& copy = m_neighbourItems[i];
        dtVcopy(copy.pos, ag.npos);
        dtVcopy(copy.vel, ag.vel);
        copy.radius = ag.params.radius;
        copy.height = ag.params.height;
        copy.priority = ag.params.priority;
        copy.isAgent = 1;
    }
}

void dtCrowd::BuildGridFromCopies()
{
    const int A = dtMin(m_numActiveAgents, 65535);
    const int O = dtMin(m_numActiveObstacles, 65535 - A);
    for (int j = 0; j < O; ++j)
    {
        const dtCrowdObstacle& ob = m_obstacles[m_activeObstacleIds[j]];
        dtCrowdNeighbourItem& copy = m_neighbourItems[A + j];
        dtVcopy(copy.pos, ob.pos);
        dtVcopy(copy.vel, ob.vel);
        copy.radius = ob.radius;
        copy.height = ob.height;
        copy.priority = 255;
        copy.isAgent = 0;
    }
    // The cells and the items' bounds as BuildNeighbourGrid makes them
    // from the agents and obstacles, here from their copies: the agents'
    // first, in the same order.
    float cellX = 0, cellZ = 0;
    for (int i = 0; i < A + O; ++i)
    {
        const dtCrowdNeighbourItem& item = m_neighbourItems[i];
        cellX = dtMax(cellX, 2 * item.radius + 2 * std::fabs(item.vel[0]));
        cellZ = dtMax(cellZ, 2 * item.radius + 2 * std::fabs(item.vel[2]));
    }
    m_grid->resetCellSize(cellX, cellZ);
    float b[4];
    for (int i = 0; i < A + O; ++i)
    {
        const dtCrowdNeighbourItem& item = m_neighbourItems[i];
        CrowdSweptBounds(item.pos, item.vel, item.radius, b);
        m_grid->addItem(static_cast<unsigned short>(i), b);
    }
}

int CrowdTeamChoice::Choose(int wanted)
{
    if (wanted <= 1 || !m_followsLoad)
        return wanted;
    // Shared first, inline once a few shared updates are known, then the
    // kind not preferred now and then.
    m_retrying = m_kinds[1].count > 0 && --m_untilRetry <= 0;
    return m_preferInline != m_retrying ? 1 : wanted;
}

double CrowdTeamChoice::Kind::Estimate() const
{
    // The mean of the recent updates but the longest one: an update that
    // lost its processor once in a while says little, several in a row
    // that helpers are short of processors.
    double sum = 0.0, longest = 0.0;
    for (int k = 0; k < count; ++k)
    {
        sum += recent[k];
        longest = dtMax(longest, recent[k]);
    }
    return count > 1 ? (sum - longest) / (count - 1) : sum;
}

void CrowdTeamChoice::Record(int participants, double seconds, int agents)
{
    const bool retried = m_retrying;
    m_retrying = false;
    // A clock that went back or a count of nothing says nothing.
    if (!(seconds >= 0.0) || !(seconds < 1e6) || agents <= 0)
        return;
    Kind& kind = m_kinds[participants > 1 ? 1 : 0];
    const Kind& other = m_kinds[participants > 1 ? 0 : 1];
    if (retried)
        kind.count = kind.next = 0;
    kind.recent[kind.next] = seconds / agents;
    kind.next = (kind.next + 1) % kKept;
    kind.count = dtMin(kind.count + 1, kKept);
    if (retried)
    {
        // A try replaces what was known of its kind, which is old, and is
        // weighed against the kind that ran until now: the choice follows a
        // change of the load at once. A try that confirms the choice waits
        // longer for the next one.
        const bool before = m_preferInline;
        m_preferInline = m_kinds[0].Estimate() < m_kinds[1].Estimate();
        const bool confirms = m_preferInline == before;
        m_retryInterval = confirms ? dtMin(m_retryInterval * 2, kLongestRetry) : kFirstRetry;
        m_untilRetry = m_retryInterval;
        return;
    }
    // What the other kind took is as old as its last try, and the crowd
    // has changed since (its agents walk or wait, and cost more or less
    // each): the choice changes before the next try only once the kind
    // that runs takes twice that.
    if (other.count > 0 && kind.Estimate() > 2.0 * other.Estimate())
    {
        m_preferInline = participants > 1;
        m_untilRetry = m_retryInterval = kFirstRetry;
    }
}

void dtCrowd::update(float dt, JobScheduler* scheduler)
{
    if (m_navquery == nullptr)
        return;
    // The helpers are asked for by the size of the last update's crowd,
    // before this one's active list exists, so that their wake-up overlaps
    // the preparation; how many take part changes nothing in the result.
    const UpdateCrowdInfo last = {m_agents, m_links, m_activeAgentIds, m_numActiveAgents};
    const int wanted = CrowdParticipantCount(last, scheduler);
    if (wanted <= 1)
    {
        UpdateWith(dt, scheduler, 1);
        return;
    }
    const int participants = m_teamChoice.Choose(wanted);
    const double start = GetMonotonicTimeInSeconds();
    UpdateWith(dt, scheduler, participants);
    m_teamChoice.Record(participants, GetMonotonicTimeInSeconds() - start, m_numActiveAgents);
}

void dtCrowd::UpdateWith(float dt, JobScheduler* scheduler, int participants)
{
    CrowdPhaseTeam team(participants);
    team.Start(scheduler);
    if (CollectActive() == 0)
        return;
    const int gridAgents = dtMin(m_numActiveAgents, 65535);
    const int items = gridAgents + dtMin(m_numActiveObstacles, 65535 - gridAgents);
    if (!ReserveNeighbourItems(m_numActiveAgents, items))
    {
        updateMoveRequest();
        updateTopologyOptimization(dt);
        return;
    }
    m_neighbourItemCount = items;
    const ReadonlyCrowdInfo info = {m_obstacleQueryParams, m_grid,        m_filters,          m_agents,
                                    m_obstacles,          m_activeAgentIds, m_activeObstacleIds, m_numActiveAgents,
                                    m_numActiveObstacles};
    CrowdGatherGate gate;
    team.Prepare({&info,
                  m_agents,
                  m_jobQueries,
                  dt,
                  m_neighbourItems,
                  m_neighbourMotion,
                  {m_collisionPos, m_collisionPos + 2 * m_numActiveAgents},
                  m_links,
                  this,
                  &gate},
                 m_numActiveAgents);
    if (team.Shared())
    {
        UpdateWithHelpers(dt, team, gate);
        return;
    }
    // The grid and the neighbour copies read the agents' positions,
    // velocities and sizes and the obstacles; the move requests (the path
    // searches among them) and the topology step write only corridors, the
    // requests, the path queue and the agents' request flags and topology
    // timers. So a helper builds the grid while this thread serves the
    // requests, with the result of doing one after the other.
    const uint32_t grid = team.Offer(&CrowdJobs::BuildGrid);
    updateMoveRequest();
    updateTopologyOptimization(dt);
    team.Finish(grid);
    CrowdUpdateMultiThreaded(dt, team);
}

void dtCrowd::UpdateWithHelpers(float dt, CrowdPhaseTeam& team, CrowdGatherGate& gate)
{
    gate.spanStart = team.SpanStarts();
    gate.spanCount = team.SpanCount();
    gate.shareCount = team.ShareCount();
    gate.shareBegin = team.ShareBegins();
    for (int span = 0; span < gate.spanCount; ++span)
    {
        gate.pathsTaken[span].store(0, std::memory_order_relaxed);
        gate.pathsDone[span].store(0, std::memory_order_relaxed);
    }
    for (int share = 0; share < gate.shareCount; ++share)
        gate.copyTaken[share].store(0, std::memory_order_relaxed);
    gate.copiesLeft.store(gate.shareCount, std::memory_order_relaxed);
    // The neighbour copies and the grid read the agents' positions,
    // velocities and sizes, which the requests do not change: the helpers
    // make them while this thread queues the requests.
    const uint32_t gather = team.OfferSpans(&CrowdJobs::GridAndGather);

    // The agents whose corridors the path queue's results may change are
    // those of the requests in the queue once the requests are queued.
    QueueMoveRequests();
    bool overflow = false;
    for (int i = 0; i < m_numRequests && !overflow; ++i)
        if (m_requests[i].state == 3)
        {
            // Not expected (the queue holds fewer): the spans then wait
            // for the path queue and the topology step, as inline.
            overflow = gate.deferredCount + 1 >= CrowdGatherGate::kMaxDeferred;
            if (!overflow)
                gate.deferred[gate.deferredCount++] = m_requests[i].agentIndex;
        }
    if (overflow)
    {
        gate.deferredCount = 0;
        ServeMoveRequests();
        updateTopologyOptimization(dt);
        gate.deferredReady.store(1, std::memory_order_release);
    }
    else
    {
        // The topology step's timers and pick, but of the queued requests'
        // agents, whose corridors may change first; its pick is also left
        // to this thread, as its corridor may be shortened.
        const int queued = gate.deferredCount;
        float bestTime = 0.5f;
        int best = PickTopologyAgent(dt, gate.deferred, queued, -1, bestTime);
        if (best >= 0)
            gate.deferred[gate.deferredCount++] = best;
        gate.deferredReady.store(1, std::memory_order_release);

        ServeMoveRequests();
        best = PickTopologyAgentAmong(dt, gate.deferred, queued, best, bestTime);
        if (best >= 0)
            OptimizeTopologyOf(best);
    }

    // The deferred agents' neighbour phase, once the grid is filled, then
    // the spans left.
    const CrowdJobContext& ctx = team.Context();
    CrowdJobs::HelpWithGrid(ctx, team.MainParticipant());
    CrowdJobs::WaitFor(gate.gridBuilt);
    int atLink[CrowdGatherGate::kMaxDeferred];
    int linkCount = 0;
    // This thread's own copies of the grid and its items, as a span's.
    const int self = team.MainParticipant();
    unsigned char& copied = gate.gridCopiedBy[self].state;
    if (copied == 0 && gate.deferredCount > 0)
        copied = CopyGridFor(self) ? 1 : 2;
    const bool own = copied == 1;
    for (int k = 0; k < gate.deferredCount; ++k)
    {
        const int* ids = m_activeAgentIds;
        const int i = static_cast<int>(std::lower_bound(ids, ids + m_numActiveAgents, gate.deferred[k]) - ids);
        if (CrowdJobs::Phase1(ctx, self, i, i + 1, nullptr, own ? m_participantGrids[self] : nullptr,
                              own ? m_participantItems[self] : nullptr) &&
            NeedsLinkStep(m_agents[gate.deferred[k]]))
            atLink[linkCount++] = i;
        else
            CrowdJobs::Steer(ctx, i);
    }
    team.Finish(gather);
    for (int k = 0; k < linkCount; ++k)
        team.MarkSpanOf(atLink[k]);
    CrowdUpdateMultiThreaded(dt, team, true);
}

void dtCrowd::CrowdUpdateMultiThreaded(float dt, CrowdPhaseTeam& team, bool gathered)
{
    // Neighbours, corners and steering: steering of the agents the link
    // step below changes waits for it.
    if (!gathered)
        team.Run(&CrowdJobs::GatherAndSteer);
    const CrowdJobContext& ctx = team.Context();

    // Entering off-mesh links, in active-list order: the first agent to
    // reach a free link takes it. Only spans with an agent at a link or
    // waiting for one have anything to do; each such agent is steered
    // after its step.
    for (int span = 0; span < team.SpanCount(); ++span)
    {
        if (!team.SpanMarked(span))
            continue;
        for (int i = team.SpanBegin(span); i < team.SpanEnd(span); ++i)
        {
            const int slot = m_activeAgentIds[i];
            dtCrowdAgent& ag = m_agents[slot];
            if (!NeedsLinkStep(ag))
                continue;
            if (AtOffMeshLink(ag))
            {
                ag.state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
                const dtPolyRef ref = ag.cornerPolys[ag.ncorners - 1];
                if (!m_occupiedLinks.contains(ref))
                {
                    dtCrowdLinkTraversal& link = m_links[slot];
                    if (ag.corridor.moveOverOffmeshConnection(ref, link.startPos, link.endPos, m_navquery))
                    {
                        m_occupiedLinks.insert(ref);
                        dtVcopy(link.initPos, ag.npos);
                        link.polyRef = ref;
                        link.t = 0;
                        link.tmax = dtVdist2D(link.startPos, link.endPos);
                        ag.state = DT_CROWDAGENT_STATE_OFFMESH;
                        ag.ncorners = 0;
                        ag.nneis = 0;
                    }
                    else
                        ag.corridor.SetPathValid(false);
                }
            }
            else
                ag.state = DT_CROWDAGENT_STATE_WALKING;
            CrowdJobs::Steer(ctx, i);
        }
    }

    team.Run(&CrowdJobs::Phase4);

    // Collision: four passes of pushing overlapping agents apart; they cost
    // little per agent, so their claims take several spans of a share at
    // once, and the first three leave a share its owner has begun to it.
    // The last one moves the corridors too (whose cost varies more), but of
    // the agents that move along links, which wait for it.
    team.Run(&CrowdJobs::Collide<0>, 3, true);
    team.Run(&CrowdJobs::Collide<1>, 3, true);
    team.Run(&CrowdJobs::Collide<2>, 3, true);
    team.Run(&CrowdJobs::CollideAndMoveCorridors, 3);

    // Moving along links, in active-list order, then those agents'
    // corridors: only spans with an agent on a link have anything to do.
    for (int span = 0; span < team.SpanCount(); ++span)
    {
        if (!team.SpanMarked(span))
            continue;
        for (int i = team.SpanBegin(span); i < team.SpanEnd(span); ++i)
        {
            const int slot = m_activeAgentIds[i];
            if (!MovesAlongLink(m_agents[slot], m_links[slot]))
                continue;
            MoveAlongLink(slot, dt);
            CrowdJobs::MoveCorridor(ctx, team.MainParticipant(), i);
        }
    }
}

void dtCrowd::MoveAlongLink(int slot, float dt)
{
    dtCrowdAgent& ag = m_agents[slot];
    dtCrowdLinkTraversal& link = m_links[slot];
    if (!MovesAlongLink(ag, link))
        return;
    link.t += dt * 2.0f * ag.params.maxSpeed;
    if (link.t > link.tmax)
        completeOffMeshLink(slot);
    const float ta = dtMin(2.25f * ag.params.radius, 0.15f * link.tmax);
    float heading[3];
    if (link.t < ta)
    {
        dtVlerp(ag.npos, link.initPos, link.startPos, ta > 0 ? link.t / ta : 1.0f);
        dtVsub(heading, link.startPos, link.initPos);
    }
    else
    {
        const float span = link.tmax - ta;
        dtVlerp(ag.npos, link.startPos, link.endPos, span > 0 ? (link.t - ta) / span : 1.0f);
        dtVsub(heading, link.endPos, link.startPos);
    }
    heading[1] = 0;
    dtVnormalize(heading);
    dtVscale(ag.vel, heading, ag.params.maxSpeed);
    ag.vel[1] = 0;
}
