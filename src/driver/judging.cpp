#include "driver/judging.h"

#include <cassert>
#include <cmath>

#include "game/positions.h"
#include "learning/greedy_shortlist.h"

namespace ttt {

LearnerJudge::LearnerJudge(const Learner& learner)
    : learner_(learner), positions_(learner.pool, positionsLearnerFaces()) {}

Quality qualityOf(const Evaluation& evaluation) {
    const auto tenths = [](double share) {
        return static_cast<std::int32_t>(std::lround(share * 1000));
    };
    std::int32_t beatenIn = 0;
    for (const auto& beating : {evaluation.beatenWhenOpening, evaluation.beatenWhenOpponentOpens}) {
        if (beating && (beatenIn == 0 || beating->opponentMoves < beatenIn)) {
            beatenIn = beating->opponentMoves;
        }
    }
    return Quality{.reached = static_cast<std::uint32_t>(evaluation.reached),
                   .missedWins = static_cast<std::uint32_t>(evaluation.missedWins.size()),
                   .thrownDraws = static_cast<std::uint32_t>(evaluation.thrownDraws.size()),
                   .randomWin = tenths(evaluation.random.win),
                   .randomDraw = tenths(evaluation.random.draw),
                   .randomLoss = tenths(evaluation.random.loss),
                   .beatenIn = beatenIn};
}

namespace {

// The subjects' values on one encoded position, each read as it is asked for, and all of
// them as bytes once a scan asks for them.
class PositionValues {
public:
    PositionValues(const EncodedPositions& positions, std::size_t position,
                   std::vector<std::uint8_t>& bytes)
        : positions_(positions), position_(position), bytes_(bytes) {}

    bool operator()(std::size_t subject) const { return positions_.value(subject, position_); }

    std::span<const std::uint8_t> all() {
        if (!expanded_) {
            positions_.expand(position_, bytes_);
            expanded_ = true;
        }
        return bytes_;
    }

private:
    const EncodedPositions& positions_;
    std::size_t position_;
    std::vector<std::uint8_t>& bytes_;
    bool expanded_ = false;
};

}  // namespace

Evaluation LearnerJudge::evaluate() const {
    std::vector<TableCell> none;
    return evaluate({}, none);
}

Evaluation LearnerJudge::evaluate(std::span<const Board> positions,
                                  std::vector<TableCell>& cells) const {
    const GreedyShortlist shortlist(learner_.cellTables);
    std::vector<std::uint8_t> bytes(learner_.pool.size());
    const auto cellOn = [&](const Board& board) {
        const int position = facedIndex(board);
        assert(position >= 0);
        PositionValues values(positions_, static_cast<std::size_t>(position), bytes);
        return shortlist.choose(board, values);
    };
    cells.clear();
    for (const Board& position : positions) {
        cells.push_back(cellOn(position));
    }
    return evaluatePlayer([&](const Board& board) {
        PlayerMoves moves;
        moves.add(toBoard(cellOn(board)));
        return moves;
    });
}

void BlockRecorder::blockClosed(const BlockReport& report) {
    reports.push_back(report);
    if (judge_) {
        std::vector<TableCell> on;
        quality.push_back(qualityOf(judge_->evaluate(positions_, on)));
        cells.push_back(std::move(on));
    }
}

}  // namespace ttt
