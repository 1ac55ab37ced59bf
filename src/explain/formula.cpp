#include "explain/formula.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "game/board.h"

namespace ttt::explain {

namespace {

constexpr std::array<std::string_view, SubjectOpCount> OperatorWords = {"not", "and", "or",
                                                                        "xor", "->",  "<->"};

void append(std::string& text, const SubjectPool& pool, PoolIndex index, int level, int depth) {
    const Subject& subject = pool[index];
    if (subject.isBase()) {
        // Base subject j tests whether table cell j % 9 holds mark j / 9.
        text += cellName(TableCell(index % CellCount));
        text += '=';
        text += MarkGlyphs[index / CellCount];
        return;
    }
    if (level > depth) {
        text += '#';
        text += std::to_string(index);
        return;
    }
    const std::string_view word = OperatorWords[static_cast<std::size_t>(subject.code)];
    if (subject.code == OpNot) {
        text += word;
        text += ' ';
        append(text, pool, subject.left, level + 1, depth);
        return;
    }
    text += '(';
    append(text, pool, subject.left, level + 1, depth);
    text += ' ';
    text += word;
    text += ' ';
    append(text, pool, subject.right, level + 1, depth);
    text += ')';
}

}  // namespace

std::string formulaText(const SubjectPool& pool, PoolIndex index, int depth) {
    std::string text;
    append(text, pool, index, 1, depth);
    return text;
}

namespace {

Formula constant(bool value) {
    return Formula{.kind = value ? Formula::Kind::True : Formula::Kind::False,
                   .subject = 0,
                   .op = OpNot,
                   .operands = {}};
}

bool isConstant(const Formula& f, bool value) {
    return f.kind == (value ? Formula::Kind::True : Formula::Kind::False);
}

Formula negation(Formula f) {
    if (f.kind == Formula::Kind::Not) {
        return std::move(f.operands[0]);
    }
    if (f.kind == Formula::Kind::True || f.kind == Formula::Kind::False) {
        return constant(f.kind == Formula::Kind::False);
    }
    return Formula{
        .kind = Formula::Kind::Not, .subject = 0, .op = OpNot, .operands = {std::move(f)}};
}

// Whether one is the other's negation.
bool opposite(const Formula& a, const Formula& b) {
    return (a.kind == Formula::Kind::Not && a.operands[0] == b) ||
           (b.kind == Formula::Kind::Not && b.operands[0] == a);
}

// Whether both say that one cell holds two different marks, which no board has.
bool twoMarksInOneCell(const Formula& a, const Formula& b) {
    return a.kind == Formula::Kind::Cell && b.kind == Formula::Kind::Cell &&
           a.subject % CellCount == b.subject % CellCount && a.subject != b.subject;
}

// Whether `f` is `op` with `part` as one of its operands.
bool hasOperand(const Formula& f, SubjectOp op, const Formula& part) {
    return f.kind == Formula::Kind::Binary && f.op == op &&
           (f.operands[0] == part || f.operands[1] == part);
}

Formula binary(SubjectOp op, Formula a, Formula b) {
    switch (op) {
        case OpAnd:
        case OpOr: {
            // The constant that decides either alone (false for and, true for or), and the
            // operator whose operands it absorbs: x and (x or y) is x, x or (x and y) is x.
            const bool deciding = op == OpOr;
            const SubjectOp absorbed = op == OpAnd ? OpOr : OpAnd;
            if (isConstant(a, deciding) || isConstant(b, deciding) || opposite(a, b) ||
                (op == OpAnd && twoMarksInOneCell(a, b))) {
                return constant(deciding);
            }
            if (isConstant(a, !deciding)) {
                return b;
            }
            if (isConstant(b, !deciding) || a == b || hasOperand(b, absorbed, a)) {
                return a;
            }
            if (hasOperand(a, absorbed, b)) {
                return b;
            }
            break;
        }
        case OpXor:
        case OpEquiv: {
            // x <-> y is not (x xor y): equal operands make equiv true and xor false, and
            // the constant that leaves the other operand as it is, true for equiv.
            const bool same = op == OpEquiv;
            if (a == b || opposite(a, b)) {
                return constant(a == b ? same : !same);
            }
            if (isConstant(a, same) || isConstant(b, same)) {
                return isConstant(a, same) ? b : a;
            }
            if (isConstant(a, !same) || isConstant(b, !same)) {
                return negation(isConstant(a, !same) ? b : a);
            }
            break;
        }
        case OpImplies:
            if (a == b || isConstant(a, false) || isConstant(b, true)) {
                return constant(true);
            }
            if (isConstant(a, true)) {
                return b;
            }
            if (isConstant(b, false)) {
                return negation(a);
            }
            break;
        case OpNot:
            break;
    }
    return Formula{.kind = Formula::Kind::Binary,
                   .subject = 0,
                   .op = op,
                   .operands = {std::move(a), std::move(b)}};
}

Formula build(const SubjectPool& pool, PoolIndex index, int level, int depth) {
    const Subject& subject = pool[index];
    if (subject.isBase()) {
        return Formula{.kind = Formula::Kind::Cell, .subject = index, .op = OpNot, .operands = {}};
    }
    if (level > depth) {
        return Formula{.kind = Formula::Kind::Cut, .subject = index, .op = OpNot, .operands = {}};
    }
    const auto op = static_cast<SubjectOp>(subject.code);
    if (op == OpNot) {
        return Formula{.kind = Formula::Kind::Not,
                       .subject = 0,
                       .op = OpNot,
                       .operands = {build(pool, subject.left, level + 1, depth)}};
    }
    return Formula{.kind = Formula::Kind::Binary,
                   .subject = 0,
                   .op = op,
                   .operands = {build(pool, subject.left, level + 1, depth),
                                build(pool, subject.right, level + 1, depth)}};
}

void write(std::string& text, const Formula& f) {
    switch (f.kind) {
        case Formula::Kind::False:
            text += "false";
            return;
        case Formula::Kind::True:
            text += "true";
            return;
        case Formula::Kind::Cell:
            text += cellName(TableCell(f.subject % CellCount));
            text += '=';
            text += MarkGlyphs[f.subject / CellCount];
            return;
        case Formula::Kind::Cut:
            text += '#';
            text += std::to_string(f.subject);
            return;
        case Formula::Kind::Not:
            text += "not ";
            write(text, f.operands[0]);
            return;
        case Formula::Kind::Binary:
            text += '(';
            write(text, f.operands[0]);
            text += ' ';
            text += OperatorWords[static_cast<std::size_t>(f.op)];
            text += ' ';
            write(text, f.operands[1]);
            text += ')';
            return;
    }
}

}  // namespace

Formula formulaOf(const SubjectPool& pool, PoolIndex index, int depth) {
    return build(pool, index, 1, depth);
}

namespace {

// What is known of each cell where a part of a formula is read: a bit for each mark that
// the cell may still hold.
using Possible = std::array<std::uint8_t, CellCount>;
constexpr std::uint8_t AnyMark = (1u << MarkCount) - 1;
constexpr Possible Unknown = {AnyMark, AnyMark, AnyMark, AnyMark, AnyMark,
                              AnyMark, AnyMark, AnyMark, AnyMark};

// What `f` being true (or false, with `holds` false) says of the cells: a cell predicate
// and its negation, and the conjuncts of a true conjunction or the disjuncts of a false
// disjunction. False when that cannot be: a cell left with no mark.
bool narrow(const Formula& f, bool holds, Possible& possible) {
    switch (f.kind) {
        case Formula::Kind::Cell: {
            std::uint8_t& cell = possible[f.subject % CellCount];
            const auto mark = static_cast<std::uint8_t>(1u << (f.subject / CellCount));
            cell = holds ? cell & mark : cell & ~mark;
            return cell != 0;
        }
        case Formula::Kind::Not:
            return narrow(f.operands[0], !holds, possible);
        case Formula::Kind::Binary:
            if ((f.op == OpAnd && holds) || (f.op == OpOr && !holds)) {
                return narrow(f.operands[0], holds, possible) &&
                       narrow(f.operands[1], holds, possible);
            }
            return true;
        default:
            return true;
    }
}

// `f` with each cell predicate that `possible` decides replaced by its value, and the
// rules applied again on the way up.
Formula substituted(const Formula& f, const Possible& possible) {
    switch (f.kind) {
        case Formula::Kind::Cell: {
            const std::uint8_t cell = possible[f.subject % CellCount];
            const auto mark = static_cast<std::uint8_t>(1u << (f.subject / CellCount));
            return (cell & mark) == 0 ? constant(false) : cell == mark ? constant(true) : f;
        }
        case Formula::Kind::Not:
            return negation(substituted(f.operands[0], possible));
        case Formula::Kind::Binary:
            return binary(f.op, substituted(f.operands[0], possible),
                          substituted(f.operands[1], possible));
        default:
            return f;
    }
}

// The parts of a formula, up to `most`: more stops the count.
std::size_t partsOf(const Formula& f, std::size_t most) {
    std::size_t parts = 1;
    for (const Formula& operand : f.operands) {
        if (parts >= most) {
            break;
        }
        parts += partsOf(operand, most - parts);
    }
    return parts;
}

Formula simplifiedWhere(const Formula& f, const Possible& possible);

// A formula read again where `possible` holds: whole for a small one, which a person reads
// anyway, and by its cell predicates alone for a large one, so that the time stays near
// the formula's size.
Formula readAgain(const Formula& f, const Possible& possible) {
    constexpr std::size_t Small = 512;
    return partsOf(f, Small + 1) <= Small ? simplifiedWhere(f, possible) : substituted(f, possible);
}

// The formula simplified where what `possible` says of the cells holds. An operand of a
// conjunction is read where the other holds, an operand of a disjunction where the other
// does not, and the consequent of an implication where its antecedent holds: there what
// the other says of the cells holds too, so that no part is left that names a mark its
// cell cannot hold there.
Formula simplifiedWhere(const Formula& f, const Possible& possible) {
    switch (f.kind) {
        case Formula::Kind::Cell:
            return substituted(f, possible);
        case Formula::Kind::Not:
            return negation(simplifiedWhere(f.operands[0], possible));
        case Formula::Kind::Binary: {
            if (f.op != OpAnd && f.op != OpOr && f.op != OpImplies) {
                return binary(f.op, simplifiedWhere(f.operands[0], possible),
                              simplifiedWhere(f.operands[1], possible));
            }
            // Where the first operand decides nothing, the second is read: as it holds for
            // a conjunction and an implication, as it does not for a disjunction.
            const bool firstHolds = f.op != OpOr;
            const bool secondHolds = f.op == OpOr ? false : f.op == OpAnd;
            Formula first = simplifiedWhere(f.operands[0], possible);
            Possible afterFirst = possible;
            if (!narrow(first, firstHolds, afterFirst)) {
                // The first operand cannot be so, and is the other way: false for a
                // conjunction, true for a disjunction, false for an antecedent.
                return constant(f.op != OpAnd);
            }
            Formula second = simplifiedWhere(f.operands[1], afterFirst);
            // What each now says may settle more of the other: each is read again where the
            // other says what it says, until neither changes (a few times at most).
            for (int pass = 0; pass < 8; ++pass) {
                Possible afterSecond = possible;
                if (!narrow(second, secondHolds, afterSecond)) {
                    second = constant(!secondHolds);
                    break;
                }
                Formula settled = readAgain(first, afterSecond);
                if (settled == first) {
                    break;
                }
                first = std::move(settled);
                afterFirst = possible;
                if (!narrow(first, firstHolds, afterFirst)) {
                    return constant(f.op != OpAnd);
                }
                second = readAgain(second, afterFirst);
            }
            return binary(f.op, std::move(first), std::move(second));
        }
        default:
            return f;
    }
}

}  // namespace

Formula simplified(const Formula& formula) {
    return simplifiedWhere(formula, Unknown);
}

std::string formulaText(const Formula& formula) {
    std::string text;
    write(text, formula);
    return text;
}

std::string readableFormula(const SubjectPool& pool, PoolIndex index, int depth) {
    return formulaText(simplified(formulaOf(pool, index, depth)));
}

}  // namespace ttt::explain
