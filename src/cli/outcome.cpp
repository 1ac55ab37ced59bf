/*
 * Words a failure on the given error stream and returns the exit status that goes with it, so that
 * a caller can pass the result straight on.
 */
#include "cli/outcome.h"

namespace ttt::cli {

int reportUsageError(std::ostream& errors, const UsageError& error) {
    errors << error.what() << "\n" << helpHint(error.command()) << "\n";
    return ExitRefused;
}

int reportFileError(std::ostream& errors, std::string_view command, const FileError& error) {
    errors << programName(command) << ": " << error.what() << "\n";
    return ExitRefused;
}

int reportCannotWrite(std::ostream& errors) {
    errors << programName("") << ": cannot write to standard output\n";
    return ExitCannotWrite;
}

int reportLackOf(std::ostream& errors, std::string_view command, const std::string& what) {
    errors << programName(command) << ": out of " << what << "\n";
    return ExitFailed;
}

void finishOutput(std::ostream& stream) {
    // The test also catches a write that failed earlier, since the stream keeps its error state
    // until it is cleared.
    if (!stream.flush()) {
        throw StandardOutputFailed{};
    }
}

}  // namespace ttt::cli
