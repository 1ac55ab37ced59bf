#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/board.h"
#include "learning/cell_table.h"
#include "learning/greedy_move.h"

namespace ttt {

// The greedy choice, made for many positions under one set of statistics, as the lab asks
// it when it judges a learner: the same cell as chooseGreedyCell, found without a scan of
// every record. A cell's high is the highest mean that a record reads, meanTrue where its
// subject holds and meanFalse where not, so it is the higher of two: the highest meanTrue
// among the records whose subject holds, and the highest meanFalse among the others. For
// each, the records of the highest means stand in a short list, best first, and the first
// one on the list whose subject has the right value gives it; when none on the list does,
// and the other side cannot settle it, the table is scanned as cellScore scans it. The low
// likewise.
class GreedyShortlist {
    static constexpr std::size_t Listed = 48;

    // The records of the `Listed` highest (or lowest) values of one field, best first.
    struct List {
        std::array<PoolIndex, Listed> records{};
        std::size_t size = 0;
    };
    struct Lists {
        List highTrue, highFalse, lowTrue, lowFalse;
        bool complete = false;  // every record stands on each list
    };

public:
    // The records that stood on a shortlist's lists, of every table.
    using Seeds = std::array<Lists, CellCount>;

    // Lists the records of every table; the tables must not change while it is used. With
    // `seeds`, the lists of an earlier shortlist of tables that have changed little since,
    // as the same learner's a block before, each list starts from the records that stood on
    // it and then takes the others: most of those seldom enter, and the lists hold the
    // extremes all the same, so its choices are the same with seeds or without.
    explicit GreedyShortlist(const CellTables& tables, const Seeds* seeds = nullptr);

    const Seeds& seeds() const { return lists_; }

    // The cell of the greedy move on `board`, which must have an empty cell, where
    // `values(j)` is the value in slot j on that board and `values.all()` every value, one
    // byte each by slot, for a scan.
    template <typename Values>
    TableCell choose(const Board& board, Values& value) const {
        TableCell chosen(-1);
        float best = -2.0f;
        for (const TableCell cell : emptyCellsInTableOrder(board)) {
            if (chosen.index < 0) {
                chosen = cell;
            }
            const float score = scoreOf(static_cast<std::size_t>(cell.index), value);
            if (score > best) {
                best = score;
                chosen = cell;
            }
        }
        return chosen;
    }

private:
    // The highest of the means that the records read on the side that `holds` selects, by
    // the list; `found` is false when no record on the list has that value.
    template <typename Value>
    float firstOn(const List& list, const std::unique_ptr<float[]>& means, bool holds,
                  const Value& value, bool& found) const {
        for (std::size_t i = 0; i < list.size; ++i) {
            if (value(list.records[i]) == holds) {
                found = true;
                return means[list.records[i]];
            }
        }
        found = false;
        return list.size > 0 ? means[list.records[list.size - 1]] : 0.0f;
    }

    template <typename Values>
    float scoreOf(std::size_t t, Values& value) const {
        const CellTable& table = *tables_[t];
        const Lists& lists = lists_[t];
        bool trueFound = false;
        bool falseFound = false;
        const float trueHigh = firstOn(lists.highTrue, table.meanTrue, true, value, trueFound);
        const float falseHigh = firstOn(lists.highFalse, table.meanFalse, false, value, falseFound);
        float high = 0.0f;
        if (!settle(trueHigh, trueFound, falseHigh, falseFound, lists.complete, true, high)) {
            return cellScore(table, value.all());
        }
        const float trueLow = firstOn(lists.lowTrue, table.meanTrue, true, value, trueFound);
        const float falseLow = firstOn(lists.lowFalse, table.meanFalse, false, value, falseFound);
        float low = 0.0f;
        if (!settle(trueLow, trueFound, falseLow, falseFound, lists.complete, false, low)) {
            return cellScore(table, value.all());
        }
        return high + low;
    }

    // The extreme of the two sides, when the lists settle it: a side whose list holds no
    // record of the right value stands below its last listed mean (or has no records at all,
    // when the lists are complete). Returns false when only a scan can tell.
    static bool settle(float a, bool aFound, float b, bool bFound, bool complete, bool highest,
                       float& extreme);

    const CellTables& tables_;
    Seeds lists_;
};

}  // namespace ttt
