#include "explain/meaning.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <optional>

#include "game/positions.h"

namespace ttt::explain {

namespace {

// A cell fact as an index: 3 x mark + 0 for "holds" or 1 for "does not", and its cell.
constexpr int FactsPerCell = 2 * MarkCount;
constexpr int Facts = CellCount * FactsPerCell;

CellFact factOf(int fact) {
    const int cell = fact / FactsPerCell;
    const int kind = fact % FactsPerCell;
    return CellFact{.cell = TableCell(cell),
                    .mark = static_cast<Mark>(kind % MarkCount),
                    .holds = kind < MarkCount};
}

// The bits set in a word. The baseline processor has no instruction for it, where a call
// to the library's would cost more than this.
constexpr int bitsIn(std::uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>((word * 0x0101010101010101u) >> 56);
}

PositionSet operator&(const PositionSet& a, const PositionSet& b) {
    PositionSet both{};
    for (std::size_t w = 0; w < FacedWords; ++w) {
        both[w] = a[w] & b[w];
    }
    return both;
}

std::size_t countOf(const PositionSet& set) {
    std::size_t count = 0;
    for (const std::uint64_t word : set) {
        count += static_cast<std::size_t>(bitsIn(word));
    }
    return count;
}

bool isEmpty(const PositionSet& set) {
    return std::all_of(set.begin(), set.end(), [](std::uint64_t word) { return word == 0; });
}

bool has(const PositionSet& set, std::size_t position) {
    return (set[position / 64] >> (position % 64) & 1u) != 0;
}

// What every explanation reads: the faced positions, and where each cell fact holds.
struct Known {
    const std::vector<Board>& positions = positionsLearnerFaces();
    PositionSet all{};
    std::array<PositionSet, Facts> where{};
    // Every set of cells, as a mask of table cells, in the order a reason is sought in:
    // fewer cells first, and among as many, the first in reading order.
    std::vector<std::uint16_t> cellSets;

