/*
 * Checks the words, the truth and the brevity of the meanings and reasons drawn from where a
 * subject holds. Truth is passed as a set with one bit for each faced position, and the same index
 * p names a position in the list, the set, the encoding and the meaning. Sets come either from a
 * predicate written here, whose shortest form is known, or from the subjects of generated pools.
 * The pool checks then go over the positions by brute force, with a plain search deciding whether
 * a reason's cells really settle the value.
 */
#include "explain/meaning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "explain/notation.h"
#include "game/positions.h"
#include "subjects/encoded_positions.h"
#include "subjects/generation.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

const std::vector<Board>& faced() {
    return positionsLearnerFaces();
}

// The set of faced positions on which `holds` does.
PositionSet truthWhere(const std::function<bool(const Board&)>& holds) {
    // The braces clear every word, which matters because the loop only ever sets bits.
    PositionSet truth{};
    for (std::size_t p = 0; p < FacedPositions; ++p) {
        if (holds(faced()[p])) {
            // Position 130 is bit 2 of word 2. The one is 64 bits wide because the shift goes up
            // to 63.
            truth[p / 64] |= std::uint64_t{1} << (p % 64);
        }
    }
    return truth;
}

// Reads the layout that truthWhere writes. The shift binds tighter than the mask, so the bit is
// moved down before it is picked out.
bool has(const PositionSet& set, std::size_t p) {
    return (set[p / 64] >> (p % 64) & 1u) != 0;
}

// The parsed cell is dereferenced without a test, so the name must be a valid one such as "b2".
Mark at(const Board& board, const char* cell) {
    return static_cast<Mark>(markAt(board, *parseCell(cell)));
}

TEST(Meaning, FactsReasonsAndFormulasReadInWordsAndInNotation) {
    const CellFact b2C{.cell = *parseCell("b2"), .mark = MarkTeacher, .holds = true};
    const CellFact a1Empty{.cell = *parseCell("a1"), .mark = MarkEmpty, .holds = true};
    const CellFact c3Taken{.cell = *parseCell("c3"), .mark = MarkEmpty, .holds = false};
    const CellFact a2NotA{.cell = *parseCell("a2"), .mark = MarkLearner, .holds = false};
    const struct {
        CellFact fact;
        const char* words;
        const char* notation;
    } facts[] = {{b2C, "b2 holds C", "b2=C"},
                 {a1Empty, "a1 is empty", "a1=."},
                 {c3Taken, "c3 is not empty", "c3!=."},
                 {a2NotA, "a2 does not hold A", "a2!=A"}};
    for (const auto& [fact, words, notation] : facts) {
        EXPECT_EQ(factWords(fact), words);
        EXPECT_EQ(factNotation(fact), notation);
    }
    const CellFact c3A{.cell = *parseCell("c3"), .mark = MarkLearner, .holds = true};
    const CellFact a3C{.cell = *parseCell("a3"), .mark = MarkTeacher, .holds = true};
    const CellFact b1Empty{.cell = *parseCell("b1"), .mark = MarkEmpty, .holds = true};
    const CellFact c1Empty{.cell = *parseCell("c1"), .mark = MarkEmpty, .holds = true};
    // The cells are given in one order and read in another: the teacher's marks come first, then
    // the learner's, then the empty cells. Cells with the same mark share a verb, and a comma goes
    // before the "and" that joins groups once a group has an "and" of its own. No cells at all
    // reads as any position, since nothing has to be looked at.
    const struct {
        std::vector<CellFact> cells;
        const char* words;
    } reasons[] = {
        {{b2C}, "b2 holds C"},
        {{a1Empty, b2C}, "b2 holds C and a1 is empty"},
        {{a1Empty, b2C, c3A}, "b2 holds C, c3 holds A and a1 is empty"},
        {{a1Empty, b1Empty, c1Empty, b2C, a3C}, "b2 and a3 hold C, and a1, b1 and c1 are empty"},
        {{a1Empty, b1Empty}, "a1 and b1 are empty"},
        {{}, "any position"},
    };
    for (const auto& [cells, words] : reasons) {
        EXPECT_EQ(reasonWords({.value = true, .cells = cells}), words);
    }

    const CellFact b3NotA{.cell = *parseCell("b3"), .mark = MarkLearner, .holds = false};
    // Facts that do not hold come after those that do, but before the empty cells.
    EXPECT_EQ(termWords({b2C, a1Empty, a2NotA}), "b2 holds C, a2 does not hold A and a1 is empty");
    EXPECT_EQ(termWords({a2NotA, b3NotA}), "a2 and b3 do not hold A");
    EXPECT_EQ(termWords({c3Taken}), "c3 is not empty");
    // A meaning is a disjunction of terms, each a conjunction of facts. A term of one fact goes
    // without brackets, while a negation brackets whatever it covers, even a single fact.
    Meaning meaning{.negated = false, .terms = {{b2C, a1Empty}, {c3Taken}}};
    EXPECT_EQ(meaningNotation(meaning), "(b2=C and a1=.) or c3!=.");
    meaning.negated = true;
    EXPECT_EQ(meaningNotation(meaning), "not ((b2=C and a1=.) or c3!=.)");
    meaning.terms = {{a2NotA}};
    EXPECT_EQ(meaningNotation(meaning), "not (a2!=A)");
    // A disjunction of no terms is false, so negating it gives true. Those are the two constants.
    meaning.terms.clear();
    EXPECT_EQ(meaningNotation(meaning), "true");
    meaning.negated = false;
    EXPECT_EQ(meaningNotation(meaning), "false");
}

