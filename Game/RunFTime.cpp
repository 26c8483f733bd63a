// RunF race clock and sectional times, and the texts of race times and of
// winning margins.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunFClock.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"
#include "Game/TxtF.h"

namespace
{
using runftime::PlanOf;
using runftime::SectionPlan;

vx::Ref<vx::Array<int64_t>>& RunnerSection(int32_t k)
{
    static vx::Ref<vx::Array<int64_t>>* const kTimes[] = {&RunV::gRacRunTime1, &RunV::gRacRunTime2,
                                                          &RunV::gRacRunTime3, &RunV::gRacRunTime4,
                                                          &RunV::gRacRunTime5, &RunV::gRacRunTime6};
    return *kTimes[k - 1];
}

using runftime::gKept;
using runftime::KeptSection;

// 1 for the second of the sections kept, else 0, by a branch rather than a
// select. The section found leads to the loads of its time and of the
// kept text of that time, which miss the first-level cache as the clock
// runs on; with a select they would wait for the distance, the end of the
// tick's chain of runner steps, while the branch (which changes once a
// section) lets them start beside that chain. The empty statement keeps
// the compiler from making the branch a select again.
[[gnu::always_inline]] inline int32_t KeptSecond(bool second)
{
    if (second)
    {
        asm volatile("");
        return 1;
    }
    return 0;
}

// The section (1 to 6) of a measured distance in whole centimetres; 0 for
// none: every case, out of line (a new plan, a section looked for and
// kept).
[[gnu::noinline]] int32_t SectionSearched(float raceDistance, int64_t measured)
{
    KeptSection& kept = gKept;
    if (!(raceDistance == kept.plannedDistance))
    {
        kept.plan = PlanOf(raceDistance);
        kept.plannedDistance = raceDistance;
        kept.low = 0, kept.high = -1;
        kept.from = std::numeric_limits<float>::infinity(), kept.to = -std::numeric_limits<float>::infinity();
    }
    if (measured > kept.low && measured <= kept.high)
        return kept.last + KeptSecond(measured > kept.split);
    const SectionPlan& plan = kept.plan;
    if (plan.sections == 0 || measured < plan.firstStart)
        return 0;
    // Section 2 + q holds the distances above firstEnd + q * length up to
    // firstEnd + (q + 1) * length: the ends of at most six sections are
    // compared instead of dividing (the clock asks on every runner's every
    // tick, and a 64-bit division costs more than the six comparisons).
    int64_t end = plan.firstEnd;
    for (int32_t section = 1; section <= plan.sections; ++section, end += plan.length)
        if (measured <= end)
        {
            // The section found and the one before it, or the first two.
            const int32_t first = section > 1 ? section - 1 : 1;
            const int32_t second = first < plan.sections ? first + 1 : first;
            const int64_t firstEnd = plan.firstEnd + (first - 1) * plan.length;
            kept.last = first;
            kept.times = &RunnerSection(first);
            kept.nextTimes = &RunnerSection(second);
            kept.low = first == 1 ? plan.firstStart - 1 : firstEnd - plan.length;
            kept.split = firstEnd;
            kept.high = plan.firstEnd + (second - 1) * plan.length;
            // A cut above low is one of at least low + 1: for low + 1 above
            // 0 a distance of at least low + 1, for others one above low
            // (the cut goes toward zero), the float after low. A cut up to
            // high is a distance below high + 1.
            constexpr int64_t kExact = int64_t(1) << 24;
            if (kept.low >= -kExact && kept.high < kExact)
            {
                kept.from = kept.low >= 0 ? float(kept.low + 1) : std::nextafter(float(kept.low), 0.0f);
                kept.to = float(kept.high + 1);
                kept.mid = float(kept.split + 1);
            }
            else
                kept.from = std::numeric_limits<float>::infinity(), kept.to = -std::numeric_limits<float>::infinity();
            return section;
        }
    return 0;
}

// The same, in line for a distance in the sections kept for the race's
// distance (nearly every tick), which calls nothing.
[[gnu::always_inline]] inline int32_t Section(float raceDistance, int64_t measured)
{
    const KeptSection& kept = gKept;
    if (raceDistance == kept.plannedDistance && measured > kept.low && measured <= kept.high) [[likely]]
        return kept.last + KeptSecond(measured > kept.split);
    return SectionSearched(raceDistance, measured);
}

vx::String& RunnerSectionText(int32_t k)
{
    static vx::String* const kTexts[] = {&RunV::gRacRunTimeStr1, &RunV::gRacRunTimeStr2, &RunV::gRacRunTimeStr3,
                                         &RunV::gRacRunTimeStr4, &RunV::gRacRunTimeStr5, &RunV::gRacRunTimeStr6};
    return *kTexts[k - 1];
}

// The clock's text of a time, as DispRacTime(lTime, 2) writes it: the race
// clock writes a section's time on every tick, and the same texts come
// back in every race. Those of times under two minutes are made once each
// (the text shows hundredths, so each hundredth has one); longer times are
// written afresh.
constexpr int64_t kHundredthsKept = 2 * 60 * 100;

// A kept text and references to its object counted ahead: the clock hands
// one of them out on each tick without a locked change of the count, and
// takes the one it gives up back the same way, so the object itself (which
// misses the first-level cache: another one on every tick) is not touched.
// The object's count is always its holders' references plus the spare
// ones; they are let go of with the text. The race clock runs on the
// game's thread, as the making of the texts below already assumes.
struct KeptClockText
{
    static constexpr int32_t kSpareBatch = 1024;

