// MainF runner update of one gate on one tick: at the start of a decision
// cycle of 10 ticks the rider acts (drive, move left or right, restraint,
// whip), speed, power and stamina are settled and lane moves planned; on
// every tick one tick's share of the lateral move and the forward distance
// is carried out.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Game/MainF.h"
#include "Game/MainFCycle.h"
#include "Game/MainFCycleSteps.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTickStep.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/RunnerBits.h"

// The rider's codes are read through views and written as the shared code
// texts: the cycle start runs for every runner every speed round, and a
// text made per comparison or per code was most of a race's time.
namespace
{
using mainf::At;
// vx::String::View in line: the rider reads its codes' units several times a
// cycle start.
[[gnu::always_inline]] inline std::u16string_view Units(const vx::String& text)
{
    return text.IsNull() ? std::u16string_view() : std::u16string_view(text.Object()->Units());
}

bool EndsWith(const vx::String& text, std::u16string_view tail)
{
    const std::u16string_view view = Units(text);
    return view.size() >= tail.size() && view.substr(view.size() - tail.size()) == tail;
}

// The first code unit of a text; -1 for an empty (or null) one.
int32_t FirstUnit(const vx::String& text) { return text.Length() > 0 ? int32_t(Units(text)[0]) : -1; }

// The number of RunF::ActionCode a text spells; -1 for any other text.
int32_t CodeNumber(std::u16string_view text)
{
    if (text.empty())
        return 0;
    const char16_t digit = text[0];
    if (digit < u'1' || digit > u'6' || text.size() > 2 || (text.size() == 2 && text[1] != digit))
        return -1;
    return text.size() == 1 ? int32_t(digit - u'0') : 11 * int32_t(digit - u'0');
}

// A runner's code slot takes a shared code text; a slot that already holds
// that very text keeps it (the same value, and no change of the text's
// count, each of which is a locked instruction).
void Store(vx::String& slot, const vx::String& code)
{
    if (slot.Object().Get() != code.Object().Get())
        slot = code;
}

// into = a + b, the shared code text when the join spells one. The other
// short joins (a code after the " " of no action, or after another code)
// come back in every race: each is made once and shared (texts do not
// change). A join that is the shared text into already holds leaves it as
// it is, without the copy and release of a count each. The shared text
// written, or null for a join that is not shared.
const vx::String* JoinShared(vx::String& into, const vx::String& a, const vx::String& b)
{
    const std::u16string_view left = Units(a), right = Units(b);
    const size_t length = left.size() + right.size();
    constexpr size_t kShortest = 4;
    if (length > kShortest)
    {
        into = a + b;
        return nullptr;
    }
    char16_t units[kShortest] = {};
    left.copy(units, left.size());
    right.copy(units + left.size(), right.size());
    const std::u16string_view joined(units, length);
    if (length <= 2)
    {
        const int32_t code = CodeNumber(joined);
        if (code >= 0)
        {
            const vx::String& text = mainf::Code(code);
            Store(into, text);
            return &text;
        }
    }
    // Each shared text is found by its units packed in a word and its
    // length (the units of a text do not change), in a table of twice the
    // most shared texts, from the slot of a hash of the two on.
    struct Shared
    {
        uint64_t units;
        size_t length;
        vx::String text;  // null for a free slot
    };
    uint64_t packed = 0;
    for (size_t i = 0; i < length; ++i)
        packed |= uint64_t(units[i]) << (16 * i);
    constexpr size_t kMostShared = 64, kSlots = 2 * kMostShared;
    static Shared shared[kSlots];
    static size_t sharedCount = 0;
    size_t slot = size_t(((packed ^ length) * 0x9E3779B97F4A7C15ull) >> 57) % kSlots;
    for (; !shared[slot].text.IsNull(); slot = (slot + 1) % kSlots)
        if (shared[slot].units == packed && shared[slot].length == length)
        {
            Store(into, shared[slot].text);
            return &shared[slot].text;
        }
    vx::String text = a + b;
    if (sharedCount >= kMostShared)
    {
        into = std::move(text);
        return nullptr;
    }
    shared[slot] = {packed, length, text};
    ++sharedCount;
    into = std::move(text);
    return &shared[slot].text;
}

// JoinShared, its shared joins kept by the very texts joined as well: a
// rider joins the same few code texts again and again, and the texts are
// known by their objects without reading their units. An entry holds the
// texts it was joined from, so neither object can be let go of and its
// place taken by another text while the entry names it.
void JoinInto(vx::String& into, const vx::String& a, const vx::String& b)
{
    struct Recent
    {
        vx::String a, b, joined;  // joined null for a free entry
    };
    constexpr size_t kRecent = 64;
    static Recent recent[kRecent];
    const uintptr_t objects =
        uintptr_t(a.Object().Get()) ^ (uintptr_t(b.Object().Get()) * 0x9E3779B97F4A7C15ull);
    Recent& r = recent[(objects * 0xC2B2AE3D27D4EB4Full) >> 58];
    if (r.a.Object().Get() == a.Object().Get() && r.b.Object().Get() == b.Object().Get() && !r.joined.IsNull())
        return Store(into, r.joined);
    // The texts joined, kept before into is written (into may be one of them).
    vx::String left = a, right = b;
    if (const vx::String* shared = JoinShared(into, left, right))
        r = {std::move(left), std::move(right), *shared};
}

// Whether a rider's last action (gRacUserActionPrev) was a stroke of the
// whip: a stroke leaves its code, single or doubled.
bool LastIsStroke(const vx::String& previous)
{
    const std::u16string_view view = Units(previous);
    return !view.empty() && (view.back() == u'5' || view.back() == u'6');
}

// PubF.Right(text, 2) in place: a text of up to two units is its own right
// part (a null one becomes the empty text).
[[gnu::always_inline]] inline void KeepLastTwo(vx::String& text)
{
    if (text.IsNull())
        text = mainf::Code(0);
    else if (text.Length() > 2)
        text = PubF::Right(text, 2);
}
}