    Known() {
        assert(positions.size() == FacedPositions);
        for (std::size_t p = 0; p < FacedPositions; ++p) {
            all[p / 64] |= std::uint64_t{1} << (p % 64);
            for (int t = 0; t < CellCount; ++t) {
                const auto mark = markAt(positions[p], TableCell(t));
                for (int m = 0; m < MarkCount; ++m) {
                    const int fact = t * FactsPerCell + (mark == m ? m : MarkCount + m);
                    where[static_cast<std::size_t>(fact)][p / 64] |= std::uint64_t{1} << (p % 64);
                }
            }
        }
        for (std::uint16_t set = 0; set < (1u << CellCount); ++set) {
            cellSets.push_back(set);
        }
        std::stable_sort(cellSets.begin(), cellSets.end(), [](std::uint16_t a, std::uint16_t b) {
            if (std::popcount(a) != std::popcount(b)) {
                return std::popcount(a) < std::popcount(b);
            }
            // Reading order: the set whose first differing cell comes first.
            const std::uint16_t differ = a ^ b;
            const std::uint16_t first = differ & static_cast<std::uint16_t>(-differ);
            return (a & first) != 0;
        });
    }
};

const Known& knownFacts() {
    static const Known facts;
    return facts;
}

// A term: up to three cell facts of different cells, and where it holds.
struct Term {
    std::array<int, 3> facts{};
    int size = 0;
    PositionSet where{};
    long positions = 0;  // where it holds, counted
};

std::vector<CellFact> factsOf(const Term& term) {
    std::vector<CellFact> cells;
    for (int i = 0; i < term.size; ++i) {
        cells.push_back(factOf(term.facts[static_cast<std::size_t>(i)]));
    }
    return cells;
}

// Every term of one, two and three cells, in that order, each with where it holds: found
// once, as they are the same for every subject.
const std::vector<Term>& everyTerm() {
    static const std::vector<Term> terms = [] {
        const Known& known = knownFacts();
        std::vector<Term> found;
        const auto where = [&](int fact) -> const PositionSet& {
            return known.where[static_cast<std::size_t>(fact)];
        };
        for (int a = 0; a < Facts; ++a) {
            found.push_back({.facts = {a, 0, 0}, .size = 1, .where = where(a)});
        }
        for (int a = 0; a < Facts; ++a) {
            for (int b = (a / FactsPerCell + 1) * FactsPerCell; b < Facts; ++b) {
                found.push_back({.facts = {a, b, 0}, .size = 2, .where = where(a) & where(b)});
            }
        }
        for (int a = 0; a < Facts; ++a) {
            for (int b = (a / FactsPerCell + 1) * FactsPerCell; b < Facts; ++b) {
                const PositionSet ab = where(a) & where(b);
                for (int c = (b / FactsPerCell + 1) * FactsPerCell; c < Facts; ++c) {
                    const PositionSet abc = ab & where(c);
                    if (!isEmpty(abc)) {
                        found.push_back({.facts = {a, b, c}, .size = 3, .where = abc});
                    }
                }
            }
        }
        for (Term& term : found) {
            term.positions = static_cast<long>(countOf(term.where));
        }
        return found;
    }();
    return terms;
}

// Whether the two sets meet.
bool meet(const PositionSet& a, const PositionSet& b) {
    for (std::size_t w = 0; w < FacedWords; ++w) {
        if ((a[w] & b[w]) != 0) {
            return true;
        }
    }
    return false;
}

// A formula of terms: which, where it holds, and its facts.
struct Formula {
    std::vector<Term> terms;
    PositionSet where{};
    std::size_t facts() const {
        std::size_t count = 0;
        for (const Term& term : terms) {
            count += static_cast<std::size_t>(term.size);
        }
        return count;
    }
};

// The search for an exact cover of `wanted` by terms that hold nowhere in `unwanted`: of
// the fewest terms, by a search that deepens a term at a time, within a budget of steps.
class ExactCover {
public:
    ExactCover(const PositionSet& wanted, const PositionSet& unwanted) : wanted_(wanted) {
        // The terms that hold on wanted positions only, and of them the prime ones: none of
        // their parts alone does.
        std::array<bool, Facts> single{};
        std::vector<std::array<bool, Facts>> pair(Facts);
        for (const Term& term : everyTerm()) {
            const auto at = [&](int i) {
                return static_cast<std::size_t>(term.facts[static_cast<std::size_t>(i)]);
            };
            // A term with a clean part is clean, and not prime: its sets need no look.
            bool partClean = false;
            if (term.size == 2) {
                partClean = single[at(0)] || single[at(1)];
            } else if (term.size == 3) {
                partClean = pair[at(0)][at(1)] || pair[at(0)][at(2)] || pair[at(1)][at(2)];
            }
            const bool clean = partClean || !meet(term.where, unwanted);
            if (term.size == 1) {
                single[at(0)] = clean;
            } else if (term.size == 2) {
                pair[at(0)][at(1)] = clean;
            }
            if (clean && !partClean && meet(term.where, wanted)) {
                candidates_.push_back(&term);
            }
        }
        // Which candidates cover each wanted position.
        covering_.resize(FacedPositions);
        for (std::size_t c = 0; c < candidates_.size(); ++c) {
            for (std::size_t w = 0; w < FacedWords; ++w) {
                for (std::uint64_t bits = candidates_[c]->where[w] & wanted[w]; bits != 0;
                     bits &= bits - 1) {
                    covering_[64 * w + static_cast<std::size_t>(std::countr_zero(bits))].push_back(
                        c);
                }
            }
        }
    }

    // The terms that hold only where wanted: the pool of the inexact search too.
    const std::vector<const Term*>& candidates() const { return candidates_; }