// Functions of the board whose shortest form is known: each meaning is exact and no longer.
TEST(Meaning, AFunctionOfAFewCellsIsFoundInItsShortestForm) {
    // The number of terms must match exactly, while the number of facts is an upper bound. Both
    // constants expect no terms: the one that holds everywhere is the empty disjunction negated.
    const struct {
        const char* name;
        std::function<bool(const Board&)> holds;
        std::size_t terms;
        std::size_t facts;
    } cases[] = {
        {"nowhere", [](const Board&) { return false; }, 0, 0},
        {"everywhere", [](const Board&) { return true; }, 0, 0},
        {"one fact", [](const Board& b) { return at(b, "b2") == MarkTeacher; }, 1, 1},
        {"a fact that does not hold", [](const Board& b) { return at(b, "a1") != MarkEmpty; }, 1,
         1},
        {"two facts",
         [](const Board& b) { return at(b, "b2") == MarkTeacher && at(b, "a1") == MarkEmpty; }, 1,
         2},
        {"two terms",
         [](const Board& b) {
             // One term of two facts and one of a single fact: 2 terms, 3 facts.
             return (at(b, "b2") == MarkTeacher && at(b, "a1") == MarkEmpty) ||
                    at(b, "c3") == MarkLearner;
         },
         2, 3},
        {"a line of the teacher's two",
         [](const Board& b) {
             return at(b, "a1") == MarkTeacher && at(b, "b1") == MarkTeacher &&
                    at(b, "c1") == MarkEmpty;
         },
         1, 3},
    };
    for (const auto& [name, holds, terms, facts] : cases) {
        const PositionSet truth = truthWhere(holds);
        const Meaning meaning = meaningOf(truth);
        EXPECT_TRUE(meaning.exact()) << name << ": " << meaningNotation(meaning);
        EXPECT_EQ(meaning.terms.size(), terms) << name << ": " << meaningNotation(meaning);
        std::size_t count = 0;
        for (const auto& term : meaning.terms) {
            count += term.size();
        }
        EXPECT_LE(count, facts) << name << ": " << meaningNotation(meaning);
        for (std::size_t p = 0; p < FacedPositions; ++p) {
            // Compares every position, so that the claim to be exact is tested and not taken from
            // the meaning itself.
            ASSERT_EQ(meaningHolds(meaning, p), has(truth, p)) << name << " on " << p;
        }
    }
}

// Whether the positions that agree with faced position `p` on `cells` all have p's value.
bool decides(const PositionSet& truth, std::size_t p, std::uint16_t cells) {
    const Board& here = faced()[p];
    for (std::size_t q = 0; q < FacedPositions; ++q) {
        // Only a position with the other value can show that the cells do not settle it, so the
        // rest are passed over.
        if (has(truth, q) == has(truth, p)) {
            continue;
        }
        bool agrees = true;
        for (int t = 0; t < CellCount && agrees; ++t) {
            // Bit t of the mask stands for cell t, and a cell outside the mask counts as agreeing.
            // With an empty mask every position agrees, so the answer is true only when the truth
            // is the same everywhere.
            agrees = (cells >> t & 1u) == 0 ||
                     markAt(here, TableCell(t)) == markAt(faced()[q], TableCell(t));
        }
        if (agrees) {
            return false;
        }
    }
    return true;
}

