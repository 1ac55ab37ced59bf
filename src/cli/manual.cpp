/*
 * Builds roff manual pages and a bash completion script as strings, both from the option tables
 * that each command's document() returns. For a page, commandPage puts the heading, synopsis and
 * sections in order, with small helpers that escape the text and add the font changes. For the
 * script, bashCompletion walks the same tables and sorts the options by how their values are
 * completed. The functions keep no state between calls and write to no stream.
 */
#include "cli/manual.h"

#include <algorithm>

namespace ttt::cli {

namespace {

// Changes only ASCII letters and ignores the locale, so the bytes of a UTF-8 character pass
// through whole.
std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return result;
}

// The text is escaped before the font codes go around it; the other way round, their own
// backslashes would be escaped and printed.
std::string bold(std::string_view text) {
    return "\\fB" + roffText(text) + "\\fR";
}

std::string italic(std::string_view text) {
    return "\\fI" + roffText(text) + "\\fR";
}

// An option or operand as the page names it: "--runs N" in bold and italics.
std::string entryLabel(const OptionEntry& entry) {
    if (entry.isOperand()) {
        return italic(entry.name) +
               (entry.takes == OptionEntry::Takes::Texts ? std::string("...") : std::string());
    }
    // A flag has an empty valueName and is shown by its name alone.
    return bold(entry.name) + (entry.valueName.empty() ? "" : " " + italic(entry.valueName));
}

std::string synopsis(std::string_view program, const Command& command,
                     const std::vector<OptionEntry>& table) {
    // Each entry goes on an input line of its own, and roff fills these into running text. Options
    // are always bracketed, operands only when they are optional.
    std::string text =
        ".B " + roffText(std::string(program) + " " + std::string(command.name)) + "\n";
    for (const OptionEntry& entry : table) {
        const bool required = entry.isOperand() && !entry.optional;
        text += required ? entryLabel(entry) + "\n" : "[" + entryLabel(entry) + "]\n";
    }
    return text;
}

// The placeholder FILE is the only sign that a value is a file name: an entry with another
// placeholder gets no file completion.
bool takesFile(const OptionEntry& entry) {
    return entry.valueName == "FILE" || (entry.isOperand() && entry.name == "FILE");
}

// A shell function's name for a program: "_tictactoe_lab".
std::string functionName(std::string_view program) {
    std::string name = "_" + std::string(program);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == '\\') {
            result += "\\e";
        } else if (c == '-') {
            result += "\\-";
        } else {
            result += c;
        }
    }
    // The zero-width \& takes the first place on the line, so ".5" becomes "\&.5" and prints as
    // written. A text that began with a backslash or hyphen already starts with an escape here.
    if (!result.empty() && (result.front() == '.' || result.front() == '\'')) {
        result.insert(0, "\\&");
    }
    return result;
}

std::string pageHeading(std::string_view page, std::string_view version, std::string_view summary) {
    // The empty quoted argument holds the place of the date, so that the version lands in the
    // field after it.
    return ".TH " + upper(page) + " 1 \"\" \"" + roffText(version) + "\" \"User Commands\"\n" +
           ".SH NAME\n" + roffText(page) + " \\- " + roffText(summary) + "\n";
}

std::string pageSection(std::string_view name, std::string_view text) {
    std::string section = ".SH " + upper(name) + "\n";
    std::size_t at = 0;
    while (at <= text.size()) {
        // For "a\nb\n\nc" the first round ends at 3 and gives "a b", and the next starts at 5 and
        // gives "c". There the search finds nothing, min makes the end 6, the text's size, and at
        // becomes 8, which ends the loop.
        const std::size_t end = std::min(text.find("\n\n", at), text.size());
        std::string paragraph(text.substr(at, end - at));
        // roffText guards only the first character of what it gets, so joining the lines also
        // keeps a dot at the start of a later line from being read as a request.
        std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
        if (!paragraph.empty()) {
            // The first paragraph needs no .PP, since .SH already begins one.
            section += (at > 0 ? ".PP\n" : "") + roffText(paragraph) + "\n";
        }
        at = end + 2;
    }
    return section;
}

