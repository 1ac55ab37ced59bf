#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/time_limit.h"

namespace ttt::support {

std::string asOrdinaryUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

ShellRun runShell(const std::string& commandLine, const std::filesystem::path& folder) {
    const auto out = folder / ".out";
    const auto err = folder / ".err";
    const auto script = folder / ".run.sh";
    std::ofstream(script) << "export PROGRAM='" TTT_PROGRAM_PATH "' LAB='" TTT_LAB_PATH "'\n"
                          << "export DIR='" << folder.string() << "' OUT='" << out.string()
                          << "' ERR='" << err.string() << "'\n"
                          << "cd \"$DIR\"\n"
                          << commandLine << "\n";
    ShellRun run;
    // timeout runs the shell in a process group of its own, which a test stopped at its
    // time limit kills whole; a shell that ignores timeout's SIGTERM gets SIGKILL.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execlp("timeout", "timeout", "--kill-after=10", "300", "bash", script.c_str(), nullptr);
        ::_exit(127);
    }
    if (pid < 0) {
        return run;
    }
    ::setpgid(pid, pid);
    keepProcessGroup(pid);
    int shell = 0;
    while (::waitpid(pid, &shell, 0) < 0 && errno == EINTR) {
    }
    forgetProcessGroup(pid);
    if (!WIFEXITED(shell)) {
        return run;
    }
    const int code = WEXITSTATUS(shell);
    run.exited = code < 124;  // timeout's own codes and 128 + a signal lie above
    run.status = code;
    run.out = readFile(out);
    run.errors = readFile(err);
    for (const auto& own : {out, err, script}) {
        std::filesystem::remove(own);
    }
    return run;
}

}  // namespace ttt::support
