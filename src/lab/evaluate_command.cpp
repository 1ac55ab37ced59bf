/*
 * Trains one learner and reports how well it plays, as readable text or as a CSV row. The options
 * give the start second, the blocks and the training settings; trainedLearner builds the learner
 * from them, and LearnerJudge turns it into an Evaluation, from which both forms of output are
 * made. What can be refused from the options alone is refused before the training starts. The two
 * forms exclude each other: with a CSV target the function returns before any text is composed.
 */
#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/command_file.h"
#include "cli/format.h"
#include "cli/output_file.h"
#include "driver/judging.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/evaluation_text.h"
#include "explain/learner_options.h"
#include "explain/learner_text.h"
#include "lab/lab.h"
#include "study/csv.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;

namespace {

struct EvaluateOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    TrainingSettings settings;
    bool list = false;
    // None chooses the text; a value, "-" included, chooses the CSV form.
    std::optional<std::string> csvPath;
};

// The options are tied to their members through fieldOf, so a member left unset by the command
// line keeps the default given in EvaluateOptions.
const CommandLine<EvaluateOptions> Line{
    "evaluate",
    explain::withSettings<EvaluateOptions>(
        {explain::learnersSecond<EvaluateOptions>(), explain::learnersBlocks<EvaluateOptions>()},
        {
            {.name = "--list",
             .valueName = {},
             .field = fieldOf<&EvaluateOptions::list>(),
             .help = "list every position where it misses a win or throws a draw away, with the "
                     "cell it takes and the cells that would do better"},
            {.name = "--csv",
             .valueName = "FILE",
             .field = fieldOf<&EvaluateOptions::csvPath>(),
             .help = "write the figures to FILE instead, or - for standard output: a header and "
                     "one row, under the names of the columns of study --quality"},
        })};

const CommandHelp Help{
    .description =
        "Trains the learner of SECOND as tictactoe-learner does when started in that second, "
        "for B test blocks, and judges how it plays against every opponent, exactly, over "
        "the whole game tree: against an opponent that moves at random, the shares of its "
        "games won, drawn and lost; against the worst opponent, whether it is beaten and in "
        "how few moves; and against perfect play, on every position it can reach against some "
        "opponent, where it "
        "misses a win or throws a draw away. A random mover and a perfect player stand "
        "beside it for the scale.",
    .notes =
        "The learner plays its greedy move and learns nothing while it is judged. Its test "
        "games are two games played five times each, so their score can be 100 % while a "
        "random mover beats it.",
    .examples = {"tictactoe-lab evaluate 1767225619", "tictactoe-lab evaluate 1767225702 --list",
                 "tictactoe-lab evaluate 1767225600 --blocks 30 --csv -"},
};

int evaluate(const EvaluateOptions& options, const Environment& environment) {
    // The list belongs to the text form, which --csv replaces, so the pair is refused rather than
    // one of them dropped in silence.
    if (options.list && options.csvPath) {
        throw cli::UsageError("evaluate", "--list and --csv go apart");
    }
    const TrainingSettings& settings = options.settings;
    // The target is resolved here, ahead of the training, so that a FILE that is refused costs no
    // wait. It stays empty without --csv, and that emptiness picks the form of output further
    // down.
    std::optional<cli::OutputTarget> target;
    if (options.csvPath) {
        target = cli::OutputTarget::resolve(*options.csvPath);
        cli::refuseStandardOutputAgain("evaluate", "--csv", *target, environment.outDescriptor);
    }
    const auto blocks = static_cast<std::int32_t>(options.blocks);
    const std::unique_ptr<Learner> learner = trainedLearner(options.second, blocks, settings);
    // The judge is a temporary that works on the learner held above; the evaluation outlives it
    // and serves both forms of output.
    const Evaluation evaluation = LearnerJudge(*learner).evaluate();
    if (target) {
        cli::CommandFile file(*target, environment.out, nullptr);
        // The pool size and the settings are taken from the trained learner rather than from the
        // options, so the row describes the learner that was judged.
        file.write(study::judgedLearnerCsv(options.second,
                                           static_cast<std::uint32_t>(learner->pool.size()), blocks,
                                           learner->settings, qualityOf(evaluation)));
        // Nothing may be written to the file after the commit, and the return keeps the text off
        // standard output, where a CSV sent to "-" would otherwise be mixed with it.
        file.commit();
        return 0;
    }
    std::string text = explain::learnerHeading(options.second, blocks, *learner) + "\n" +
                       explain::evaluationText(options.second, evaluation);
    // The mistakes come from the same evaluation as the figures, so the list needs no second
    // judging.
    if (options.list) {
        text += explain::mistakesText(evaluation);
    }
    environment.out << text;
    cli::finishOutput(environment.out);
    return 0;
}

}  // namespace

const Command EvaluateCommand = cli::commandOf<Line, Help, evaluate>(
    "evaluate", "judge a trained learner against every opponent, exactly");

}  // namespace ttt::lab