    vx::String text;
    int32_t spare = 0;

    KeptClockText() = default;
    KeptClockText(const KeptClockText&) = delete;
    KeptClockText& operator=(const KeptClockText&) = delete;
    KeptClockText(KeptClockText&& other) noexcept
        : text(std::move(other.text)), spare(std::exchange(other.spare, 0))
    {
    }
    ~KeptClockText()
    {
        if (spare > 0)
            text.Object()->ReleaseRefs(spare);
    }

    // A reference to the text, from the spare ones (counted ahead in a
    // batch when none is left).
    vx::String HandOut()
    {
        vx::StringObject* const object = text.Object().Get();
        if (spare == 0) [[unlikely]]
        {
            object->AddRefs(kSpareBatch);
            spare = kSpareBatch;
        }
        --spare;
        return vx::String(vx::Ref<vx::StringObject>::Adopt(object));
    }
};

// Where the kept text of a time lies among the texts kept: at its
// hundredth (lTime is above 0, so the division needs no sign).
[[gnu::always_inline]] inline size_t KeptIndex(int64_t lTime) { return size_t(uint64_t(lTime) / 10); }

// The texts kept (room for all of them), once there are any: the look-up of
// a kept text then needs no guard of a first-use object, and their making
// (out of line) no registers of the look-up.
std::atomic<KeptClockText*> gClockTexts{nullptr};

// The kept text of a time, if it has been made.
[[gnu::always_inline]] inline KeptClockText* KeptFor(int64_t lTime)
{
    KeptClockText* const texts = gClockTexts.load(std::memory_order_acquire);
    if (texts != nullptr && lTime > 0 && lTime / 10 < kHundredthsKept)
        if (KeptClockText& kept = texts[KeptIndex(lTime)]; !kept.text.IsNull())
            return &kept;
    return nullptr;
}

// The kept text of a time, made when it is not yet (out of line: once a
// hundredth); null for a time whose text is not kept.
[[gnu::noinline]] KeptClockText* MakeKeptText(int64_t lTime)
{
    if (lTime <= 0 || lTime / 10 >= kHundredthsKept)
        return nullptr;
    // Every text kept has its room from the first, so the texts already
    // made are never moved as a race's clock runs on.
    static std::vector<KeptClockText> texts(static_cast<size_t>(kHundredthsKept));
    KeptClockText& kept = texts[KeptIndex(lTime)];
    if (kept.text.IsNull())
        kept.text = RunF::DispRacTime(lTime, 2);
    gClockTexts.store(texts.data(), std::memory_order_release);
    return &kept;
}

// The kept texts the race's clock and the ridden runner's clock handed out
// last (null before the first, or when the last was not a kept one).
KeptClockText* gRaceClockShown = nullptr;
KeptClockText* gUserClockShown = nullptr;

// The clock's text of lTime shown in slot; shown is the kept text the same
// clock handed out last, and becomes the one handed out now. The text given
// up, when it is that one (the slot's last tick, unless a script wrote
// another since), goes back to its spare references; any other is let go
// of as an assignment would. Any reference to a kept text's object may go
// back to its spares: the object's count stays its holders' references and
// the spares. The kept texts are never moved or let go of while the game
// runs, so the one shown last can be compared without looking it up again.
// Every case, out of line: a text to make, spares to count ahead, a text
// given up that is not the one shown last.
[[gnu::noinline]] void ShowAnyClockText(vx::String& slot, int64_t lTime, KeptClockText*& shown)
{
    KeptClockText* kept = KeptFor(lTime);
    if (kept == nullptr)
        kept = MakeKeptText(lTime);
    vx::String given = kept != nullptr ? kept->HandOut() : RunF::DispRacTime(lTime, 2);
    KeptClockText* const before = std::exchange(shown, kept);
    std::swap(slot, given);
    if (before != nullptr && before->text.Object() == given.Object())
    {
        // The reference the slot held is the kept text's again: it leaves
        // the handle without a change of the count.
        static_cast<void>(const_cast<vx::Ref<vx::StringObject>&>(given.Object()).Detach());
        ++before->spare;
    }
}

// The same, in line for the tick's usual case, which calls nothing: the
// text is kept with spares left, and the slot holds the one shown last. A
// spare of the text goes into the slot, and the slot's reference back to
// the spares of the one shown last, as ShowAnyClockText moves them.
[[gnu::always_inline]] inline void ShowClockText(vx::String& slot, int64_t lTime, KeptClockText*& shown)
{
    KeptClockText* const kept = KeptFor(lTime);
    KeptClockText* const before = shown;
    if (kept == nullptr || kept->spare == 0 || before == nullptr || before->text.Object() != slot.Object())
        [[unlikely]]
    {
        ShowAnyClockText(slot, lTime, shown);
        return;
    }
    --kept->spare;
    vx::String given(vx::Ref<vx::StringObject>::Adopt(kept->text.Object().Get()));
    shown = kept;
    std::swap(slot, given);
    static_cast<void>(const_cast<vx::Ref<vx::StringObject>&>(given.Object()).Detach());
    ++before->spare;
}

// The distance cut toward zero; beyond the range it saturates and NaN
// gives 0 (the range is tested first: it holds every distance of a race).
int64_t WholeCentimetres(float distance)
{
    if (distance > -9.2e18f && distance < 9.2e18f) [[likely]]
        return int64_t(distance);
    if (std::isnan(distance))
        return 0;
    return distance > 0.0f ? INT64_MAX : INT64_MIN;
}
}