namespace
{
// The rider's actions on the arrays as the cycle start takes them (the
// rider's last code, image and whip gain, outside those arrays, checked).
template <class Arrays>
void DriveOn(MainF& race, int32_t n, const Arrays& a)
{
    const float hor = a.Hor(n);
    const float straight = a.RunDistance(4);
    JoinInto(race.lTempAction, At(RunV::gRacUserActionPrev, n), a.Action(n));
    const float r = PubF::Rnd();
    const float cap = float(a.CurMaxSpeed(n) - (hor > straight ? 80 : 50));
    // The player's press of faster while the screen says the horse is too
    // slow drives it as the computer rider's push far below its pace does:
    // a single press made a few units of speed the bar did not show, and
    // the horse never reached the pace of the field.
    const bool told = !a.ComputerControl(n) && MainF::PaceHintOf(n) == MainF::PaceHint::kTooSlow;
    if (hor >= straight || EndsWith(race.lTempAction, u"11") || told)
    {
        a.ImageNo(n) = 3;
        mainf::AddSpeedOn(a, n, 19.0f + PubF::Int(vx::Variant(4.0f * r)), cap);
        mainf::Spend(a.CurTopPower(n), 5);
        Store(At(RunV::gRacUserActionPrev, n), mainf::Code(11));
        return;
    }
    a.ImageNo(n) = 2;
    if (hor < a.FirstDistance(1))
    {
        mainf::AddSpeedOn(a, n, 19.0f + PubF::Int(vx::Variant(4.0f * r)), cap);
        mainf::Spend(a.CurTopPower(n), 5);
    }
    else
    {
        mainf::AddSpeedOn(a, n, 4.0f + PubF::Int(vx::Variant(3.0f * r)), cap);
        mainf::Spend(a.CurTopPower(n), 1);
    }
    Store(At(RunV::gRacUserActionPrev, n), mainf::Code(0));
}

template <class Arrays>
void MoveSidewaysOn(MainF& race, int32_t n, bool left, const Arrays& a)
{
    JoinInto(race.lTempAction, At(RunV::gRacUserActionPrev, n), a.Action(n));
    const bool strong = EndsWith(race.lTempAction, left ? u"22" : u"33");
    const int32_t image = left ? (strong ? 6 : 5) : (strong ? 8 : 7);
    const int32_t coolDown = strong ? 5 : 3;
    const int32_t kindLow = left ? 5 : 7;
    auto& count = a.ImageCount(n);
    auto& previous = At(RunV::gRacUserImagePrev, n);
    if (!(count != 0 && (previous == kindLow || previous == kindLow + 1)))
    {
        a.ImageNo(n) = image;
        previous = image;
        count = coolDown;
    }

    const float hor = a.Hor(n);
    const bool window = RunV::gRacControlLFStart <= hor && hor <= RunV::gRacControlLFEnd;
    int32_t request;
    if (hor >= a.RoundDistance(4))
        request = strong ? 100 : 80;
    else if (!window)
        request = strong ? 80 : 40;
    else
    {
        const int32_t turn = RunF::Cut(std::floor(float(100 - a.TurnRound(n)) / 2.0f));
        if (left && strong)
        {
            const float speed = a.CurSpeed(n);
            const int32_t maximum = a.CurMaxSpeed(n);
            const int32_t term = speed > float(maximum - 50) ? 60 : speed > float(maximum - 100) ? 50 : 40;
            request = 30 + turn + term;
        }
        else if (left)
            request = 60 + turn;
        else
            request = strong ? 40 : 20;
        mainf::Spend(a.CurTopPower(n), strong ? 2.0f : 1.0f);
    }
    Store(At(RunV::gRacUserActionPrev, n), mainf::Code(0));
    auto& pending = left ? a.RemindLeft(n) : a.RemindRight(n);
    pending += request;
}

template <class Arrays>
void RestrainOn(MainF& race, int32_t n, const Arrays& a)
{
    const float hor = a.Hor(n);
    const vx::String& previous = At(RunV::gRacUserActionPrev, n);  // set again only after its last use
    race.lWinAction = false;
    JoinInto(race.lTempAction, previous, a.Action(n));
    const float lastHundred = a.LastDistance(1);
    if (hor >= lastHundred && RunF::SortHorseHOR(n) == 1)
    {
        int32_t pose = 0;
        if (Units(previous) == u"55")
            pose = 20;
        else if (Units(previous) == u"66")
            pose = 21;
        else if (Units(previous) == u"11")
            pose = lastHundred + 9000.0f <= hor && hor <= lastHundred + 10000.0f ? 22 : 19;
        if (pose != 0)
        {
            a.ImageNo(n) = pose;
            race.lWinAction = true;
            return;
        }
    }
    const bool strong = EndsWith(race.lTempAction, u"44");
    const bool nearStraight = RunV::gRacControlLFStart <= hor && hor < a.RunDistance(4);
    const bool early = hor < a.RunDistance(3);
    if (strong)
    {
        auto& count = a.ImageCount(n);
        auto& image = At(RunV::gRacUserImagePrev, n);
        if (!(count != 0 && image == 4))
        {
            a.ImageNo(n) = 4;
            count = 3;
            image = 4;
        }
        if (nearStraight)
            mainf::ReduceSpeedOn(a, n, 4, 0);
        else if (early)
            mainf::ReduceSpeedOn(a, n, 8.0f + RunF::DrawBelow(3), 0);
        mainf::Spend(a.CurTopPower(n), 10);
    }
    else
    {
        if (nearStraight)
            mainf::ReduceSpeedOn(a, n, 2, 0);
        else if (early)
            mainf::ReduceSpeedOn(a, n, 4, 0);
        mainf::Spend(a.CurTopPower(n), 1);
    }
    Store(At(RunV::gRacUserActionPrev, n), mainf::Code(0));
}

template <class Arrays>
void WhipOn(MainF& race, int32_t n, bool outward, const Arrays& a)
{
    const vx::String& previous = At(RunV::gRacUserActionPrev, n);  // set again only after its last use
    JoinInto(race.lTempAction, previous, a.Action(n));
    const int32_t doubled = outward ? 55 : 66;
    const bool switchHand = previous.Length() > 0 && Units(previous).back() == (outward ? u'6' : u'5');
    // The player's stroke is the strong one, as every stroke of the
    // computer rider is (CycleStartOn lets him strike every other round).
    const bool strong = EndsWith(race.lTempAction, outward ? u"55" : u"66") || switchHand || !a.ComputerControl(n);
    const int32_t side = outward ? 2 : 1;
    const float gain = At(RunV::gRacUserActionClickFlag, n);
    if (strong)
    {
        a.ImageNo(n) = outward ? 10 : 12;
        mainf::HorseClickOn(a, n, gain, side, 2);
        mainf::Spend(a.CurTopPower(n), 10);
        if (switchHand)
            mainf::Spend(a.CurTopPower(n), 5);
        Store(At(RunV::gRacUserActionPrev, n), mainf::Code(doubled));
    }
    else
    {
        a.ImageNo(n) = outward ? 9 : 11;
        mainf::HorseClickOn(a, n, gain / 3.0f, side, 1);
        mainf::Spend(a.CurTopPower(n), 7);
        Store(At(RunV::gRacUserActionPrev, n), mainf::Code(outward ? 5 : 6));
    }
}

// The rider's action, of the first unit of its code (-1 for none).
template <class Arrays>
void RiderActionOn(MainF& race, int32_t n, int32_t first, const Arrays& a)
{
    if (first < 0)
    {
        static const vx::String kNoAction = " ";
        Store(At(RunV::gRacUserActionPrev, n), kNoAction);
        return;
    }
    switch (first)
    {
        case u'1': DriveOn(race, n, a); break;
        case u'2':
        case u'3': MoveSidewaysOn(race, n, first == u'2', a); break;
        case u'4': RestrainOn(race, n, a); break;
        case u'5': WhipOn(race, n, true, a); break;
        case u'6': WhipOn(race, n, false, a); break;
        default: break;
    }
}
}

