#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/environment.h"
#include "cli/output_file.h"
#include "study/coverage.h"
#include "study/report.h"
#include "study/run_reader.h"

namespace ttt::lab {

// The operand FILE... of a command that reads studies' CSV files, and its option --svg, for
// Options with the members `files` and `svgPath`.
template <typename Options>
cli::Option<Options> filesToRead() {
    return {.name = "FILE",
            .valueName = {},
            .field = cli::fieldOf<&Options::files>(),
            .help = "a CSV file that study --csv wrote, or - for standard input"};
}

template <typename Options>
cli::Option<Options> pictureOfFiles(std::string_view drawn) {
    return {.name = "--svg",
            .valueName = "FILE",
            .field = cli::svgFileFieldOf<&Options::svgPath>(),
            .help = "draw " + std::string(drawn) + " into FILE, or - for standard output",
            .expected = cli::SvgNameForms};
}

// The option --partial of a command that reads studies' CSV files, for Options with the
// member `partial`.
template <typename Options>
cli::Option<Options> partialStudies(std::string_view reads) {
    return {.name = "--partial",
            .valueName = {},
            .field = cli::fieldOf<&Options::partial>(),
            .help = std::string(reads) +
                    " the runs there are of a study that lacks some, and say in the first lines "
                    "which are missing (without it, such a study is refused, status 2)"};
}

// The checks of a command that reads studies' CSV files and may draw a picture of them,
// made before anything is read: standard input, "-", stands once among the files at most,
// and the picture's target of --svg, if there is one, is neither standard output under
// another name nor one of the files to read, standard input's among them. Returns that
// target. Throws UsageError naming `command`, or FileError.
std::optional<cli::OutputTarget> checkedReading(std::string_view command,
                                                const std::vector<std::string>& files,
                                                const std::optional<std::string>& svgPath,
                                                const cli::Environment& environment);

// What `read` reads from the files, a fault in one of them refused as a file that cannot
// be used, with the file and line the fault names.
template <typename Read>
auto readOrRefuse(const Read& read) {
    try {
        return read();
    } catch (const study::CsvFault& fault) {
        throw cli::FileError(fault.what());
    }
}

// Draws the picture into its target, if there is one, and writes the text to standard
// output, or to standard error when the picture goes to standard output.
void writePictureAndText(const std::optional<cli::OutputTarget>& target,
                         const std::function<std::string()>& picture, const std::string& text,
                         const cli::Environment& environment);

// What the runs read show of their studies' completeness: a note on standard error for
// each file whose rows do not name their study; the runs missing refused, naming them,
// unless `partial`, and then their lines to stand first in what the command prints. Throws
// FileError.
std::string checkedCompleteness(std::string_view command, const study::Completeness& found,
                                bool partial, const cli::Environment& environment);

// The work of a command that reads the files of `options` and shows what it found: the
// checks, then what `read` finds (which has its rows read and its completeness), checked
// for runs missing, `picture` of it into the target of --svg and `text` of it, after the
// runs missing of --partial and with the closing line, on standard output. Returns 0.
template <typename Options, typename Read, typename Picture, typename Text>
int readAndShow(std::string_view command, const Options& options,
                const cli::Environment& environment, const Read& read, const Picture& picture,
                const Text& text) {
    const std::optional<cli::OutputTarget> target =
        checkedReading(command, options.files, options.svgPath, environment);
    const auto found = readOrRefuse(read);
    const std::string missing =
        checkedCompleteness(command, found.completeness, options.partial, environment);
    writePictureAndText(
        target, [&] { return picture(found); },
        missing + text(found, study::rowsRead(found.rows, options.files.size())), environment);
    return 0;
}

}  // namespace ttt::lab
