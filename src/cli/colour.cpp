/*
 * Decides on colour in a fixed order: the word, then the terminal, then the environment. With no
 * word given, both comparisons are false and the later checks decide.
 */
#include "cli/colour.h"

namespace ttt::cli {

bool coloursOutput(const std::optional<std::string>& word, const Environment& environment) {
    if (word == "always") {
        return true;
    }
    if (word == "never" || !environment.outputIsTerminal) {
        return false;
    }
    const char* noColour = environment.variable("NO_COLOR");
    const char* term = environment.variable("TERM");
    return (noColour == nullptr || *noColour == '\0') &&
           (term == nullptr || std::string_view(term) != "dumb");
}

}  // namespace ttt::cli
