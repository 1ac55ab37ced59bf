/*
 * Sends a command's text to standard output or to an output file. The constructor makes the
 * choice: an empty file_ stands for standard output, and write, commit and name branch on it. Text
 * goes through write first and commit last, while discard or the destructor takes the temporary
 * path back from the interrupts.
 */
#include "cli/command_file.h"

#include <cassert>

#include "cli/command_line.h"
#include "cli/format.h"

namespace ttt::cli {

void refuseStandardOutputAgain(std::string_view command, std::string_view option,
                               const OutputTarget& target, int outDescriptor) {
    if (outDescriptor >= 0 && target.isOpenAs(outDescriptor)) {
        throw UsageError(command, std::string(option) + " " + quoted(target.path()) +
                                      " is standard output; give '" + std::string(option) +
                                      " -' to write there");
    }
}

CommandFile::CommandFile(const OutputTarget& target, std::ostream& out, Interrupts* interrupts)
    : target_(target), out_(out), interrupts_(interrupts) {
    if (target.kind() == OutputTarget::Kind::StandardOutput) {
        return;
    }
    if (target.kind() == OutputTarget::Kind::InPlace) {
        // Opening in place may wait, for a pipe's reader: the signals stay free meanwhile,
        // and the first ends the wait.
        if (interrupts_ == nullptr) {
            file_.emplace(target);
        } else {
            file_.emplace(target, [this] { return interrupts_->interrupted(); });
        }
        return;
    }
    if (interrupts_ == nullptr) {
        // The hold comes before the file, so that no moment exists with a temporary file and the
        // signals free.
        held_.emplace();
        file_.emplace(target);
        return;
    }
    // No signal may end the program between the temporary file's creation and the moment
    // its handler knows of it.
    const Interrupts::Held held;
    // The hold ends with the constructor, by which time the path is registered on the next line.
    file_.emplace(target);
    interrupts_->removeOnAbort(file_->temporaryPath());
}

CommandFile::~CommandFile() {
    if (file_ && interrupts_ != nullptr) {
        interrupts_->forget(file_->temporaryPath());
    }
}

void CommandFile::write(std::string_view text) {
    if (file_) {
        file_->write(text);
    } else if (!(out_ << text)) {
        throw StandardOutputFailed{};
    }
}

void CommandFile::commit() {
    if (file_) {
        file_->commit();
    } else if (!out_.flush()) {
        // Text that write accepted may still sit in the stream's buffer, so its failure can first
        // show here.
        throw StandardOutputFailed{};
    }
}

std::string CommandFile::commitBeside(std::string_view mark) {
    assert(file_ &&
           (kind() == OutputTarget::Kind::NewFile || kind() == OutputTarget::Kind::Replaced));
    return quoted(file_->commitBeside(mark));
}

void CommandFile::discard() {
    if (file_ && interrupts_ != nullptr) {
        // The path must be read before the reset destroys the file; the destructor then finds
        // file_ empty and does not forget it again.
        interrupts_->forget(file_->temporaryPath());
    }
    file_.reset();
}

std::string CommandFile::name() const {
    return file_ ? quoted(target_.path()) : std::string("standard output");
}

}  // namespace ttt::cli