void MainF::getHorsePosition(int32_t lHorseNo)
{
    const int32_t n = lHorseNo;
    if (At(RunV::gRacRunRemindCount, n) == 0)
        CycleStart(n);
    ApplyStep(n);
}

namespace
{
// MainF::SettleSpeedAndPower on the arrays as the cycle start takes them.
template <class Arrays>
void SettleOn(MainF& race, int32_t n, bool finished, int32_t first, const Arrays& a)
{
    const float hor = a.Hor(n);
    const float straight = a.RunDistance(4);
    const float d = RunV::gRacDistance;
    if (!finished)
    {
        // Free running: a horse the rider leaves alone gains speed when
        // nobody is close ahead.
        if (first < 0 && hor > 2000.0f && hor < straight)
        {
            race.lSpAddSpeed = 0;
            if (RunF::CheckFrontHorseDistance(n) >= 520.0f)
            {
                const int32_t method = a.RunningMethod(n);
                if (method >= 1 && method <= 4)
                    race.lSpAddSpeed = 0.1f + (1.0f - float(a.Control(n)) / 100.0f);
                if (a.LastDistance(8) < hor && hor < RunV::gRacControlLFStart)
                    race.lSpAddSpeed += 0.1f;
                if (hor < RunV::gRacControlLFStart &&
                    (RunF::CheckRightHorse(n, 10) < 10 || RunF::CheckLeftHorse(n, 10) < 10))
                    race.lSpAddSpeed += a.Ver(n) > 164.0f ? 0.2f : 0.4f;
                if (race.lSpAddSpeed > 0)
                    mainf::AddSpeedOn(a, n, race.lSpAddSpeed, float(a.CurMaxSpeed(n) - 80));
            }
        }
        const bool urged = first == u'1' || first == u'5' || first == u'6';
        if (!urged)
        {
            const float speed = a.CurSpeed(n);
            if (hor < straight)
            {
                if (speed > float(a.MaxSpeed(n) - 80))
                    mainf::ReduceSpeedOn(a, n, 5, 0);
            }
            else if (speed > float(a.CurMaxSpeed(n) - 150))
                mainf::ReduceSpeedOn(a, n, 20, 0);
        }
        Store(a.Action(n), mainf::Code(0));
    }

    if (hor >= d * 100.0f + 5000.0f)
        mainf::ReduceSpeedOn(a, n, 50, 0);
    if (hor >= d * 100.0f + 10000.0f)
        a.Wind(n) = 1;
    mainf::BallOutOn(a, n);

    const int32_t saved = a.CurMaxSpeed(n);
    if (hor < straight)
        mainf::TopPowerOn(a, n);
    mainf::MaxSpeedOn(a, n);
    if (a.CurPower(n) <= 0.0f || a.CurTopPower(n) <= 0.0f)
        mainf::ReduceSpeedOn(a, n, 50, 0);

    const float paceCap = float(a.CurMaxSpeed(n) - 30);
    const float speed = a.CurSpeed(n);
    mainf::AveragePaceOn(a, n, hor >= a.LastDistance(4) ? paceCap : (speed < paceCap ? speed : paceCap));

    auto& maximum = a.CurMaxSpeed(n);
    const int32_t top = a.MaxSpeed(n);
    if (maximum > top)
        maximum = top;
    else if (maximum <= top - 500)
        maximum = top - 500;
    if (maximum != saved)
        mainf::ReduceSpeedOn(a, n, float(saved - maximum), 0);

    auto& budget = a.RemindSpeed(n);
    const float current = a.CurSpeed(n);
    budget = current < float(maximum) ? current : float(maximum);
    budget = mainf::ReduceSpeedRoundOn(a, n, budget);

    // The early drift toward the rail, but on the turf 1000 m. The taken
    // arrays hold the mark (its read cannot fault), and it is looked at
    // first: most runners are past it. The checked arrays read it only for
    // a race that drifts, as they did.
    bool drifts;
    if constexpr (std::is_same_v<Arrays, mainf::CycleArrays>)
        drifts = 2000.0f <= hor && hor <= a.FirstDistance(2) && (d != 1000.0f || RunV::gRacLand == 2);
    else
        drifts = (d != 1000.0f || RunV::gRacLand == 2) && 2000.0f <= hor && hor <= a.FirstDistance(2);
    if (drifts)
    {
        const int32_t drift = d == 1200.0f ? 50 : (d == 1650.0f || d == 2000.0f) ? 60 : 10;
        auto& right = a.RemindRight(n);
        if (right < drift)
            right += drift;
    }
    if constexpr (std::is_same_v<Arrays, mainf::CycleArrays>)
        mainf::ReduceCurPowerOn(a, n, budget);
    else
        RunF::ReduceCurPower(n, budget);
}

// MainF::CycleStartTail on the arrays as the cycle start takes them.
template <class Arrays>
void TailOn(int32_t n, const Arrays& a)
{
    auto& coolDown = a.ImageCount(n);
    if (coolDown > 0)
        --coolDown;
    auto& left = a.RemindLeft(n);
    auto& right = a.RemindRight(n);
    if constexpr (std::is_same_v<Arrays, mainf::CycleArrays>)
        mainf::PlanLaneMoves(n, right, left, &a.RightNext(0), &a.LeftNext(0));
    else
        mainf::PlanLaneMoves(n, right, left);

    const float hor = a.Hor(n);
    auto& leftNext = a.LeftNext(n);
    auto& rightNext = a.RightNext(n);
    if (hor >= a.RunDistance(4) && leftNext > 0 && rightNext > 0)
        rightNext = 0;

    auto& budget = a.RemindSpeed(n);
    auto& credit = a.FrontNext(n);
    if (credit > 0 && hor <= a.RunDistance(4))
    {
        budget += float(credit);
        credit = 0;
    }

    if (hor <= a.RunDistance(1))
    {
        const int32_t s = a.Starting(n);
        const float f = a.FirstDistance(1);
        int64_t limit = -1;
        switch (a.RunningMethod(n))
        {
            case 1: limit = RunF::Cut(float(s) / -100.0f * 5000.0f + 5000.0f + 1000.0f); break;
            case 2: limit = RunF::Cut(f - 3000.0f + float(5000 - (s / 100) * 5000)); break;
            case 3: limit = RunF::Cut(f + 3000.0f + float(5000 - (s / 100) * 5000)); break;
            case 4: limit = RunF::Cut(f + 8000.0f + float(5000 - (s / 100) * 5000)); break;
            default: break;
        }
        if (limit >= 0 && hor < float(limit))
        {
            const float ratio = (float(limit) - hor) / float(limit);
            budget = budget - (budget - float(a.MaxSpeed(n) - 300)) * ratio;
        }
    }

    const int32_t count = a.RemindCount(n);
    if (budget > 0.0f)
    {
        const float share = budget / float(count);
        a.SpeedFlag(n) = mainf::WholeShare(share);
        a.SpeedMod(n) = mainf::RemainderOfShare(budget, count, share);
    }
    else
    {
        a.SpeedFlag(n) = 0;
        a.SpeedMod(n) = 0;
    }

    if (leftNext > left)
        left = leftNext;
    leftNext = 0;
    if (rightNext > right)
        right = rightNext;
    rightNext = 0;
    if (left > 0 && right > 0 && left != right)
    {
        if (left > right)
            left -= right, right = 0;
        else
            right -= left, left = 0;
    }
    a.LeftFlag(n) = left > 0 ? left / count : 0;
    a.LeftMod(n) = left > 0 ? left % count : 0;
    a.RightFlag(n) = right > 0 ? right / count : 0;
    a.RightMod(n) = right > 0 ? right % count : 0;

#if defined(__SSE2__)
    if constexpr (std::is_same_v<Arrays, mainf::CycleArrays>)
        if (RunV::gNoofRacingHorse == runnerbits::kUsualField)
        {
            RunV::gRacRunTheFastestHorseNo = mainf::FastestOfEightApart(&a.CurSpeed(0));
            return;
        }
#endif
    RunV::gRacRunTheFastestHorseNo = RunF::FindTheFastestHorseNo();
}
}

