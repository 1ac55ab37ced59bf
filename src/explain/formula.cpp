#include "explain/formula.h"

#include <array>
#include <string_view>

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

}  // namespace ttt::explain
