// The computer horse table as the server reads it, and new horses from it.
#include "Tools/GameServer/ServerHorses.h"

#include <algorithm>
#include <cstdio>

#include "Game/Messages/MessageLayout.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
namespace
{
#include "Game/Data/ComHorseRecords.inc"

static_assert(sizeof kComHorseRecords / sizeof kComHorseRecords[0] == kTableHorses);

int64_t Number(const std::string& text)
{
    int64_t value = 0;
    return ParseInt64(text, value) ? value : 0;
}

// The first ability value of each grade (3 to 6); a horse adds 1 to 10.
int32_t AbilityBase(int32_t grade) { return grade >= 6 ? 70 : grade == 5 ? 66 : grade == 4 ? 61 : 56; }

// The lowest preferred position of each running method (1 to 4), plus one.
int32_t PositionFor(int32_t method) { return method == 4 ? 7 : method == 3 ? 5 : method == 2 ? 3 : 2; }
}

std::string TableHorseField(int32_t n, int32_t f)
{
    if (n < 1 || n > kTableHorses || f < 0)
        return "";
    const std::vector<std::string> fields = SplitFields(kComHorseRecords[n - 1]);
    return size_t(f) < fields.size() ? fields[size_t(f)] : "";
}

int32_t TableHorseGrade(int32_t n) { return int32_t(Number(TableHorseField(n, 0))); }

int32_t DrawTableHorse(int32_t lowestGrade, int32_t highestGrade)
{
    std::vector<int32_t> candidates;
    for (int32_t n = 1; n <= kTableHorses; ++n)
    {
        const int32_t grade = TableHorseGrade(n);
        if (grade >= lowestGrade && grade <= highestGrade)
            candidates.push_back(n);
    }
    if (candidates.empty())
        return int32_t(RandomBetween(1, kTableHorses));
    return candidates[size_t(RandomBetween(0, int64_t(candidates.size()) - 1))];
}

std::string TableHorseName(int32_t n, int32_t lang)
{
    // Name columns 1 to 4; a language without its own names (or a horse
    // without a name in it) takes the English column.
    const int32_t column = lang >= 1 && lang <= kTableNameColumns ? lang : 1;
    const std::string name = TableHorseField(n, column);
    return name.empty() ? TableHorseField(n, 1) : name;
}

std::vector<std::string> NewHorseForm(int32_t n, int32_t lang, const std::string& born, const std::string& champNo)
{
    n = std::clamp(n, 1, kTableHorses);
    const std::vector<std::string> table = SplitFields(kComHorseRecords[n - 1]);
    auto field = [&table](size_t f) { return f < table.size() ? table[f] : std::string(); };
    const std::string name = TableHorseName(n, lang);
    const int32_t grade = int32_t(Number(field(0)));
    const int64_t weight = Number(field(11));
    const std::string styles = field(17).empty() ? "1" : field(17);
    const int32_t method = styles[0] - '0';
    const int32_t base = AbilityBase(grade);
    auto ability = [base] { return std::to_string(std::min<int64_t>(80, base + RandomBetween(1, 10))); };
    auto parent = [] { return TableHorseField(int32_t(RandomBetween(1, kTableHorses)), 1); };
    // Career period: life class, then the rising length (the races run
    // while the horse still rises) and the peak length (the races after
    // those that its peak lasts), two digits each: the game's career rule
    // counts both in races, not years. A new horse rises through its first
    // 10 to 15 races and stays at its peak for 5 to 10 more.
    char period[16];
    std::snprintf(period, sizeof period, "%d%02d%02d", int(RandomBetween(1, 3)), int(RandomBetween(10, 15)),
                  int(RandomBetween(5, 10)));
    using F = messages::HorseForm;
    std::vector<std::string> form(F::kFields);
    form[F::kName] = name;
    form[F::kGrade] = std::to_string(grade);
    form[F::kPoint] = "0";
    form[F::kAge] = "2";
    form[F::kSex] = RandomBetween(0, 1) == 0 ? "M" : "F";
    form[F::kPeriod] = period;
    form[F::kWeight] = std::to_string(weight);
    form[F::kBaseWeight1] = std::to_string(weight);
    form[F::kBaseWeight2] = std::to_string(weight + RandomBetween(0, 80));
    form[F::kStarting] = ability();
    form[F::kTurnRound] = ability();
    form[F::kControl] = ability();
    form[F::kBaseMaxSpeed] = field(7);
    form[F::kMaxSpeed] = field(7);
    form[F::kBaseTopPower] = field(8);
    form[F::kTopPower] = field(8);
    form[F::kDistance] = field(9);
    form[F::kMinDistance] = field(9);
    form[F::kMaxDistance] = field(10);
    form[F::kRunningMethod] = std::to_string(method);
    form[F::kGoodRunningMethods] = styles;
    form[F::kRunningPosition] = std::to_string(PositionFor(method));
    form[F::kHR] = field(5);
    form[F::kHair] = field(6);
    form[F::kFather] = parent();
    form[F::kMother] = parent();
    form[F::kAllowTrain] = "15";
    form[F::kBaseAllowTrain] = "15";
    form[F::kTableNo] = std::to_string(n);
    form[F::kBorn] = born;
    form[F::kChampNo] = champNo;
    form[F::kFoot] = RandomBetween(1, 20) == 1 ? "1" : "0";
    return form;
}
}