void MainF::SettleSpeedAndPower(int32_t n, bool finished, int32_t first)
{
    SettleOn(*this, n, finished, first, mainf::CheckedCycleArrays{});
}

void MainF::CycleStartTail(int32_t n) { TailOn(n, mainf::CheckedCycleArrays{}); }

// Out of line: it runs on one tick in ten, and inlined its registers made
// every runner's every tick save and restore them.
[[gnu::noinline]] void MainF::CycleStart(int32_t n) { CycleStartOn(n, mainf::CheckedCycleArrays{}); }

[[gnu::noinline]] void MainF::CycleStart(int32_t n, mainf::CycleArrays& arrays)
{
    const int32_t last = RunV::gNoofRacingHorse;
    if (arrays.Ready(last) && uint32_t(n) <= uint32_t(last))
        CycleStartOn(n, arrays);
    else
        CycleStartOn(n, mainf::CheckedCycleArrays{});
}

template <class Arrays>
void MainF::CycleStartOn(int32_t n, const Arrays& a)
{
    const mainf::CycleLanes lanes(n);
    a.RemindCount(n) = RunV::gRacRunCount;
    a.RemindLeft(n) = 0;
    a.RemindRight(n) = 0;
    a.LRClick(n) = 0;
    auto& hold = a.StopLR(n);
    hold = hold - 1 < 0 ? 0 : hold - 1;

    const bool finished = a.Hor(n) >= RunV::gRacDistance * 100.0f;
    int32_t first = -1;
    if (!finished)
    {
        mainf::ComputerControlOn(a, n, false, a.ComputerControl(n));
        KeepLastTwo(a.Action(n));
        if (a.ImageNo(n) > 0)
            a.ImageNo(n) = 0;
        first = FirstUnit(a.Action(n));
        // The horse the player rides takes a stroke of the whip every
        // other round at most, the computer rider's rhythm: a stroke in
        // every round of the home straight spent its top power before the
        // post, and the spent horse slowed to a walk. The round after a
        // stroke is a round without an action.
        if ((first == u'5' || first == u'6') && !a.ComputerControl(n) && LastIsStroke(At(RunV::gRacUserActionPrev, n)))
            first = -1;
        RiderActionOn(*this, n, first, a);
    }
    SettleOn(*this, n, finished, first, a);
    TailOn(n, a);
}

