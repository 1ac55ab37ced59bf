#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"
#include "subjects/encoded_positions.h"

namespace ttt::explain {

// What a subject says on the board, in the board's own terms: the cells that decide its
// value on one position, and a formula over the cells that says where it holds. Both are
// found over the positions that the learner can face (positionsLearnerFaces()), on which
// the subject is read: what it says elsewhere does not count.

// The positions that the learner can face, as a set: bit p for the p-th of them.
inline constexpr std::size_t FacedPositions = 4520;
inline constexpr std::size_t FacedWords = (FacedPositions + 63) / 64;
using PositionSet = std::array<std::uint64_t, FacedWords>;

// Where the subject of `slot` holds among the faced positions, as `encoded` holds them.
PositionSet truthOn(const EncodedPositions& encoded, std::size_t slot);

// A fact of one cell: it holds `mark`, or with `holds` false it does not.
struct CellFact {
    TableCell cell{0};
    Mark mark = MarkEmpty;
    bool holds = true;
    bool operator==(const CellFact&) const = default;
};

// Why a subject has its value on one position: the fewest of the position's cells (facts
// that hold there) such that on every faced position that agrees with it on them, the
// subject has that value. Among as few, the first in reading order. No cells at all when
// the subject has that value on every faced position.
struct Reason {
    bool value = false;
    std::vector<CellFact> cells;
};
Reason reasonOn(const PositionSet& truth, std::size_t position);

// Where a subject holds, as a formula over the cells: a disjunction of terms, each a
// conjunction of cell facts of up to three cells, or with `negated` the same of where it
// does not hold. It is exact when it agrees with the subject on every faced position, and
// then is a shortest such formula found, in terms and then in facts, among those of at most
// MostTerms terms; where no such formula is found, it is the best of at most MostTerms terms
// found, and `agreeing` says on how many positions it agrees. `holds` counts the positions
// where the subject holds.
struct Meaning {
    static constexpr std::size_t MostTerms = 6;
    bool negated = false;
    std::vector<std::vector<CellFact>> terms;
    std::size_t agreeing = 0;
    std::size_t holds = 0;
    bool exact() const { return agreeing == FacedPositions; }
};
Meaning meaningOf(const PositionSet& truth);

// Whether the formula of `meaning` holds on the faced position `position`.
bool meaningHolds(const Meaning& meaning, std::size_t position);

// A fact in words, "b2 holds C", "a1 is empty", "c3 is not empty", "a2 does not hold A", and
// in the compact notation, "b2=C", "a1=.", "c3!=.".
std::string factWords(const CellFact& fact);
std::string factNotation(const CellFact& fact);

// The reason in words, its cells by what they hold: "b2 holds C and a1 is empty", "b2 and
// c3 hold C, and a1, b1 and c1 are empty"; "any position" for none.
std::string reasonWords(const Reason& reason);

// A term in words, its cells grouped as a reason's, "b2 holds C and a1 is empty", "a1 and b3
// do not hold A"; and the formula in the compact notation,
// "(b2=C and a1=.) or c3=A", a negated one as "not (...)", "false" and "true" for formulas of
// no term.
std::string termWords(const std::vector<CellFact>& term);
std::string meaningNotation(const Meaning& meaning);

}  // namespace ttt::explain