    std::optional<Formula> fewest(std::size_t mostTerms) {
        for (std::size_t w = 0; w < FacedWords; ++w) {
            for (std::uint64_t bits = wanted_[w]; bits != 0; bits &= bits - 1) {
                if (covering_[64 * w + static_cast<std::size_t>(std::countr_zero(bits))].empty()) {
                    return std::nullopt;  // a position that no term of three cells covers
                }
            }
        }
        for (std::size_t depth = 1; depth <= mostTerms; ++depth) {
            chosen_.clear();
            if (search(wanted_, depth)) {
                Formula formula;
                for (const std::size_t c : chosen_) {
                    formula.terms.push_back(*candidates_[c]);
                }
                formula.where = wanted_;
                return formula;
            }
            if (steps_ > Budget) {
                break;
            }
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t Budget = 20'000;

    bool search(const PositionSet& uncovered, std::size_t depth) {
        if (isEmpty(uncovered)) {
            return true;
        }
        if (depth == 0 || ++steps_ > Budget) {
            return false;
        }
        // The first position left, and the terms that cover it, the widest first.
        std::size_t first = 0;
        while (uncovered[first / 64] == 0) {
            first += 64;
        }
        first += static_cast<std::size_t>(std::countr_zero(uncovered[first / 64]));
        std::vector<std::pair<std::size_t, std::size_t>> covering;  // new positions, term
        std::size_t widest = 0;
        for (const std::size_t c : covering_[first]) {
            const std::size_t gain = countOf(candidates_[c]->where & uncovered);
            covering.emplace_back(gain, c);
            widest = std::max(widest, gain);
        }
        if (widest * depth < countOf(uncovered)) {
            return false;
        }
        std::stable_sort(covering.begin(), covering.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [gain, c] : covering) {
            PositionSet rest = uncovered;
            for (std::size_t w = 0; w < FacedWords; ++w) {
                rest[w] &= ~candidates_[c]->where[w];
            }
            chosen_.push_back(c);
            if (search(rest, depth - 1)) {
                return true;
            }
            chosen_.pop_back();
            if (steps_ > Budget) {
                return false;
            }
        }
        return false;
    }

    PositionSet wanted_;
    std::vector<const Term*> candidates_;
    std::vector<std::vector<std::size_t>> covering_;  // by wanted position
    std::vector<std::size_t> chosen_;
    std::size_t steps_ = 0;
};

// The best formula of at most `mostTerms` terms for `wanted`, term by term: each the term
// that adds the most wanted positions less unwanted ones, while one adds any. The terms are
// those of one and two cells and `more`.
Formula bestShort(const PositionSet& wanted, const PositionSet& unwanted, std::size_t mostTerms,
                  const std::vector<const Term*>& more) {
    // The terms of the most wanted positions less unwanted ones, alone: the others seldom
    // serve a short formula, and a scan of fewer terms is quicker.
    constexpr std::size_t Pool = 512;
    std::vector<std::pair<long, const Term*>> pool;
    for (const Term& term : everyTerm()) {
        if (term.size == 3) {
            break;  // the terms of three cells come last
        }
        const long gain = 2 * static_cast<long>(countOf(term.where & wanted)) - term.positions;
        if (gain > 0) {
            pool.emplace_back(gain, &term);
        }
    }
    // These hold on wanted positions alone.
    for (const Term* term : more) {
        pool.emplace_back(term->positions, term);
    }
    std::stable_sort(pool.begin(), pool.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    pool.resize(std::min(pool.size(), Pool));
    // What a term adds to a formula that holds on `base`: the wanted positions less the
    // unwanted ones among those it newly holds on.
    const auto gainOver = [&](const Term& term, const PositionSet& base) {
        long gain = 0;
        for (std::size_t w = 0; w < FacedWords; ++w) {
            const std::uint64_t added = term.where[w] & ~base[w];
            gain += bitsIn(added & wanted[w]) - bitsIn(added & unwanted[w]);
        }
        return gain;
    };
    const auto bestOver = [&](const PositionSet& base) {
        std::pair<long, const Term*> best{0, nullptr};
        for (const auto& [alone, term] : pool) {
            const long gain = gainOver(*term, base);
            if (gain > best.first) {
                best = {gain, term};
            }
        }
        return best;
    };
    const auto whereOf = [](const std::vector<Term>& terms, std::size_t skipped) {
        PositionSet where{};
        for (std::size_t t = 0; t < terms.size(); ++t) {
            for (std::size_t w = 0; t != skipped && w < FacedWords; ++w) {
                where[w] |= terms[t].where[w];
            }
        }
        return where;
    };
    Formula formula;
    while (formula.terms.size() < mostTerms) {
        const auto [gain, chosen] = bestOver(formula.where);
        if (chosen == nullptr) {
            break;
        }
        formula.terms.push_back(*chosen);
        formula.where = whereOf(formula.terms, mostTerms);
    }
    // Then each term in turn gives way to a better one beside the others, while one does:
    // the greedy choice of the first terms often leaves the later ones little to add.
    for (bool improved = true; improved;) {
        improved = false;
        for (std::size_t t = 0; t < formula.terms.size(); ++t) {
            const PositionSet others = whereOf(formula.terms, t);
            const auto [gain, chosen] = bestOver(others);
            if (chosen != nullptr && gain > gainOver(formula.terms[t], others)) {
                formula.terms[t] = *chosen;
                improved = true;
            }
        }
    }
    formula.where = whereOf(formula.terms, mostTerms);
    return formula;
}

Meaning meaningFrom(const Formula& formula, bool negated, const PositionSet& truth) {
    Meaning meaning{.negated = negated, .terms = {}, .agreeing = 0, .holds = countOf(truth)};
    for (const Term& term : formula.terms) {
        meaning.terms.push_back(factsOf(term));
    }
    std::size_t agreeing = 0;
    for (std::size_t w = 0; w < FacedWords; ++w) {
        const std::uint64_t says = negated ? ~formula.where[w] : formula.where[w];
        agreeing += static_cast<std::size_t>(bitsIn(~(says ^ truth[w]) & knownFacts().all[w]));
    }
    meaning.agreeing = agreeing;
    return meaning;
}

// Whether a is the better formula of two: exact before not, then agreeing on more
// positions, then of fewer terms, then of fewer facts.
bool better(const Meaning& a, std::size_t aFacts, const Meaning& b, std::size_t bFacts) {
    if (a.agreeing != b.agreeing) {
        return a.agreeing > b.agreeing;
    }
    if (a.terms.size() != b.terms.size()) {
        return a.terms.size() < b.terms.size();
    }
    return aFacts < bFacts;
}

}  // namespace

PositionSet truthOn(const EncodedPositions& encoded, std::size_t slot) {
    assert(encoded.positions() == FacedPositions);
    PositionSet truth{};
    for (std::size_t p = 0; p < FacedPositions; ++p) {
        if (encoded.value(slot, p)) {
            truth[p / 64] |= std::uint64_t{1} << (p % 64);
        }
    }
    return truth;
}

Reason reasonOn(const PositionSet& truth, std::size_t position) {
    const Known& known = knownFacts();
    const Board& here = known.positions[position];
    const bool value = has(truth, position);
    // The cells in which each position of the other value differs from this one: a reason
    // must hold at least one of them, each set once.
    std::array<bool, 1u << CellCount> seen{};
    std::vector<std::uint16_t> differ;
    for (std::size_t q = 0; q < FacedPositions; ++q) {
        if (has(truth, q) == value) {
            continue;
        }
        const Board& there = known.positions[q];
        std::uint16_t mask = 0;
        for (int t = 0; t < CellCount; ++t) {
            mask |= static_cast<std::uint16_t>(markAt(here, TableCell(t)) !=
                                               markAt(there, TableCell(t)))
                    << t;
        }
        if (!seen[mask]) {
            seen[mask] = true;
            differ.push_back(mask);
        }
    }
    for (const std::uint16_t cells : known.cellSets) {
        const bool decides = std::all_of(differ.begin(), differ.end(),
                                         [&](std::uint16_t mask) { return (mask & cells) != 0; });
        if (decides) {
            Reason reason{.value = value, .cells = {}};
            for (int t = 0; t < CellCount; ++t) {
                if ((cells >> t & 1u) != 0) {
                    reason.cells.push_back(
                        CellFact{.cell = TableCell(t),
                                 .mark = static_cast<Mark>(markAt(here, TableCell(t))),
                                 .holds = true});
                }
            }
            return reason;
        }
    }
    assert(false && "all nine cells decide, as no two faced positions agree on them");
    return {};
}

Meaning meaningOf(const PositionSet& truth) {
    const PositionSet& all = knownFacts().all;
    PositionSet falseOn{};
    for (std::size_t w = 0; w < FacedWords; ++w) {
        falseOn[w] = ~truth[w] & all[w];
    }
    std::optional<Meaning> best;
    std::size_t bestFacts = 0;
    const auto offer = [&](const Formula& formula, bool negated) {
        Meaning candidate = meaningFrom(formula, negated, truth);
        const std::size_t count = formula.facts();
        if (!best || better(candidate, count, *best, bestFacts)) {
            best = std::move(candidate);
            bestFacts = count;
        }
    };
    // Where it never or always holds, no term is needed.
    offer(Formula{}, false);
    offer(Formula{}, true);
    if (best->exact()) {
        return *best;
    }
    ExactCover holds(truth, falseOn);
    ExactCover fails(falseOn, truth);
    for (const auto& [cover, negated] : {std::pair{&holds, false}, std::pair{&fails, true}}) {
        if (const std::optional<Formula> exact = cover->fewest(Meaning::MostTerms)) {
            offer(*exact, negated);
        }
    }
    if (best->exact()) {
        return *best;
    }
    offer(bestShort(truth, falseOn, Meaning::MostTerms, holds.candidates()), false);
    offer(bestShort(falseOn, truth, Meaning::MostTerms, fails.candidates()), true);
    return *best;
}

bool meaningHolds(const Meaning& meaning, std::size_t position) {
    const Board& board = knownFacts().positions[position];
    bool any = false;
    for (const auto& term : meaning.terms) {
        bool all = true;
        for (const CellFact& fact : term) {
            all = all && (markAt(board, fact.cell) == fact.mark) == fact.holds;
        }
        any = any || all;
    }
    return any != meaning.negated;
}

std::string factWords(const CellFact& fact) {
    const std::string cell = cellName(fact.cell);
    if (fact.mark == MarkEmpty) {
        return cell + (fact.holds ? " is empty" : " is not empty");
    }
    const std::string mark(MarkGlyphs[fact.mark]);
    return cell + (fact.holds ? " holds " : " does not hold ") + mark;
}

std::string factNotation(const CellFact& fact) {
    return cellName(fact.cell) + (fact.holds ? "=" : "!=") + std::string(MarkGlyphs[fact.mark]);
}

namespace {

// Facts in words, the cells grouped by what they say, the marks first: "b2 and c3 hold C,
// a2 does not hold A and a1 is empty".
std::string groupedFacts(const std::vector<CellFact>& facts) {
    std::vector<std::string> groups;
    bool listed = false;
    for (const Mark mark : {MarkTeacher, MarkLearner, MarkEmpty}) {
        for (const bool holds : {true, false}) {
            std::vector<std::string> cells;
            for (const CellFact& fact : facts) {
                if (fact.mark == mark && fact.holds == holds) {
                    cells.push_back(cellName(fact.cell));
                }
            }
            if (cells.empty()) {
                continue;
            }
            std::string group;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                group += (i == 0 ? "" : i + 1 == cells.size() ? " and " : ", ") + cells[i];
            }
            const bool one = cells.size() == 1;
            if (mark == MarkEmpty) {
                group += std::string(one ? " is" : " are") + (holds ? " empty" : " not empty");
            } else {
                group += std::string(holds ? (one ? " holds " : " hold ")
                                           : (one ? " does not hold " : " do not hold ")) +
                         std::string(MarkGlyphs[mark]);
            }
            groups.push_back(group);
            listed = listed || !one;
        }
    }
    std::string text;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        text += (g == 0                  ? ""
                 : g + 1 < groups.size() ? ", "
                 : listed                ? ", and "
                                         : " and ") +
                groups[g];
    }
    return text;
}

}  // namespace

std::string reasonWords(const Reason& reason) {
    return reason.cells.empty() ? "any position" : groupedFacts(reason.cells);
}

namespace {

// A term's facts in notation, joined by "and".
std::string joinedFacts(const std::vector<CellFact>& term) {
    std::string text;
    for (std::size_t f = 0; f < term.size(); ++f) {
        text += (f == 0 ? "" : " and ") + factNotation(term[f]);
    }
    return text;
}

}  // namespace

std::string termWords(const std::vector<CellFact>& term) {
    return groupedFacts(term);
}

std::string meaningNotation(const Meaning& meaning) {
    if (meaning.terms.empty()) {
        return meaning.negated ? "true" : "false";
    }
    std::string terms;
    for (std::size_t t = 0; t < meaning.terms.size(); ++t) {
        const bool grouped = meaning.terms.size() > 1 && meaning.terms[t].size() > 1;
        const std::string term = joinedFacts(meaning.terms[t]);
        terms += (t == 0 ? "" : " or ") + (grouped ? "(" + term + ")" : term);
    }
    return meaning.negated ? "not (" + terms + ")" : terms;
}

}  // namespace ttt::explain
