// The result board of a race watched with a hired jockey, as the player
// shows it: the trainers' column and the jockeys' column (after a tap on
// the change button) differ in every row, the computer runners' rows
// included; and a runner the time limit placed says in its time cell that
// it did not finish.
#include "Tests/Player/Screens/GameScreenFixture.h"

namespace
{
// The board's cells in the layout, on a screen of half its size: the
// fourth column's and the time's of row r (1 to 4).
struct BoardCell
{
    int left, top, right, bottom;
};
BoardCell TrainerCell(int row)
{
    return {421 / 2, (51 * row + 102) / 2, (421 + 226) / 2, (51 * row + 147) / 2};
}
BoardCell TimeCell(int row)
{
    return {803 / 2, (51 * row + 102) / 2, (803 + 147) / 2, (51 * row + 147) / 2};
}

// One watched race to its board in a child process, on a screen of half
// the layout's size: a screenshot of the board showing the trainers and,
// when change, a second one after a tap on the change button has turned
// it to the jockeys. onRunning runs in every frame of the live race. Each
// row's gate, owner id and time go to the log.
class ResultBoardTest : public GameScreenTest
{
protected:
    void WatchToTheBoard(bool change, const std::function<void()>& onRunning)
    {
        const std::string log = m_Files.Path() + "/board.txt";
        InChild([&] {
            m_ScreenWidth = 480;
            m_ScreenHeight = 320;
            int board = 0, changed = 0, trainersAt = 0, exitAt = 0;
            bool shownJockeys = false;
            std::ofstream out(log);
            gScenario = [&](int frame) {
                if (frame == 1)
                    CardForAWatchedRace(0, 1000.0f, '3');
                // No server here: the result request ends as a lost one.
                if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02"))
                    DataProcF::gShowConnectBar = false;
                MsgBoxF::gMessageMode = 0;
                if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && onRunning)
                    onRunning();
                const auto object = VexelEngine::GameObject::Find(vx::String("MainF"));
                MainF* main = object ? object->GetComponent<MainF>().Get() : nullptr;
                if (board == 0 && main != nullptr && main->lResultScreen)
                {
                    board = frame;
                    for (int32_t row = 1; row <= 3; ++row)
                    {
                        const int32_t gate = (*RunV::gRacRunResult)[row];
                        out << gate << " " << (*RunV::gRacUserID)[gate] << " " << (*RunV::gRacRunTime)[gate] << "\n";
                    }
                    const int32_t fourth = (*RunV::gRacRunResult)[4];
                    out << fourth << " " << (*RunV::gRacUserID)[fourth] << " " << (*RunV::gRacRunTime)[fourth] << "\n";
                    out.flush();
                }
                // Each picture once the column has shown for a while, and
                // away from the taps on the change button.
                const bool jockeys = main != nullptr && main->lDisplayJockey;
                if (jockeys != shownJockeys)
                {
                    shownJockeys = jockeys;
                    changed = frame;
                }
                const int sinceTap = (frame - kFirstChangeTap) % kChangeTapEvery;
                const bool steady = board > 0 && frame >= board + 5 && frame >= changed + 5 && sinceTap >= 5 &&
                                    sinceTap < kChangeTapEvery - 5;
                if (steady && trainersAt == 0 && !jockeys)
                {
                    trainersAt = frame;
                    QueueScreenshotPath(m_Files.Path() + "/trainers.png", 1);
                }
                if (steady && trainersAt > 0 && frame > trainersAt + 2 && (!change || jockeys))
                {
                    if (change)
                        QueueScreenshotPath(m_Files.Path() + "/jockeys.png", 1);
                    exitAt = frame + 3;
                }
                if (exitAt > 0 && frame == exitAt)
                    RequestApplicationExit(0);
            };
            // The card's start; the change button a second after the board
            // came up (its frame is not known before the run).
            ASSERT_NO_FATAL_FAILURE(Run(4000, Tap(5, 365, 269) + ChangeTaps()));
            EXPECT_GT(board, 0) << "the race never reached its board";
            EXPECT_GT(exitAt, 0) << "the board's pictures were not taken";
        });
        std::ifstream in(log);
        for (Row& row : m_Rows)
            in >> row.gate >> row.owner >> row.time;
    }

    // A tap on the change button every 40 frames from the race's first
    // minute on: the board takes those that come while it shows.
    static constexpr int kFirstChangeTap = 1200, kChangeTapEvery = 40;
    static std::string ChangeTaps()
    {
        std::string taps;
        for (int frame = kFirstChangeTap; frame < 4000; frame += kChangeTapEvery)
            taps += Tap(frame, 441 / 2, 124 / 2);
        return taps;
    }

    struct Row
    {
        int32_t gate = 0;
        int64_t owner = -1, time = 0;
    };
    Row m_Rows[4];
};

// The pixels in which a cell of two pictures of the same size differs.
int CellPixelsThatDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                         const BoardCell& cell)
{
    int count = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
        {
            const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            count += ColourDistance(&a[i], &b[i]) > 60 ? 1 : 0;
        }
    return count;
}
}  // namespace

// After a race run by a hired jockey the board opens on the trainers: the
// computer runners' rows there show the computer, not the jockey that the
// jockeys' column, a tap on the change button later, names.
TEST_F(ResultBoardTest, TheTrainersColumnAndTheJockeysColumnDifferInEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(WatchToTheBoard(true, nullptr));
    std::vector<uint8_t> trainers, jockeys;
    int width = 0, height = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/trainers.png", trainers, width, height));
    ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/jockeys.png", jockeys, w2, h2));
    ASSERT_EQ(width, w2);
    ASSERT_EQ(height, h2);
    int computers = 0;
    for (int row = 1; row <= 4; ++row)
    {
        const int differ = CellPixelsThatDiffer(trainers, jockeys, width, height, TrainerCell(row));
        computers += m_Rows[row - 1].owner == 0 ? 1 : 0;
        EXPECT_GT(differ, 40) << "row " << row << ", gate " << m_Rows[row - 1].gate << " of owner "
                              << m_Rows[row - 1].owner << ": the same name under both headers";
    }
    EXPECT_GE(computers, 2) << "the rows hold too few computer runners to tell";
}

// The race closed by its time limit as soon as three runners are home:
// the fourth row's runner has no time, and its time cell says so in words
// where it stood blank.
TEST_F(ResultBoardTest, ARunnerTheTimeLimitPlacedSaysItDidNotFinish)
{
    ASSERT_NO_FATAL_FAILURE(WatchToTheBoard(false, [] {
        if ((*RunV::gRacRunResult)[3] > 0)
            RunV::gRacLastTime = std::min(RunV::gRacLastTime, RunV::gRacTotalTime);
    }));
    ASSERT_TRUE(ReadPNGFileAsRGBA(m_Files.Path() + "/trainers.png", m_Pixels, m_Width, m_Height));
    EXPECT_LT(m_Rows[3].time, 0) << "the fourth row's runner finished";
    EXPECT_GT(m_Rows[2].time, 0) << "the third row's runner did not finish";
    const BoardCell fourth = TimeCell(4), third = TimeCell(3);
    EXPECT_GT(Count(fourth.left, fourth.top, fourth.right, fourth.bottom, Bright), 25) << "the time cell is blank";
    EXPECT_GT(Count(third.left, third.top, third.right, third.bottom, Bright), 25);
}
