/*
 * Trains a learner and explains its play in one of several views: its two games and its policy,
 * one position in short or at length, one subject of its pool, or its course over the blocks.
 * Control runs from explain, which has checkTogether refuse options that clash and resolves the
 * picture's target, to shown, which trains, picks the view and returns text and picture as
 * strings. explain then writes both. As nothing is printed while shown works, a usage error found
 * there, even after the training, leaves no partial output behind.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/colour.h"
#include "cli/command.h"
#include "cli/command_file.h"
#include "cli/format.h"
#include "driver/judging.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/evaluation_text.h"
#include "explain/evidence_text.h"
#include "explain/games_now.h"
#include "explain/learner_options.h"
#include "explain/learner_text.h"
#include "explain/narration.h"
#include "explain/notation.h"
#include "explain/picture.h"
#include "explain/timeline.h"
#include "lab/lab.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;
using cli::OutputTarget;
using cli::quoted;
using cli::UsageError;

namespace {

// Many members are optional so that the code can tell an option that was given from one left out,
// even when the value equals the default: --depth 3 asks for formulas, while no --depth and no
// --tree asks for none. checkTogether depends on this difference, so defaults are filled in later,
// in shown.
struct ExplainOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    TrainingSettings settings;
    std::optional<std::string> board;
    std::optional<std::uint32_t> top;    // only with --board: its long form
    std::optional<std::uint32_t> depth;  // none: 3, and only with --tree
    bool tree = false;
    bool timeline = false;
    // An optional number, since 0 is a subject like the others and cannot stand for "not given".
    std::optional<std::uint32_t> subject;
    bool all = false;
    std::optional<std::string> colour;
    std::optional<std::string> svgPath;
    // None has the same effect as "own", but lets a --scale without a picture be refused.
    std::optional<std::string> scale;
};

// shown compares the option with "fixed" by its spelling, so a word renamed here must be renamed
// there too.
constexpr std::array<std::string_view, 2> ScaleWords{"own", "fixed"};

// The records of each cell that the long form of --board shows with --all.
constexpr std::uint32_t AllTop = 1;
// The threads of a timeline, training and judging; more would wait for the training.
constexpr unsigned MostJudgingThreads = 4;
// The help of --depth states this number in its text, so the two must change together.
constexpr std::uint32_t DefaultDepth = 3;

// The parser can check a value against fixed bounds and words alone. What depends on other options
// is left to checkTogether, and what depends on the trained learner to shown: --subject is held
// here to the largest pool there can be, and later to the pool that this learner has.
const CommandLine<ExplainOptions> Line{
    "explain",
    explain::withSettings<ExplainOptions>(
        {explain::learnersSecond<ExplainOptions>(), explain::learnersBlocks<ExplainOptions>()},
        {
            {.name = "--board",
             .valueName = "POSITION",
             .field = fieldOf<&ExplainOptions::board>(),
             .help = "explain this position instead, on one screen: three rows of three of . "
                     "(empty), C (the teacher) and A (the learner), top row first, split by /, "
                     "as .A./.C./..."},
            {.name = "--top",
             .valueName = "K",
             .field = fieldOf<&ExplainOptions::top>(),
             .help = "with --board, at length: every cell's K best and K worst pieces of "
                     "evidence, {range} (--all: the best and the worst)",
             .range = {1, 100}},
            {.name = "--depth",
             .valueName = "D",
             .field = fieldOf<&ExplainOptions::depth>(),
             .help = "show the formulas of --tree to D levels, deeper parts as their pool "
                     "index #N, {range} (default 3); gives --tree",
             .range = {1, 20}},
            {.name = "--subject",
             .valueName = "N",
             .field = fieldOf<&ExplainOptions::subject>(),
             .help = "show instead subject N of the pool, a feature of the board: what it means "
                     "in the board's terms, where it holds and its records on each cell",
             .range = {0, MostSubjects - 1}},
            {.name = "--tree",
             .valueName = {},
             .field = fieldOf<&ExplainOptions::tree>(),
             .help = "with --subject or --board at length, also each subject's formula as the "
                     "pool built it, of other subjects #N"},
            {.name = "--timeline",
             .valueName = {},
             .field = fieldOf<&ExplainOptions::timeline>(),
             .help = "show instead how it got there: at the close of every test block up to B, "
                     "its score, its figures against every opponent (see evaluate), its answer "
                     "to the teacher's b2 and its own opening move"},
            {.name = "--all",
             .valueName = {},
             .field = fieldOf<&ExplainOptions::all>(),
             .help = "list every position where its policy errs, not the first few; with "
                     "--board, show it at length"},
            {.name = "--color",
             .valueName = "WHEN",
             .field = fieldOf<&ExplainOptions::colour>(),
             .help = "shade each score board by score, blue for the lowest to orange for the "
                     "highest: auto (on a terminal, unless NO_COLOR is set), always or never "
                     "(default auto)",
             .words = cli::ColourWords},
            {.name = "--svg",
             .valueName = "FILE",
             .field = cli::svgFileFieldOf<&ExplainOptions::svgPath>(),
             .help = "draw its games as small boards shaded by score, or with --timeline its "
                     "curves, as an SVG picture into FILE ('-' for standard output)",
             .expected = cli::SvgNameForms},
            {.name = "--scale",
             .valueName = "SCALE",
             .field = fieldOf<&ExplainOptions::scale>(),
             .help = "with --svg, shade each board on its own scale, from its lowest score to "
                     "its highest (own), or all on one, from -2 to +2, for pictures to compare "
                     "(fixed) (default own)",
             .words = ScaleWords},
        })};

// The examples are command lines that must pass checkTogether: the third may use --tree because
// --top puts --board at length.
const CommandHelp Help{
    .description =
        "Trains the learner of SECOND as tictactoe-learner does when started in that second, "
        "for B test blocks, and shows why it moves as it does: the two games it would play "
        "against its teacher if a test game began now, each of its moves with every empty "
        "cell's score (its best plus its worst evidence) and outcome under perfect play, and "
        "why it takes its cell over the runner-up; then its policy: over every position it "
        "can reach against its teacher, where its move throws away a draw, and over every "
        "position it can reach against some opponent, where it misses a win or throws a draw "
        "away. With --board, one position on one screen: why it takes its cell over the "
        "runner-up, in the cells that settle each piece of evidence; with --top or --all, "
        "every cell's evidence.",
    .notes =
        "Cells are named a, b, c from the left and 1, 2, 3 from the top: a1 is the top "
        "left cell, b2 the centre. The cell taken stands in brackets.",
    .examples = {"tictactoe-lab explain 1767225660",
                 "tictactoe-lab explain 1767225660 --board .../.C./...",
                 "tictactoe-lab explain 1767225660 --board .../.C./... --top 3 --tree",
                 "tictactoe-lab explain 1767225660 --subject 3265"},
};

// The position of --board, checked. Throws UsageError.
Board boardOption(const std::string& text) {
    // No value means that the text is not in the form of a position at all, so the message repeats
    // the form.
    const std::optional<Board> board = explain::parsePosition(text);
    if (!board) {
        throw UsageError("explain",
                         "'--board' must be three rows of . C A split by /, not " + quoted(text));
    }
    // The text is well formed here, but the learner may still never have to move on such a board.
    // whyNotFaced then gives the reason, worded to follow the quoted position in the sentence.
    if (const auto why = explain::whyNotFaced(*board)) {
        throw UsageError("explain", "--board " + quoted(text) + " " + *why);
    }
    return *board;
}

// Refuses options that do not go together. Throws UsageError.
void checkTogether(const ExplainOptions& options) {
    // The views, of which one at most is given, each named as it was given.
    std::vector<std::string> views;
    // The order of the pairs fixes the order of the names in the message, whatever their order on
    // the command line.
    for (const auto& [given, name] : {std::pair{options.board.has_value(), "--board"},
                                      std::pair{options.subject.has_value(), "--subject"},
                                      std::pair{options.timeline, "--timeline"}}) {
        if (given) {
            views.emplace_back(name);
        }
    }
    // Two views give "--board and --timeline go apart"; all three give "--board, --subject and
    // --timeline go apart". The choice below covers no other count, so a fourth view would need a
    // longer form.
    if (views.size() > 1) {
        throw UsageError("explain",
                         (views.size() == 2 ? views[0] + " and " + views[1]
                                            : views[0] + ", " + views[1] + " and " + views[2]) +
                             " go apart");
    }
    if (options.top && !options.board) {
        throw UsageError("explain", "--top goes with --board");
    }
    if (options.top && options.all) {
        throw UsageError("explain", "--top and --all go apart");
    }
    // --top alone is enough, as --top without --board has been refused above. --all has to be
    // paired with --board, because by itself it lengthens the list of the default view.
    const bool atLength = options.top || (options.board && options.all);
    // Either option asks for formulas. If both were given, the message names --tree.
    const char* tree = options.tree ? "--tree" : "--depth";
    // The short page of a position shows no formulas, so --board alone does not satisfy this.
    if ((options.tree || options.depth) && !options.subject && !atLength) {
        throw UsageError("explain", std::string(tree) +
                                        " goes with --subject, or with --board and --top or --all");
    }
    // At most one view is left after the check above, so the order of these tests does not matter.
    // Null stands for the default view, the games and the policy.
    const char* view = options.board      ? "--board"
                       : options.subject  ? "--subject"
                       : options.timeline ? "--timeline"
                                          : nullptr;
    // --all has a meaning in the default view and with --board, so it clashes with --subject and
    // --timeline alone.
    if (options.all && view != nullptr && !options.board) {
        throw UsageError("explain", std::string("--all and ") + view + " go apart");
    }
    // The condition ensures that `view` is not null when it is added to the message.
    if (options.svgPath && (options.board || options.subject)) {
        throw UsageError("explain", std::string("--svg and ") + view + " go apart");
    }
    // The scale concerns shaded boards, while a timeline's picture is made of curves. With
    // --timeline the message says so even if --svg is missing too, since adding --svg would not
    // help.
    if (options.scale && (!options.svgPath || options.timeline)) {
        throw UsageError("explain", options.timeline ? "--scale and --timeline go apart"
                                                     : "--scale goes with --svg");
    }
}

// What explain shows: its text, and the picture of --svg.
struct Shown {
    std::string text;
    // Empty when no picture was asked for, and in the views of a position or a subject, which have
    // none.
    std::string picture;
};

// Makes the chosen view. The branches go from the views that need the least to those that need the
// most: a timeline trains its own learner, a subject and the short page need a trained learner,
// and the rest need its evaluation over the game tree as well. Throws UsageError for a bad
// position, before the training, or for a subject outside the pool, after it.
Shown shown(const ExplainOptions& options, bool colour, unsigned hardwareThreads) {
    // The position is checked first, so that a mistyped one is reported without waiting for the
    // training.
    const std::optional<Board> board =
        options.board ? std::optional(boardOption(*options.board)) : std::nullopt;
    const auto blocks = static_cast<std::int32_t>(options.blocks);
    // --tree alone gives 3, --depth 5 gives 5 with or without --tree, and neither gives no value,
    // which leaves the formulas out.
    const std::optional<int> depth =
        options.tree || options.depth
            ? std::optional(static_cast<int>(options.depth.value_or(DefaultDepth)))
            : std::nullopt;
    const TrainingSettings& settings = options.settings;
    // The clamp keeps the count between 2 and 4 before one thread is taken off for the training: 1
    // hardware thread gives 1 judging thread, 3 give 2, and 8 give 3. The lower bound of 2 means
    // that the subtraction cannot reach 0.
    if (options.timeline) {
        // The judging of each block runs beside the training, on the threads that the
        // training leaves.
        const explain::Timeline timeline =
            explain::timelineOf(options.second, blocks,
                                std::clamp(hardwareThreads, 2u, MostJudgingThreads) - 1, settings);
        return {.text = explain::learnerHeading(options.second, blocks, *timeline.learner) + "\n" +
                        explain::timelineText(timeline.rows),
                .picture = options.svgPath ? explain::timelineSvg(options.second, timeline.rows)
                                           : std::string()};
    }
    const std::unique_ptr<Learner> learner = trainedLearner(options.second, blocks, settings);
    if (options.subject) {
        // The size of the pool is known once the learner is trained, so this check cannot come
        // sooner. A pool of 3,000 subjects takes 0 to 2999 and refuses 3000.
        if (*options.subject >= learner->pool.size()) {
            throw UsageError("explain", "--subject " + std::to_string(*options.subject) +
                                            " lies outside the pool's 0 to " +
                                            std::to_string(learner->pool.size() - 1));
        }
        return {.text = explain::learnerHeading(options.second, blocks, *learner) + "\n" +
                        explain::subjectExplained(*learner,
                                                  static_cast<PoolIndex>(*options.subject), depth),
                .picture = {}};
    }
    const std::string heading = explain::learnerHeading(options.second, blocks, *learner);
    // The short page returns ahead of the evaluation below, which it does not use, and so spares
    // the judging of the whole tree.
    if (board && !options.top && !options.all) {
        const explain::SubjectsOnBoards subjects(learner->pool);
        return {.text = heading + "\n" + explain::positionPage(*learner, subjects, *board, colour),
                .picture = {}};
    }
    // From here on both views, the position at length and the default one, open with the heading
    // and the summary of this evaluation.
    const Evaluation evaluation = LearnerJudge(*learner).evaluate();
    std::string text = heading + explain::evaluationSummary(options.second, evaluation) + "\n";
    // Here --top or --all was given. With --all there is no count, so AllTop stands in and a cell
    // shows its best and its worst record; --top 3 shows three of both.
    if (board) {
        return {.text = text + explain::positionExplained(
                                   *learner, *board, options.top.value_or(AllTop), depth, colour),
                .picture = {}};
    }
    text += explain::legendText() + "\n";
    // The games are played once and used for the text and the picture, so the two show the same
    // moves and scores.
    const std::vector<explain::GameNow> games =
        explain::testGamesNow(learner->pool, learner->cellTables);
    // An optional without a value is unequal to "fixed", so a missing --scale falls to OwnBoard
    // just as "own" does. policyText gets --all as its switch between the first few errors and the
    // full list.
    return {.text = text + explain::gamesNow(games, colour) + "\n" +
                    explain::policyText(*learner, evaluation, options.all),
            .picture = options.svgPath ? explain::gamesSvg(options.second, blocks, games,
                                                           options.scale == "fixed"
                                                               ? explain::ScoreScale::Fixed
                                                               : explain::ScoreScale::OwnBoard)
                                       : std::string()};
}

int explain(const ExplainOptions& options, const Environment& environment) {
    // This must come before shown, which relies on it: its first matching branch wins, so clashing
    // views would otherwise be dropped without a word.
    checkTogether(options);
    // Resolved before the training, so a FILE that is refused costs no wait. It stays empty
    // without --svg, and then no picture is written.
    std::optional<OutputTarget> target;
    if (options.svgPath) {
        target = OutputTarget::resolve(*options.svgPath);
        cli::refuseStandardOutputAgain("explain", "--svg", *target, environment.outDescriptor);
    }
    // With the picture on standard output, the text goes to standard error, plain.
    const bool pictureToOutput = target && target->kind() == OutputTarget::Kind::StandardOutput;
    std::ostream& textOut = pictureToOutput ? environment.errors : environment.out;
    // Colours are ruled out first when the text goes to standard error, even under --color always.
    const Shown what =
        shown(options, !pictureToOutput && cli::coloursOutput(options.colour, environment),
              environment.hardwareThreads);
    // The picture is complete and committed before the text is printed, so if writing it throws,
    // no text appears that would suggest success.
    if (target) {
        cli::CommandFile picture(*target, environment.out, nullptr);
        picture.write(what.picture);
        picture.commit();
    }
    textOut << what.text;
    // Finishes the stream that the text went to, which is standard error when the picture took
    // standard output.
    cli::finishOutput(textOut);
    return 0;
}

}  // namespace

const Command ExplainCommand =
    cli::commandOf<Line, Help, explain>("explain", "show why a trained learner moves as it does");

}  // namespace ttt::lab
