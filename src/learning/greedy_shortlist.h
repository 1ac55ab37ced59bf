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
// and the other side cannot settle it, the table is scanned as cellScore scans it, unless
// the bound that the lists still give lies below another cell's score. The low likewise.
class GreedyShortlist {
    static constexpr std::size_t Listed = 24;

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
    // `values(j)` is the value in slot j on that board and `values.all()` every value for a
    // scan, one byte each by slot or one bit each, as cellScore takes them. The move takes
    // the first cell in table order of the highest score, and the only empty cell without a
    // score. The lists give most scores; where they cannot, they still bound the score from
    // above, and a cell whose bound lies below a score already known cannot be taken, so its
    // table is not scanned.
    template <typename Values>
    TableCell choose(const Board& board, Values& value) const {
        struct Scored {
            TableCell cell{0};
            float score = 0.0f;  // the score, or a bound above it until scanned
            bool exact = false;
        };
        const CellList<TableCell> empty = emptyCellsInTableOrder(board);
        if (empty.size() == 1) {
            return empty[0];  // the only move, whatever it scores
        }
        std::array<Scored, CellCount> scored{};
        std::size_t count = 0;
        float known = -2.0f;  // the highest score known so far
        for (const TableCell cell : empty) {
            Scored& each = scored[count++];
            each.cell = cell;
            each.exact = scoreOf(static_cast<std::size_t>(cell.index), value, each.score);
            known = each.exact && each.score > known ? each.score : known;
        }
        // The cells left are scanned highest bound first, until every bound left lies below
        // the highest score known.
        for (;;) {
            Scored* next = nullptr;
            for (std::size_t i = 0; i < count; ++i) {
                if (!scored[i].exact && (next == nullptr || scored[i].score > next->score)) {
                    next = &scored[i];
                }
            }
            if (next == nullptr || next->score < known) {
                break;
            }
            next->score =
                cellScore(*tables_[static_cast<std::size_t>(next->cell.index)], value.all());
            next->exact = true;
            known = next->score > known ? next->score : known;
        }
        TableCell chosen = scored[0].cell;
        float best = -2.0f;
        for (std::size_t i = 0; i < count; ++i) {
            // A cell left unscanned lies below a known score: never the highest.
            if (scored[i].exact && scored[i].score > best) {
                best = scored[i].score;
                chosen = scored[i].cell;
            }
        }
        return chosen;
    }

private:
    // The highest of the means that the records read on the side that `holds` selects, by
    // the list; `found` is false when no record on the list has that value, and then no
    // record of that value reads more than the mean returned, the list's last.
    template <typename Value>
    static float firstOn(const List& list, const std::unique_ptr<float[]>& means, bool holds,
                         const Value& value, bool& found) {
        for (std::size_t i = 0; i < list.size; ++i) {
            if (value(list.records[i]) == holds) {
                found = true;
                return means[list.records[i]];
            }
        }
        found = false;
        return list.size > 0 ? means[list.records[list.size - 1]] : 0.0f;
    }

    // The score of table t by its lists into `score`, returning true; or, where only a scan
    // can tell, a bound that the score does not exceed, returning false: the high reads no
    // more than the greater of its two sides' answers, found or bounds, and the low no more
    // than a mean that a record found on either side reads.
    template <typename Values>
    bool scoreOf(std::size_t t, Values& value, float& score) const {
        const CellTable& table = *tables_[t];
        const Lists& lists = lists_[t];
        bool trueFound = false;
        bool falseFound = false;
        const float trueHigh = firstOn(lists.highTrue, table.meanTrue, true, value, trueFound);
        const float falseHigh = firstOn(lists.highFalse, table.meanFalse, false, value, falseFound);
        float high = 0.0f;
        const bool highSettled =
            settle(trueHigh, trueFound, falseHigh, falseFound, lists.complete, true, high);
        if (!highSettled) {
            high = trueHigh > falseHigh ? trueHigh : falseHigh;
        }
        const float trueLow = firstOn(lists.lowTrue, table.meanTrue, true, value, trueFound);
        const float falseLow = firstOn(lists.lowFalse, table.meanFalse, false, value, falseFound);
        float low = 0.0f;
        const bool lowSettled =
            settle(trueLow, trueFound, falseLow, falseFound, lists.complete, false, low);
        if (!lowSettled) {
            low = trueFound ? trueLow : falseFound ? falseLow : 2.0f;
        }
        score = high + low;
        return highSettled && lowSettled;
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