void RunF::CalRacTime(int32_t lHorseNo)
{
    const int64_t step = RunV::gRacTimeFlag;
    int64_t measured = 0;
    if (lHorseNo == 0)
    {
        // The race is measured at its leader: the cut of the largest
        // distance above 0 (0 when none is; NaN never counts). Taking each
        // runner further than the cut of the furthest so far comes to the
        // same, as the cut never goes down and is the same for every
        // distance between the furthest's cut and the furthest, so the
        // distances are compared as they are and cut once.
        float furthest = 0.0f;
        const int32_t last = RunV::gNoofRacingHorse;
        // The usual field's two blocks in line, without the loop over them.
        if (float* distances = nullptr; runnerbits::Holds(RunV::gRacRunHor, last, distances))
            furthest = last == runnerbits::kUsualField ? runnerbits::FurthestAboveZero(distances, runnerbits::kUsualField)
                                                       : runnerbits::FurthestAboveZero(distances, last);
        else
            for (int32_t i = 1; i <= RunV::gNoofRacingHorse; ++i)
            {
                const float hor = (*RunV::gRacRunHor)[i];
                furthest = hor > furthest ? hor : furthest;
            }
        measured = WholeCentimetres(furthest);
        RunV::gRacTotalTime += step;
    }
    else
    {
        CalRacTimeAt(lHorseNo, (*RunV::gRacRunHor)[lHorseNo]);
        return;
    }
    const int32_t k = Section(RunV::gRacDistance, measured);
    if (k == 0)
        return;
    const int64_t time = (*RunV::gRacTime)[k] += step;
    ShowClockText((*RunV::gRacTimeStr)[k], time, gRaceClockShown);
}

namespace
{
// The player's runner's time in section k (none for 0), and its section's
// text shown.
// The player's runner's time in section k (1 to 6), time, and its text.
[[gnu::always_inline]] inline void ShowSectionTime(int32_t k, int64_t& time)
{
    time += RunV::gRacTimeFlag;
    ShowClockText(RunnerSectionText(k), time, gUserClockShown);
}

void ShowUserTime(int32_t lHorseNo, int32_t k)
{
    RunV::gRacRunUserTime += RunV::gRacTimeFlag;
    if (k == 0)
        return;
    ShowSectionTime(k, (*RunnerSection(k))[lHorseNo]);
}

// The player's runner outside the sections kept: its distance cut and its
// section looked for, out of line so the step in them saves no registers.
[[gnu::noinline]] void UserRacTimeSearched(int32_t lHorseNo, float lHor)
{
    ShowUserTime(lHorseNo, Section(RunV::gRacDistance, WholeCentimetres(lHor)));
}
}

