/*
 * Guards the inputs and outputs of commands that read study files and may draw a picture. The
 * checks on names come before any reading, the check for missing runs follows it, and the output
 * comes last, so a refusal at either stage leaves no picture or text written.
 */
#include "lab/reading_options.h"

#include <algorithm>

#include "cli/command_file.h"
#include "cli/format.h"

namespace ttt::lab {

using cli::quoted;

std::optional<cli::OutputTarget> checkedReading(std::string_view command,
                                                const std::vector<std::string>& files,
                                                const std::optional<std::string>& svgPath,
                                                const cli::Environment& environment) {
    // Standard input can be consumed only once, so a second "-" would find nothing left to read.
    if (std::count(files.begin(), files.end(), "-") > 1) {
        throw cli::UsageError(command, "standard input, '-', may be read once");
    }
    if (!svgPath) {
        return std::nullopt;
    }
    const cli::OutputTarget target = cli::OutputTarget::resolve(*svgPath);
    cli::refuseStandardOutputAgain(command, "--svg", target, environment.outDescriptor);
    // Writing the picture over an input would destroy the data it is drawn from. Standard input
    // has no name to compare, so its open descriptor is compared instead, which catches a file
    // redirected into the command and also given to --svg.
    for (const std::string& file : files) {
        const bool read =
            file == "-" ? environment.inDescriptor >= 0 && target.isOpenAs(environment.inDescriptor)
                        : target.isFileAt(file);
        if (read) {
            throw cli::UsageError(command,
                                  "--svg " + quoted(target.path()) + " is a file to read, " +
                                      (file == "-" ? std::string("standard input") : quoted(file)));
        }
    }
    return target;
}

void writePictureAndText(const std::optional<cli::OutputTarget>& target,
                         const std::function<std::string()>& picture, const std::string& text,
                         const cli::Environment& environment) {
    // The picture is drawn only when there is a target, and is committed before the text is
    // written: if drawing or writing it throws, no text appears.
    if (target) {
        cli::CommandFile file(*target, environment.out, nullptr);
        file.write(picture());
        file.commit();
    }
    // Keeps the text out of the picture's bytes when both would go to standard output.
    const bool pictureToOutput =
        target && target->kind() == cli::OutputTarget::Kind::StandardOutput;
    std::ostream& textOut = pictureToOutput ? environment.errors : environment.out;
    textOut << text;
    cli::finishOutput(textOut);
}

std::string checkedCompleteness(std::string_view command, const study::Completeness& found,
                                bool partial, const cli::Environment& environment) {
    // These notes come before the refusal below, so they appear even when the command then fails.
    for (const std::string& name : found.unnamed) {
        environment.errors << cli::wrap(cli::programName(command) + ": note: " + quoted(name) +
                                            " does not name the study its runs were made for, "
                                            "so runs missing from it cannot be found",
                                        cli::LineWidth, 2);
    }
    // An empty result lets the caller put it before its text without a test.
    if (found.missing.empty()) {
        return {};
    }
    if (!partial) {
        throw cli::FileError(study::missingRunsRefusal(found));
    }
    return study::partialNotes(found);
}

}  // namespace ttt::lab
