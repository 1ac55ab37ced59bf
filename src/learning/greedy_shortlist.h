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
// each, the records of the highest means stand in a short list, best first. The two lists
// are walked as one, merged by their means: the first record whose subject has the value
// that its list asks for reads the highest mean of all the listed ones, and it is the high
// unless the other list ends above it, where records left off that list might read more.
// Then, as when no listed record has the right value, the table is scanned as cellScore
// scans it, unless the bound that the lists still give lies below another cell's score. The
// low likewise.
class GreedyShortlist {
    static constexpr std::size_t Listed = 24;

    // The records of the `Listed` highest (or lowest) values of one field, best first.
    struct List {
        std::array<PoolIndex, Listed> records{};
        std::size_t size = 0;
    };
    struct Lists {
        List highTrue, highFalse, lowTrue, lowFalse;
    };

    // Two lists of one table merged by their means, as they are walked: each record with
    // the value that its list asks for, and its mean; and the last mean of each list, no
    // more (or less) than any record left off it reads.
    struct Merged {
        struct Entry {
            PoolIndex record = 0;
            bool holds = false;  // the value that the record's list asks for
            float mean = 0.0f;
        };
        std::array<Entry, 2 * Listed> entries{};
        std::size_t size = 0;
        float lastTrue = 0.0f;   // of the list that asks for subjects that hold
        float lastFalse = 0.0f;  // of the other
    };
    struct Walks {
        Merged high, low;
        bool complete = false;  // every record of the table stands on each list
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
    // The extreme that the records of `merged` read where `value(j)` is the value in slot j,
    // the highest for a high and the lowest for a low, into `extreme`, returning true; or,
    // where only a scan can tell, a bound that it does not exceed, returning false. The
    // first record on the walk whose subject has the value that its list asks for reads the
    // extreme of the listed records, and it is the table's unless the other list ends beyond
    // it, since no record left off a list lies beyond the list's end. A high then lies no
    // higher than that end, or than the higher of both ends where no listed record has its
    // value; a low no higher than a mean that a record reads, 2 where none is known.
    template <typename Value>
    static bool walk(const Merged& merged, bool complete, bool highest, const Value& value,
                     float& extreme) {
        const auto beyond = [&](float x, float y) { return highest ? x > y : x < y; };
        for (std::size_t i = 0; i < merged.size; ++i) {
            const Merged::Entry& entry = merged.entries[i];
            if (value(entry.record) == entry.holds) {
                const float otherEnd = entry.holds ? merged.lastFalse : merged.lastTrue;
                const bool settled = complete || !beyond(otherEnd, entry.mean);
                extreme = settled || !highest ? entry.mean : otherEnd;
                return settled;
            }
        }
        const float furthest =
            beyond(merged.lastTrue, merged.lastFalse) ? merged.lastTrue : merged.lastFalse;
        extreme = highest ? furthest : 2.0f;
        return false;
    }

    // The score of table t by its lists into `score`, returning true; or, where only a scan
    // can tell, a bound that the score does not exceed, returning false.
    template <typename Values>
    bool scoreOf(std::size_t t, Values& value, float& score) const {
        const Walks& walks = walks_[t];
        float high = 0.0f;
        float low = 0.0f;
        const bool highSettled = walk(walks.high, walks.complete, true, value, high);
        const bool lowSettled = walk(walks.low, walks.complete, false, value, low);
        score = high + low;
        return highSettled && lowSettled;
    }

    // Two lists of `table` merged, best first, the highest means for the highs: `holding`
    // of meanTrue, which asks for subjects that hold, and `others` of meanFalse.
    static Merged merge(const List& holding, const List& others, const CellTable& table,
                        bool highest);

    const CellTables& tables_;
    Seeds lists_;
    std::array<Walks, CellCount> walks_;
};

}  // namespace ttt