// Every subject of a pool, against itself on every position it can face: its meaning agrees
// where it says, everywhere when exact and never worse than always or never; and a reason on
// every 151st position holds there, settles the subject's value on every position that agrees
// with it, and no fewer cells do.
void checkEverySubject(const SubjectPool& pool, std::size_t first, std::size_t step) {
    const EncodedPositions encoded(pool, faced(), EncodedPositions::Layout::BySlot);
    std::size_t exact = 0;
    for (std::size_t j = first; j < pool.size(); j += step) {
        // The encoding is laid out by slot, so the pool index has to be turned into a slot before
        // the lookup.
        const PositionSet truth = truthOn(encoded, pool.slotOf(j));
        const Meaning meaning = meaningOf(truth);
        const std::string shown = "subject " + std::to_string(j) + ": " + meaningNotation(meaning);
        std::size_t agreeing = 0;
        std::size_t holds = 0;
        for (std::size_t p = 0; p < FacedPositions; ++p) {
            agreeing += meaningHolds(meaning, p) == has(truth, p) ? 1 : 0;
            holds += has(truth, p) ? 1 : 0;
        }
        ASSERT_EQ(agreeing, meaning.agreeing) << shown;
        EXPECT_EQ(holds, meaning.holds) << shown;
        // The better of the two constant answers is the floor. A subject that holds on 100
        // positions is matched by "never" on all the others, so its meaning must agree on at least
        // that many.
        EXPECT_GE(agreeing, std::max(holds, FacedPositions - holds)) << shown;
        EXPECT_LE(meaning.terms.size(), Meaning::MostTerms) << shown;
        for (const auto& term : meaning.terms) {
            EXPECT_TRUE(!term.empty() && term.size() <= 3) << shown;
        }
        exact += meaning.exact() ? 1 : 0;

        // The start shifts with the subject, so different subjects sample different positions:
        // subject 0 takes 0, 151, 302 and subject 1 takes 1, 152, 303. Sampling keeps the cost
        // down, as each check of a reason scans all the positions.
        for (std::size_t p = j % 151; p < FacedPositions; p += 151) {
            const Reason reason = reasonOn(truth, p);
            ASSERT_EQ(reason.value, has(truth, p)) << "subject " << j << " on " << p;
            std::uint16_t cells = 0;
            for (const CellFact& fact : reason.cells) {
                EXPECT_TRUE(fact.holds);
                EXPECT_EQ(markAt(faced()[p], fact.cell), fact.mark) << "it holds there";
                // Gathers the reason's cells into the mask that decides takes: cells 0 and 4 give
                // 1 + 16 = 17.
                cells |= static_cast<std::uint16_t>(1u << fact.cell.index);
            }
            ASSERT_TRUE(decides(truth, p, cells))
                << "subject " << j << " on " << p << ": " << reasonWords(reason);
            // Deciding sets grow upwards: when no set of one cell fewer decides, none smaller does.
            for (std::uint16_t fewer = cells;; fewer = (fewer - 1) & cells) {
                // The loop steps down through every subset of the reason's cells: for binary 101
                // they are 101, 100, 001 and 000. Only those with one cell fewer are tried, here
                // 100 and 001. An empty reason has none to try.
                if (std::popcount(fewer) + 1 == std::popcount(cells)) {
                    ASSERT_FALSE(decides(truth, p, fewer))
                        << "subject " << j << " on " << p << ": fewer than " << reasonWords(reason);
                }
                // The empty set must end the loop here: subtracting 1 from 0 and masking gives the
                // full set again, and the walk would never stop.
                if (fewer == 0) {
                    break;
                }
            }
        }
    }
    // At least one subject must have an exact meaning, or the checks would pass with
    // approximations alone.
    EXPECT_GT(exact, 0u);
}

// The base subjects go in first, so they take the lowest indices and the composites follow from
// BaseSubjectCount on. The pool is arranged once everything is in it, before any caller asks for
// slots. Capacity and generation take the same number of attempts.
SubjectPool poolOf(std::uint32_t seed, int attempts) {
    SubjectPool pool(poolCapacity(attempts));
    appendBaseSubjects(pool);
    support::CountingDraws draws(seed);
    appendRandomComposites(
        pool, draws, [] {}, attempts);
    pool.arrange();
    return pool;
}

// Starts at 0 with a step of 1, so the base subjects are checked along with the composites.
TEST(Meaning, EveryMeaningAndReasonHoldsOnASmallPool) {
    checkEverySubject(poolOf(44, 300), 0, 1);
}

TEST(Meaning, EveryMeaningAndReasonHoldsOnAnotherSmallPool) {
    checkEverySubject(poolOf(1767225600, 500), 0, 1);
}

// The deep subjects of a pool of the program's size, one in 60 of them.
TEST(Meaning, EveryMeaningAndReasonHoldsOnAPoolOfTheProgramsSize) {
    // Starts past the base subjects. As 60 and 151 share no factor, the sampled positions still
    // vary from subject to subject: subjects 27, 87, 147 and 207 start at positions 27, 87, 147
    // and 56.
    checkEverySubject(poolOf(1767225702, GenerationAttempts), BaseSubjectCount, 60);
}

}  // namespace
}  // namespace ttt::explain
