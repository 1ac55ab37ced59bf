#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ttt::support {

std::string asOrdinaryUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

ShellRun runShell(const std::string& commandLine, const std::filesystem::path& folder) {
    const auto out = folder / ".out";
    const auto err = folder / ".err";
    const auto status = folder / ".status";
    const auto script = folder / ".run.sh";
    std::ofstream(script) << "export PROGRAM='" TTT_PROGRAM_PATH "' LAB='" TTT_LAB_PATH "'\n"
                          << "export DIR='" << folder.string() << "' OUT='" << out.string()
                          << "' ERR='" << err.string() << "'\n"
                          << "cd \"$DIR\"\n"
                          << commandLine << "\n";
    ShellRun run;
    const std::string command =
        "timeout 300 bash '" + script.string() + "'; echo $? > '" + status.string() + "'";
    const int shell = std::system(command.c_str());
    if (shell == -1 || !WIFEXITED(shell)) {
        return run;
    }
    const int code = std::stoi(readFile(status));
    run.exited = code < 124;  // timeout's own codes and 128 + a signal lie above
    run.status = code;
    run.out = readFile(out);
    run.errors = readFile(err);
    for (const auto& own : {out, err, status, script}) {
        std::filesystem::remove(own);
    }
    return run;
}

}  // namespace ttt::support
