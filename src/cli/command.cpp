/*
 * Writes and flushes the help before testing the stream, so buffered failures count.
 */
#include "cli/command.h"

namespace ttt::cli {

int showHelp(const Environment& environment, const std::string& help) {
    environment.out << help << std::flush;
    return environment.out ? 0 : reportCannotWrite(environment.errors);
}

}  // namespace ttt::cli
