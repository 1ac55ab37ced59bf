#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/interrupt.h"
#include "cli/outcome.h"
#include "cli/output_file.h"

namespace ttt::cli {

// Refuses a target that standard output, open as `outDescriptor` (or -1 for none), goes to
// already, with a hint to "-": "--csv 'out.txt' is standard output; give '--csv -' to write
// there". Throws UsageError for `command`.
void refuseStandardOutputAgain(std::string_view command, std::string_view option,
                               const OutputTarget& target, int outDescriptor);

// One of the files that a command writes: standard output, through the stream that the
// command writes to, or an output file. With `interrupts`, the temporary file of a new or
// replaced file is made known at once to the handler that removes it when a signal ends the
// program, the signals held meanwhile, and the first Ctrl-C ends a wait to open a file in
// place (OpenAbandoned). Without, the signals are held while a temporary file exists, and
// are free while a file in place waits to be opened.
class CommandFile {
public:
    CommandFile(const OutputTarget& target, std::ostream& out, Interrupts* interrupts);
    ~CommandFile();
    CommandFile(const CommandFile&) = delete;
    CommandFile& operator=(const CommandFile&) = delete;

    // Both throw FileError, or StandardOutputFailed.
    void write(std::string_view text);
    void commit();

    // The kind of the file's target.
    OutputTarget::Kind kind() const { return target_.kind(); }
    // A new or replaced file completed beside its target (OutputFile::commitBeside), how a
    // message names it. Throws FileError.
    std::string commitBeside(std::string_view mark);
    // Gives the file up: a new or replaced file leaves nothing, and its target stays.
    void discard();

    // How a message names what was written: 'c.csv', or standard output.
    std::string name() const;

private:
    OutputTarget target_;
    std::ostream& out_;
    Interrupts* interrupts_;
    std::optional<Interrupts::Held> held_;  // outlives the temporary file
    std::optional<OutputFile> file_;
};

}  // namespace ttt::cli
