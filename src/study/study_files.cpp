#include "study/study_files.h"

#include <utility>

#include "cli/command_line.h"
#include "cli/format.h"
#include "study/csv.h"
#include "study/svg.h"

namespace ttt::study {

namespace {

using Kind = cli::OutputTarget::Kind;

std::optional<cli::OutputTarget> resolve(const std::optional<std::string>& path) {
    return path ? std::optional(cli::OutputTarget::resolve(*path)) : std::nullopt;
}

}  // namespace

StudyFiles::StudyFiles(const StudyRequest& request, std::ostream& out, int outDescriptor)
    : out_(out), csvTarget_(resolve(request.csvPath)), svgTarget_(resolve(request.svgPath)) {
    if (csvTarget_ && svgTarget_ && csvTarget_->sameFileAs(*svgTarget_)) {
        throw cli::UsageError("study", csvTarget_->kind() == Kind::StandardOutput
                                           ? "only one of --csv and --svg may be '-'"
                                           : "--csv " + cli::quoted(csvTarget_->path()) +
                                                 " and --svg " + cli::quoted(svgTarget_->path()) +
                                                 " are the same file");
    }
    for (const auto& [option, target] :
         {std::pair{"--csv", &csvTarget_}, std::pair{"--svg", &svgTarget_}}) {
        if (*target) {
            cli::refuseStandardOutputAgain("study", option, **target, outDescriptor);
        }
    }
}

StudyFiles::~StudyFiles() = default;

bool StudyFiles::toStandardOutput() const {
    return (csvTarget_ && csvTarget_->kind() == Kind::StandardOutput) ||
           (svgTarget_ && svgTarget_->kind() == Kind::StandardOutput);
}

void StudyFiles::open(cli::Interrupts& interrupts) {
    try {
        if (csvTarget_) {
            csv_ = std::make_unique<cli::CommandFile>(*csvTarget_, out_, &interrupts);
            csv_->write(csvHeader());
        }
        if (svgTarget_) {
            svg_ = std::make_unique<cli::CommandFile>(*svgTarget_, out_, &interrupts);
        }
    } catch (const cli::OpenAbandoned&) {
        abandoned_ = true;
        csv_.reset();
        svg_.reset();
    }
}

bool StudyFiles::add(const RunRecord& record) {
    if (!csv_ || fault_ || abandoned_) {
        return !fault_;
    }
    try {
        csv_->write(csvRows(record));
    } catch (...) {
        fault_ = std::current_exception();
    }
    return !fault_;
}

std::optional<cli::FileError> StudyFiles::commit(const StudyStatistics& statistics,
                                                 const RunsStudied& runs, bool interrupted) {
    if (fault_) {
        std::rethrow_exception(fault_);
    }
    if (abandoned_) {
        return std::nullopt;
    }
    if (svg_) {
        svg_->write(learningCurveSvg(statistics, runs, interrupted));
    }
    if (csv_) {
        csv_->commit();
    }
    if (svg_) {
        try {
            svg_->commit();
        } catch (const cli::FileError& error) {
            if (!csv_) {
                throw;
            }
            return cli::FileError("wrote " + csv_->name() + ", but " + error.what());
        }
    }
    return std::nullopt;
}

}  // namespace ttt::study
