#pragma once

#include <atomic>

namespace ttt::lab {

// The study's answer to signals. The first Ctrl-C (SIGINT) asks the study to stop: no
// further run begins, and the runs in flight are finished and reported. A second Ctrl-C,
// or SIGTERM or SIGHUP at any time, ends the program at once, by that signal, after
// removing the temporary files named to removeOnAbort. Signals that the program was
// started ignoring stay ignored.
void handleInterrupts();

// Set by the first Ctrl-C, or by requestStop.
const std::atomic<bool>& stopRequested();
void requestStop();

// Whether a Ctrl-C has come.
bool interrupted();

// A file to remove when a signal ends the program at once; `path` must stay valid until
// forgetOnAbort. At most two such files at a time.
void removeOnAbort(const char* path);
void forgetOnAbort(const char* path);

}  // namespace ttt::lab