// The player's runner also counts its own time and shows its section's
// time: one runner of the field, out of line so the others' clock saves
// no registers. In the sections kept (nearly every tick) its section is
// the one KeptTimes chooses: the first below mid, else the second.
[[gnu::noinline]] void runftime::UserRacTime(int32_t lHorseNo, float lHor)
{
    if (!InKeptSection(lHor)) [[unlikely]]
        return UserRacTimeSearched(lHorseNo, lHor);
    ShowUserTime(lHorseNo, gKept.last + KeptSecond(!(lHor < gKept.mid)));
}

[[gnu::noinline]] void runftime::UserKeptRacTime(int32_t k, int64_t& time)
{
    RunV::gRacRunUserTime += RunV::gRacTimeFlag;
    ShowSectionTime(k, time);
}

// A runner outside the section kept: its distance cut to whole centimetres
// and its section looked for, out of line so that the runners in the
// section kept save no registers.
[[gnu::noinline]] void runftime::RunnerRacTime(int32_t lHorseNo, float lHor)
{
    if (const int32_t k = Section(RunV::gRacDistance, WholeCentimetres(lHor)); k != 0)
        (*RunnerSection(k))[lHorseNo] += RunV::gRacTimeFlag;
}

void RunF::CalRacTimeAt(int32_t lHorseNo, float lHor) { runftime::CalRacTimeInLine(lHorseNo, lHor); }

vx::String RunF::DispRacTime(int64_t lTime, int32_t lRoundUp)
{
    if (lTime <= 0)
        return "";
    // Built in UTF-16 in place and made a script string once: the race
    // clock calls this on every tick.
    const int64_t seconds = lTime / 1000;
    const int64_t minutes = seconds / 60;
    const int64_t thousandths = lTime % 1000;
    char16_t units[32];
    size_t length = 0;
    auto digits = [&](int64_t value) {
        char16_t reversed[20];
        size_t count = 0;
        do
            reversed[count++] = char16_t(u'0' + value % 10);
        while ((value /= 10) > 0);
        while (count > 0)
            units[length++] = reversed[--count];
    };
    if (minutes > 0)
    {
        const int64_t rest = seconds % 60;
        digits(minutes);
        units[length++] = u':';
        units[length++] = char16_t(u'0' + rest / 10);
        units[length++] = char16_t(u'0' + rest % 10);
    }
    else
        digits(seconds % 60);
    units[length++] = u'.';
    const char16_t fraction[3] = {char16_t(u'0' + thousandths / 100), char16_t(u'0' + thousandths / 10 % 10),
                                  char16_t(u'0' + thousandths % 10)};
    for (int32_t i = 0; i < std::clamp(lRoundUp, 0, 3); ++i)
        units[length++] = fraction[i];
    return vx::String::FromUTF16(units, length);
}

vx::String RunF::getWinDistance(float lWinDistance, int32_t)
{
    const float w = lWinDistance;
    if (w == 0.0f)
        return TxtF::WIN_Level;
    if (w >= 1.0f && w <= 5.0f)
        return TxtF::WIN_Nose;
    if (w > 5.0f && w <= 29.0f)
        return TxtF::WIN_ShortHead;
    if (w > 29.0f && w <= 50.0f)
        return TxtF::WIN_Head;
    if (w > 50.0f && w <= 110.0f)
        return TxtF::WIN_Neck;
    if (w > 110.0f && w <= 140.0f)
        return TxtF::WIN_1Over4;
    if (w > 140.0f && w <= 220.0f)
        return TxtF::WIN_1Over2;
    if (w > 220.0f && w <= 320.0f)
        return TxtF::WIN_3Over4;
    if (w > 320.0f && w <= 430.0f)
        return TxtF::WIN_1Body;
    if (w > 430.0f && w <= 9900.0f)
    {
        const int32_t lengths = Cut(std::floor(w / 430.0f));
        const float rest = std::fmod(w, 430.0f);
        std::string text;
        if (rest <= 140.0f)
            text = std::to_string(lengths) + "-1/4";
        else if (rest <= 220.0f)
            text = std::to_string(lengths) + "-1/2";
        else if (rest <= 320.0f)
            text = std::to_string(lengths) + "-3/4";
        else
            text = std::to_string(lengths + 1);
        return vx::String(text) + TxtF::WIN_Body;
    }
    if (w == 9999.0f)
        return TxtF::WIN_Nil;
    return TxtF::WIN_Lost;
}
