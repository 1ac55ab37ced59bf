#include "cli/command.h"

namespace ttt::cli {

int reportUsageError(std::ostream& errors, const UsageError& error) {
    errors << error.what() << "\n" << helpHint(error.command()) << "\n";
    return ExitUsage;
}

int reportFileError(std::ostream& errors, std::string_view command, const FileError& error) {
    errors << programName(command) << ": " << error.what() << "\n";
    return ExitUsage;
}

int reportCannotWrite(std::ostream& errors) {
    errors << programName("") << ": cannot write to standard output\n";
    return ExitCannotWrite;
}

void finishOutput(std::ostream& stream) {
    if (!stream.flush()) {
        throw StandardOutputFailed{};
    }
}

int showHelp(const Environment& environment, const std::string& help) {
    environment.out << help << std::flush;
    return environment.out ? 0 : reportCannotWrite(environment.errors);
}

}  // namespace ttt::cli
