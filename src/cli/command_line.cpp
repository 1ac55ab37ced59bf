/*
 * Turns a command's arguments into checked values by a table of its options and operands, and
 * writes the help from the same table. readArguments walks the arguments once, finds the table
 * entry of each and has valueFor convert the text by what the entry takes. Problems go through
 * fail, which throws UsageError with the command's name, so the first one found ends the reading.
 * The wording of messages, including the nearest known name for a mistyped option, is made by the
 * small functions around it.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>

#include "cli/format.h"

namespace ttt::cli {

namespace {

[[noreturn]] void fail(std::string_view command, const std::string& problem) {
    throw UsageError(command, problem);
}

// An argument that begins with a dash names an option, except "-" alone (standard input or
// output) and a negative number, which is a value out of range rather than an option.
bool namesOption(std::string_view arg) {
    // The size is tested first, so arg[1] exists when it is read. "-x" names an option, while "-"
    // and "-5" do not.
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

bool allDigits(std::string_view text) {
    // Empty text is refused here, since all_of alone would accept it; that is also what turns down
    // "/4" and "3/" as shards.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `text` as a whole number within `range`; `name` is what the user gave it as.
std::uint64_t wholeNumber(std::string_view command, std::string_view name, std::string_view text,
                          Range range) {
    // The sign is set aside so that "-5" is told the range rather than that it is no whole number.
    // "-0" counts as 0 and passes if the range starts there.
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (!allDigits(digits)) {
        fail(command, quoted(name) + " must be a whole number, not " + quoted(text));
    }
    const std::optional<std::uint64_t> number = readWholeNumber(digits);
    // The text is known to be all digits here, so a number that could not be read is reported as
    // out of range too.
    if (!number || (negative && *number != 0) || *number < range.min || *number > range.max) {
        fail(command, quoted(name) + " must be from " + std::to_string(range.min) + " to " +
                          std::to_string(range.max) + ", not " + quoted(text));
    }
    return *number;
}

// `text` as K/N, with N within `range` and K below N.
Shard shardOf(std::string_view command, std::string_view name, std::string_view text, Range range) {
    const std::size_t slash = text.find('/');
    // The split is at the first slash, so "1/2/3" fails because "2/3" is not all digits.
    if (slash == std::string_view::npos || !allDigits(text.substr(0, slash)) ||
        !allDigits(text.substr(slash + 1))) {
        fail(command, quoted(name) + " must be K/N, two whole numbers, not " + quoted(text));
    }
    const std::string shownRange = std::to_string(range.min) + " to " + std::to_string(range.max);
    const std::optional<std::uint64_t> index = readWholeNumber(text.substr(0, slash));
    const std::optional<std::uint64_t> count = readWholeNumber(text.substr(slash + 1));
    // N is checked before K, because K's limit depends on it: with N 4, "3/4" passes and "4/4" is
    // refused. The casts below need a range.max that fits in 32 bits.
    if (!count || *count < range.min || *count > range.max) {
        fail(command, quoted(name) + " must have N from " + shownRange + ", not " + quoted(text));
    }
    if (!index || *index >= *count) {
        fail(command, quoted(name) + " must have K from 0 to N-1, not " + quoted(text));
    }
    return Shard{.index = static_cast<std::uint32_t>(*index),
                 .count = static_cast<std::uint32_t>(*count)};
}

// "auto, always or never".
std::string alternatives(std::span<const std::string> words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The first word is tested for first, so a single word stands alone; two words give "a or
        // b", with no comma.
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    }
    return text;
}

GivenValue valueFor(std::string_view command, std::size_t entry, const OptionEntry& option,
                    std::string_view text) {
    const std::string_view name = option.name;
    // Only the field that matches what the option takes is filled in; the others stay zero or
    // empty. The entry is the option's index in the table, which tells the caller whose value this
    // is.
    GivenValue value{.entry = entry, .number = 0, .text = {}, .shard = {}};
    switch (option.takes) {
        case OptionEntry::Takes::Number:
            value.number = wholeNumber(command, name, text, option.range);
            break;
        case OptionEntry::Takes::Shard:
            value.shard = shardOf(command, name, text, option.range);
            break;
        case OptionEntry::Takes::Text:
        case OptionEntry::Takes::Texts:
            // An empty list of words means that any text will do.
            if (!option.words.empty() &&
                std::find(option.words.begin(), option.words.end(), text) == option.words.end()) {
                fail(command, quoted(name) + " must be " + alternatives(option.words) + ", not " +
                                  quoted(text));
            }
            value.text = std::string(text);
            break;
        case OptionEntry::Takes::Nothing:
            break;
    }
    return value;
}

std::string label(const OptionEntry& option) {
    return option.isOperand() || option.valueName.empty() ? option.name
                                                          : option.name + " " + option.valueName;
}

// "Usage: tictactoe-lab study [--runs N] ...", broken between its items.
std::string usageLine(std::string_view command, std::span<const OptionEntry> table) {
    const std::string start = "Usage: " + programName(command);
    std::string text = start;
    std::size_t lineLength = start.size();
    for (const OptionEntry& option : table) {
        std::string item;
        if (option.isOperand()) {
            item = option.name + (option.takes == OptionEntry::Takes::Texts ? "..." : "");
            if (option.optional) {
                item = "[" + item + "]";
            }
        } else {
            item = "[" + label(option) + "]";
        }
        // The 1 is the space before the item. After "Usage: tictactoe-lab study", 26 characters,
        // the item "[--runs N]" brings the line to 37. An item is never split, so one too long for
        // a line of its own still runs over.
        if (lineLength + 1 + item.size() > LineWidth) {
            text += '\n';
            text.append(start.size(), ' ');
            lineLength = start.size();
        }
        text += " " + item;
        lineLength += 1 + item.size();
    }
    return text + "\n";
}

// "  --runs N        runs to make, ...": the help wrapped in a column beside the label.
std::string listEntry(std::string_view name, std::string_view help, std::size_t labelWidth) {
    // Two spaces before the label and two after the widest one: a labelWidth of 10 puts the help
    // in column 14. The name must not be longer than labelWidth, or the unsigned subtraction below
    // wraps around; helpText takes the maximum over all labels to ensure that.
    const std::size_t column = 2 + labelWidth + 2;
    std::string text = "  " + std::string(name);
    text.append(column - text.size(), ' ');
    const std::string lines = wrap(help, LineWidth - column);
    for (std::size_t at = 0; at < lines.size();) {
        // The loop counts on a newline at the end of every wrapped line, the last included:
        // without one, find returns npos, end becomes 0 and the loop never finishes.
        const std::size_t end = lines.find('\n', at) + 1;
        if (at > 0) {
            text.append(column, ' ');
        }
        text.append(lines, at, end - at);
        at = end;
    }
    return text;
}

}  // namespace

UsageError::UsageError(std::string_view command, const std::string& problem)
    : std::runtime_error(programName(command) + ": " + problem), command_(command) {}

bool asksForHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

namespace {

// The edits of one character that turn `a` into `b`, a swap of two neighbours one edit.
std::size_t editsBetween(std::string_view a, std::string_view b) {
    // d[i][j] holds the edits between the first i characters of `a` and the first j of `b`. Rows
    // are filled in order, so the cells that each step reads are ready.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        // Against an empty text, each character costs one edit; the first row below is the same
        // for `b`.
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to get here are dropping a character of `a`, adding one of `b`, and
            // keeping or replacing one, which is free when the two are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
            // Two neighbours swapped cost one edit on top of what came before both: "--rnus" is 1
            // from "--runs", where replacing the letters would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

bool namesOtherPicture(std::string_view path) {
    constexpr std::string_view Endings[] = {".png", ".jpg",  ".jpeg", ".gif", ".webp", ".bmp",
                                            ".tif", ".tiff", ".pdf",  ".eps", ".ps",   ".avif"};
    std::string lower(path);
    for (char& c : lower) {
        // The cast matters: tolower is undefined for a negative char, which a byte beyond ASCII
        // may be. Lowering the copy makes "a.PNG" match ".png".
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::any_of(std::begin(Endings), std::end(Endings),
                       [&](std::string_view ending) { return lower.ends_with(ending); });
}

std::optional<std::string> nearestName(std::string_view given,
                                       std::span<const std::string_view> names) {
    constexpr std::size_t MostEdits = 2;
    std::optional<std::string> nearest;
    // One above the limit, so that the strict comparison below admits up to two edits.
    std::size_t fewest = MostEdits + 1;
    for (const std::string_view name : names) {
        const std::size_t edits = editsBetween(given, name);
        // The edits must also be fewer than half of the name's length, so that short names are not
        // suggested for anything: a name of 5 characters allows 2 edits, one of 4 only 1. On a tie
        // the earlier name stays.
        if (edits < fewest && 2 * edits < name.size()) {
            fewest = edits;
            nearest = std::string(name);
        }
    }
    return nearest;
}

std::string withNearest(const std::string& problem, std::string_view given,
                        std::span<const std::string_view> names) {
    const std::optional<std::string> nearest = nearestName(given, names);
    return nearest ? problem + "; did you mean " + quoted(*nearest) + "?" : problem;
}

std::string programName(std::string_view command) {
    // The macro has to be a string literal, since the space is joined to it at compile time.
    return command.empty() ? TTT_CLI_PROGRAM : TTT_CLI_PROGRAM " " + std::string(command);
}

std::string helpHint(std::string_view command) {
    return "Try '" + programName(command) + " --help' for more information.";
}

std::string fillInHelp(std::string_view help, OptionEntry::Takes takes, Range range,
                       std::string_view byDefault) {
    const std::string shownRange = std::to_string(range.min) + " to " + std::to_string(range.max);
    std::string text(help);
    for (const auto& [placeholder, value] :
         {std::pair<std::string_view, std::string>{
              "{range}", takes == OptionEntry::Takes::Shard
                             ? "N from " + shownRange + " and K from 0 to N-1"
                             : shownRange},
          std::pair<std::string_view, std::string>{"{default}", std::string(byDefault)}}) {
        // The search goes on after the inserted value, so a value that contains the placeholder
        // itself is not filled in again without end.
        for (auto at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// An empty optional means that help was asked for; a line with no arguments gives an empty vector
// instead, if no operand is required. Values come back in the order given, not the table's.
std::optional<std::vector<GivenValue>> readArguments(std::string_view command,
                                                     std::span<const OptionEntry> table,
                                                     std::span<const std::string_view> args) {
    // The help wins wherever it is asked for, so that a user who cannot get a line right can
    // always add it.
    for (const std::string_view arg : args) {
        // What follows "--" is an operand, so "--help" there is plain text. Before it, "-h" asks
        // for help even where an option's value would stand.
        if (arg == "--") {
            break;
        }
        if (asksForHelp(arg)) {
            return std::nullopt;
        }
    }
    std::vector<std::size_t> operands;
    // Operands have no name on the command line; they are matched by position, in the table's
    // order.
    for (std::size_t entry = 0; entry < table.size(); ++entry) {
        if (table[entry].isOperand()) {
            operands.push_back(entry);
        }
    }
    std::vector<GivenValue> given;
    std::vector<bool> seen(table.size(), false);
    std::size_t nextOperand = 0;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        // Only the first "--" is dropped; a second one is taken as an operand.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && namesOption(arg)) {
            std::string_view name = arg;
            std::optional<std::string_view> attached;
            // Only long options take an attached value, split at the first equals sign:
            // "--csv=a=b" gives "a=b".
            if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
                name = arg.substr(0, equals);
                attached = arg.substr(equals + 1);
            }
            // A bare request for help has already returned above, so what arrives here is
            // "--help=" with something after it.
            if (asksForHelp(name)) {
                fail(command, "option " + quoted(name) + " takes no value");
            }
            const auto entry = std::find_if(table.begin(), table.end(), [&](const OptionEntry& o) {
                return !o.isOperand() && o.name == name;
            });
            if (entry == table.end()) {
                std::vector<std::string_view> names;
                for (const OptionEntry& option : table) {
                    if (!option.isOperand()) {
                        names.push_back(option.name);
                    }
                }
                // Help is not in the table, yet a mistyped "--hlep" should still find it.
                names.push_back("--help");
                fail(command, withNearest("unknown option " + quoted(name), name, names));
            }
            const bool flag = entry->takes == OptionEntry::Takes::Nothing;
            if (flag && attached) {
                fail(command, "option " + quoted(name) + " takes no value");
            }
            const auto index = static_cast<std::size_t>(entry - table.begin());
            if (seen[index]) {
                fail(command, "option " + quoted(name) + " is given twice");
            }
            seen[index] = true;
            if (flag) {
                given.push_back(GivenValue{.entry = index, .number = 0, .text = {}, .shard = {}});
                continue;
            }
            // A value that begins with "--" is taken for the next option: the value is missing.
            const bool valueFollows = at + 1 < args.size() && !args[at + 1].starts_with("--");
            // An attached value may begin with "--", as in "--csv=--x", but may not be empty. A
            // following argument with a single dash is accepted as a value, so "--runs -5" gets
            // the message about the range.
            if (attached ? attached->empty() : !valueFollows) {
                fail(command, "option " + quoted(name) + " needs a value");
            }
            // The index moves on only when the value is an argument of its own, so that the loop
            // does not read it again as an operand.
            given.push_back(valueFor(command, index, *entry, attached ? *attached : args[++at]));
            continue;
        }
        if (nextOperand == operands.size()) {
            fail(command, "unexpected argument " + quoted(arg));
        }
        const std::size_t index = operands[nextOperand];
        given.push_back(valueFor(command, index, table[index], arg));
        seen[index] = true;
        // An operand that takes several texts keeps its place and receives all the later ones,
        // each as a separate value with the same entry. It must therefore be the table's last
        // operand.
        if (table[index].takes != OptionEntry::Takes::Texts) {
            ++nextOperand;
        }
    }
    // Only operands can be required; an option left out is simply absent from the result.
    for (const std::size_t index : operands) {
        if (!seen[index] && !table[index].optional) {
            fail(command, "missing " + table[index].name);
        }
    }
    return given;
}

void refuseValue(std::string_view command, const OptionEntry& option, std::string_view text) {
    fail(command, quoted(option.name) + " must be " + option.expected + ", not " + quoted(text));
}

std::string helpText(std::string_view command, std::span<const OptionEntry> table,
                     const CommandHelp& help) {
    constexpr std::string_view HelpLabel = "-h, --help";
    // Arguments and options share one column, so the width is taken over both, starting from the
    // help label, which has no entry in the table.
    std::size_t labelWidth = HelpLabel.size();
    for (const OptionEntry& option : table) {
        labelWidth = std::max(labelWidth, label(option).size());
    }
    std::string text = usageLine(command, table) + "\n" + wrap(help.description);
    std::string arguments;
    std::string options;
    for (const OptionEntry& option : table) {
        (option.isOperand() ? arguments : options) +=
            listEntry(label(option), option.help, labelWidth);
    }
    options += listEntry(HelpLabel, "show this help", labelWidth);
    if (!arguments.empty()) {
        text += "\nArguments:\n" + arguments;
    }
    text += "\nOptions:\n" + options;
    if (!help.notes.empty()) {
        text += '\n';
        text += wrap(help.notes);
    }
    if (!help.examples.empty()) {
        text += "\nExamples:\n";
        // Examples are not wrapped, so that each stays on one line.
        for (const std::string_view example : help.examples) {
            text += "  " + std::string(example) + "\n";
        }
    }
    return text;
}

}  // namespace ttt::cli