void MainF::RiderAction(int32_t n) { RiderAction(n, FirstUnit(At(RunV::gRacUserAction, n))); }

void MainF::RiderAction(int32_t n, int32_t first) { RiderActionOn(*this, n, first, mainf::CheckedCycleArrays{}); }

void MainF::Drive(int32_t n) { DriveOn(*this, n, mainf::CheckedCycleArrays{}); }

void MainF::MoveSideways(int32_t n, bool left) { MoveSidewaysOn(*this, n, left, mainf::CheckedCycleArrays{}); }

void MainF::Restrain(int32_t n) { RestrainOn(*this, n, mainf::CheckedCycleArrays{}); }

void MainF::Whip(int32_t n, bool outward) { WhipOn(*this, n, outward, mainf::CheckedCycleArrays{}); }

void MainF::ApplyStep(int32_t n)
{
    auto& left = At(RunV::gRacRunRemindLeft, n);
    auto& right = At(RunV::gRacRunRemindRight, n);
    if (left > 0)
    {
        const int32_t share = At(RunV::gRacRunRemindLeftFlag, n);
        const int32_t step = mainf::SideStep(left, share, At(RunV::gRacRunRemindLeftMod, n));
        if (step > 0)
            RunF::HorseLeftMove(n, step, false);
    }
    else if (right > 0)
    {
        const int32_t share = At(RunV::gRacRunRemindRightFlag, n);
        const int32_t step = mainf::SideStep(right, share, At(RunV::gRacRunRemindRightMod, n));
        if (step > 0)
            RunF::HorseRightMove(n, step, false);
    }

    int32_t step = At(RunV::gRacRunRemindSpeedFlag, n);
    auto& rest = At(RunV::gRacRunRemindSpeedMod, n);
    if (rest > 0.0f)
    {
        ++step;
        rest -= 1.0f;
    }
    At(RunV::gRacRunRemindSpeed, n) -= float(step);
    auto& count = At(RunV::gRacRunRemindCount, n);
    if (count == 1)
        RunF::CalFrontMove(n, float(step), false);
    RunF::HorseFrontMove(n, float(step));
    --count;
}
