#pragma once

#include <functional>

#include "cli/environment.h"
#include "cli/interrupt.h"
#include "play/session.h"

namespace ttt::lab {

// How the terminal shows a session: one screen of 80 x 24 redrawn in place, with the winning
// line in colour or not, or line by line, as a transcript.
struct TerminalLook {
    bool screen = false;
    bool colour = false;
};

// Plays `session` on the terminal of `environment`: reads the person's lines, gives each to
// the session as a command and shows what happened, until q, the end of the input, Ctrl-C
// (which `interrupts` watches) or output that cannot be written; then the tally. `ended` is
// told after every game that ends or is abandoned, once it is shown.
void playOnTerminal(play::Session& session, const cli::Environment& environment,
                    const cli::Interrupts& interrupts, TerminalLook look,
                    const std::function<void()>& ended);

}  // namespace ttt::lab
