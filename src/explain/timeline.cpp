/*
 * Trains a learner with a recorder attached as its observer, then turns what the recorder gathered
 * at each test block into rows and the rows into a text table. The recorder must be finished
 * before its results are read, and detached before the learner is handed to the caller. The table
 * marks where each answer settles, which keptFrom finds by walking back from the last row.
 */
#include "explain/timeline.h"

#include "cli/format.h"
#include "driver/learner.h"
#include "driver/training.h"
#include "explain/games_now.h"

namespace ttt::explain {

using cli::format;

// Only the unbroken run at the end counts: for the answers a1, b2, a1, a1 the result is 2,
// although row 0 also holds a1. Without rows, size() - 1 would wrap around, so callers check for
// that first.
std::size_t keptFrom(const std::vector<TimelineRow>& rows, TableCell TimelineRow::*cell) {
    std::size_t from = rows.size() - 1;
    while (from > 0 && rows[from - 1].*cell == rows.back().*cell) {
        --from;
    }
    return from;
}

Timeline timelineOf(std::uint32_t second, std::int32_t blocks, unsigned threads,
                    const TrainingSettings& settings,
                    const std::function<bool(std::int32_t blocksDone)>& goOn) {
    Timeline timeline;
    // The two positions that a test game puts first before the learner: the teacher's b2,
    // and the empty board.
    BlockRecorder recorder(testOpenings(), threads);
    timeline.learner = std::make_unique<Learner>(frozenClock(second), &recorder, settings);
    recorder.judge(*timeline.learner);
    Learner& learner = *timeline.learner;
    if (goOn) {
        // No block count equals -1, so goOn is asked once before the first cycle. After that it is
        // asked only when testBlocksDone has changed, not on every cycle.
        std::int32_t told = -1;
        while (!learner.finished) {
            if (learner.testBlocksDone != told) {
                told = learner.testBlocksDone;
                if (!goOn(told)) {
                    break;
                }
            }
            trainCycle(learner, blocks, false);
        }
        // Reached both when the training finishes and when goOn stops it early.
        settleLearning(learner);
    } else {
        trainUntilFinished(learner, blocks);
    }
    // Judging may run on threads beside the training, so this comes before the loop reads the
    // recorder's lists.
    recorder.finish();
    for (std::size_t b = 0; b < recorder.reports.size(); ++b) {
        // The cells of a block follow the order of testOpenings(): index 0 is the reply to b2,
        // index 1 the move on the empty board.
        timeline.rows.push_back(TimelineRow{.report = recorder.reports[b],
                                            .quality = recorder.quality[b],
                                            .answer = recorder.cells[b][0],
                                            .opening = recorder.cells[b][1]});
    }
    // Nobody watches the learner once the run is over.
    timeline.learner->observer = nullptr;
    return timeline;
}

std::string timelineText(const std::vector<TimelineRow>& rows) {
    std::string text =
        cli::wrap(
            "How it got there, block by block: its score against its teacher, its "
            "losses in the block, the share of games that a random opponent wins, the "
            "fewest moves of the opponent's in which some opponent beats it, the wins it misses "
            "and the "
            "draws it throws away on the positions it can reach against some opponent, its answer "
            "to the "
            "teacher's b2 and its own opening. A * marks the block from which an "
            "answer stays.") +
        "\n"
        "        score   block's  lost to  beaten   missed  thrown  answers  opens\n"
        "block  not lost  losses   random      in     wins   draws   b2 with   with\n";
    // Returns the heading alone, since keptFrom needs at least one row.
    if (rows.empty()) {
        return text;
    }
    const std::size_t answerKept = keptFrom(rows, &TimelineRow::answer);
    const std::size_t openingKept = keptFrom(rows, &TimelineRow::opening);
    for (std::size_t b = 0; b < rows.size(); ++b) {
        const TimelineRow& row = rows[b];
        const Quality& q = row.quality;
        const std::string beaten = q.beatenIn > 0 ? std::to_string(q.beatenIn) : "never";
        // randomLoss counts tenths of a percent, so 123 prints as 12.3 without floating point.
        // Blocks are shown from 1, while b and the kept rows count from 0.
        std::string line =
            format("%5zu  %6d %%  %6d  %5d.%d %%  %6s  %7u  %6u  %6s%s  %5s%s", b + 1,
                   row.report.percentNotLost, row.report.blockLosses, q.randomLoss / 10,
                   q.randomLoss % 10, beaten.c_str(), q.missedWins, q.thrownDraws,
                   cellName(row.answer).c_str(), b == answerKept ? "*" : " ",
                   cellName(row.opening).c_str(), b == openingKept ? "*" : " ");
        // An unmarked opening leaves a padding space at the end of the line, which is cut here.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

}  // namespace ttt::explain