std::string commandPage(std::string_view program, std::string_view version,
                        const Command& command) {
    const CommandDoc doc = command.document();
    const std::string page = std::string(program) + "-" + std::string(command.name);
    std::string text = pageHeading(page, version, command.summary);
    text += ".SH SYNOPSIS\n" + synopsis(program, command, doc.table);
    text += pageSection("description", doc.help.description);
    std::string arguments;
    std::string options;
    for (const OptionEntry& entry : doc.table) {
        (entry.isOperand() ? arguments : options) +=
            ".TP\n" + entryLabel(entry) + "\n" + roffText(entry.help) + "\n";
    }
    // Added by hand, not from the table, so the OPTIONS section has an entry even for a command
    // whose table holds only operands.
    options += ".TP\n" + bold("-h") + ", " + bold("--help") + "\nshow the help\n";
    if (!arguments.empty()) {
        text += ".SH ARGUMENTS\n" + arguments;
    }
    text += ".SH OPTIONS\n" + options;
    if (!doc.help.notes.empty()) {
        text += pageSection("notes", doc.help.notes);
    }
    if (!doc.help.examples.empty()) {
        // Between .nf and .fi roff does not fill lines, so each example keeps a line to itself.
        text += ".SH EXAMPLES\n.nf\n";
        for (const std::string_view example : doc.help.examples) {
            text += roffText(example) + "\n";
        }
        text += ".fi\n";
    }
    text += ".SH SEE ALSO\n" + bold(program) + "(1)\n";
    return text;
}

namespace {

// The files whose names begin with what is typed, each one word whatever blanks it holds.
const std::string FileReply = "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";

}  // namespace

std::string bashCompletion(std::string_view program, std::span<const Command* const> commands) {
    std::string names;
    for (const Command* command : commands) {
        names += std::string(command->name) + " ";
    }
    // The script works by position: the first word after the program offers the commands, the
    // second offers them again after a request for help, and any other word goes to a case with
    // one branch per command.
    std::string text = "# bash completion for " + std::string(program) +
                       ", made from the tables of its command lines\n" + functionName(program) +
                       "() {\n"
                       "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
                       "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    COMPREPLY=()\n"
                       "    if (( COMP_CWORD == 1 )); then\n"
                       "        COMPREPLY=($(compgen -W \"" +
                       names +
                       "help --help --version\" -- \"$cur\"))\n"
                       "        return\n"
                       "    fi\n"
                       "    local first=${COMP_WORDS[1]}\n"
                       "    if (( COMP_CWORD == 2 )) && [[ $first == help || $first == --help || "
                       "$first == -h ]]; then\n"
                       "        COMPREPLY=($(compgen -W \"" +
                       names +
                       "\" -- \"$cur\"))\n"
                       "        return\n"
                       "    fi\n"
                       "    case ${COMP_WORDS[1]} in\n";
    for (const Command* command : commands) {
        const CommandDoc doc = command->document();
        std::string options;
        std::string files;
        std::string values;
        std::string choices;
        bool fileOperands = false;
        for (const OptionEntry& entry : doc.table) {
            if (entry.isOperand()) {
                fileOperands = fileOperands || takesFile(entry);
                continue;
            }
            // Every option is listed here, whatever its value, for the moment when the word being
            // typed begins with a hyphen.
            options += entry.name + " ";
            if (takesFile(entry)) {
                // Names joined by "|" form one case pattern, so all the options that take a file
                // share a single arm.
                files += (files.empty() ? "" : "|") + entry.name;
            } else if (!entry.offered.empty()) {
                std::string words;
                bool beginnings = false;  // a word that the value goes on from, as mixed:
                for (const std::string& word : entry.offered) {
                    words += (words.empty() ? "" : " ") + word;
                    // After a word that ends in a colon the user types on, so the script asks bash
                    // to add no blank when such a word is the first reply.
                    beginnings = beginnings || word.ends_with(':');
                }
                // Each of these options needs an arm of its own, because its list of words is its
                // own.
                choices +=
                    "                " + entry.name + ") COMPREPLY=($(compgen -W \"" + words +
                    "\" -- \"$cur\"))" +
                    (beginnings ? "; [[ ${COMPREPLY[0]} == *: ]] && compopt -o nospace 2> /dev/null"
                                : "") +
                    "; return ;;\n";
            } else if (!entry.valueName.empty()) {
                // A value that cannot be suggested gets an arm that returns with COMPREPLY empty,
                // so that option names are not offered in its place. A flag without a value joins
                // none of the groups and falls through to the option list.
                values += (values.empty() ? "" : "|") + entry.name;
            }
        }
        text += "        " + std::string(command->name) + ")\n            case $prev in\n";
        // An arm with an empty pattern would be a syntax error in bash, so an empty group writes
        // none.
        if (!files.empty()) {
            text += "                " + files + ") " + FileReply + "; return ;;\n";
        }
        text += choices;
        if (!values.empty()) {
            text += "                " + values + ") return ;;\n";
        }
        text += "            esac\n";
        text +=
            "            if [[ $cur == -* ]]; then\n"
            "                COMPREPLY=($(compgen -W \"" +
            options + "--help\" -- \"$cur\"))\n";
        if (fileOperands) {
            text += "            else\n                " + FileReply + "\n";
        }
        text += "            fi\n            ;;\n";
    }
    // With -o filenames bash treats the replies as file names, quoting blanks in them and adding a
    // slash after a folder.
    text += "    esac\n}\ncomplete -o filenames -F " + functionName(program) + " " +
            std::string(program) + "\n";
    return text;
}

}  // namespace ttt::cli
