/*
 * Lists the CSV study files of one folder and turns chosen ones into summaries and comparisons as
 * JSON. StudyFolder checks each requested name and gives its path; summaryJson and comparisonJson
 * hand such paths to the study readers and answer with texts, figures and SVG pictures. The
 * listing is kept between looks, and a look reads again only files that are new or changed. One
 * mutex, taken in listing, covers the kept entries, the last text and its version. Messages pass
 * through relative, so that they name files as the page does.
 */
#include "web/studies.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "cli/format.h"
#include "study/comparison.h"
#include "study/coverage.h"
#include "study/report.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::web {

namespace fs = std::filesystem;

namespace {

// How long a look at the folder stands for the pages that ask.
constexpr std::chrono::milliseconds LookInterval{500};
// The most threads that read the files of a look, beside the one that looks.
constexpr std::size_t ReadingThreads = 7;
// Counted in bytes, not letters: a name with letters beyond ASCII reaches it sooner.
constexpr std::size_t LongestNewName = 200;
// A name of the folder's files that a request gives, in bytes at most.
constexpr std::size_t LongestName = 4'096;

// The bare name ".csv" does not pass, and case matters: a.csv does, A.CSV does not.
bool endsInCsv(const std::string& name) {
    return name.size() > 4 && name.ends_with(".csv");
}

// Whether `path`, absolute and with its links resolved, lies within `folder`, also so.
bool within(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, not characters, so /data/studies2/a.csv is not within
    // /data/studies although its text begins alike. The folder itself does not count as within
    // itself.
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end() && at != path.end();
}

Json runsJson(const study::RunsStudied& runs) {
    return {{"runs", runs.runs},
            {"blocks", runs.blocks},
            {"first", runs.first},
            {"last", runs.last},
            {"ranges", runs.ranges},
            {"settings", settingsJson(runs.settings)},
            {"settingsText", settingsText(runs.settings)}};
}

// "runs" is the size of the whole study and "read" the number of its runs found; shardedStudies
// adds up the second and compares it with the first.
Json studyReadJson(const study::StudyRead& read) {
    return {{"first", read.study.first},
            {"runs", read.study.runs},
            {"shards", read.study.shards},
            {"settingsText", settingsText(read.settings)},
            {"read", read.runs}};
}

// What summarize finds in one file, for the list: or its message.
Json fileEntry(const StudyFolder& folder, const std::string& name, const fs::path& path,
               std::uintmax_t size) {
    // Name and size are set before the reading, so a file that cannot be read still has its place
    // in the list, with an "error".
    Json entry{{"name", name}, {"bytes", size}};
    // readListing also calls this on helper threads, where an exception that left the thread's
    // function would end the program; so these faults become part of the entry.
    try {
        const study::StudiesRead read = study::readStudies({path.string()});
        entry.update(runsJson(read.runs));
        entry["quality"] = read.statistics.quality();
        entry["rows"] = read.rows;
        Json studies = Json::array();
        for (const study::StudyRead& seen : read.completeness.studies) {
            studies.push_back(studyReadJson(seen));
        }
        entry["studies"] = studies;
        // A part of a sharded study: which shard its first run is of.
        if (read.completeness.studies.size() == 1) {
            // A file that holds several studies gets no "shard", and shardedStudies passes over
            // it.
            const study::StudyIdentity& whole = read.completeness.studies.front().study;
            if (whole.shards > 1) {
                entry["shard"] = study::shardOf(whole, read.runs.first);
            }
        }
    } catch (const study::CsvFault& fault) {
        entry["error"] = folder.relative(fault.what());
    } catch (const std::bad_alloc&) {
        entry["error"] = "the server ran out of memory for this file";
    }
    return entry;
}

// The parts of each sharded study among the files, each study once, as the list shows
// them: which files hold its parts, how many parts and runs are present, and whether the
// study is whole.
Json shardedStudies(const Json& files) {
    struct Gathered {
        Json study;
        std::vector<std::string> names;
        std::vector<std::uint32_t> shards;
        std::uint64_t runs = 0;
    };
    std::vector<Gathered> gathered;
    for (const Json& file : files) {
        if (!file.contains("shard")) {
            continue;
        }
        const Json& seen = file["studies"][0];
        // Files belong together only when all six values agree; the same study with another number
        // of blocks is gathered apart.
        Json key = {{"first", seen["first"]},   {"runs", seen["runs"]},
                    {"shards", seen["shards"]}, {"settingsText", seen["settingsText"]},
                    {"blocks", file["blocks"]}, {"quality", file["quality"]}};
        auto found = std::find_if(gathered.begin(), gathered.end(),
                                  [&](const Gathered& g) { return g.study == key; });
        if (found == gathered.end()) {
            found = gathered.insert(gathered.end(),
                                    Gathered{.study = key, .names = {}, .shards = {}, .runs = 0});
        }
        found->names.push_back(file["name"]);
        found->shards.push_back(file["shard"]);
        // Runs are added for every file, so a part present twice counts its runs twice, while its
        // shard counts once below.
        found->runs += seen["read"].get<std::uint64_t>();
    }
    Json studies = Json::array();
    for (Gathered& g : gathered) {
        std::sort(g.shards.begin(), g.shards.end());
        // unique needs the sorted order: shards 1, 2, 2 give 2 parts. Only the count is used; the
        // tail of the vector is left over.
        const auto parts = static_cast<std::uint64_t>(
            std::unique(g.shards.begin(), g.shards.end()) - g.shards.begin());
        const std::uint64_t shards = g.study["shards"];
        const std::uint64_t runs = g.study["runs"];
        Json study = g.study;
        study["files"] = g.names;
        study["parts"] = parts;
        study["runsPresent"] = g.runs;
        // Both tests are needed: with all 4 of 4 parts but 390 of 400 runs, a part is incomplete
        // and the study is not whole.
        study["whole"] = parts == shards && g.runs == runs;
        study["text"] = cli::grouped(parts) + " of " + cli::grouped(shards) + " parts present, " +
                        cli::grouped(g.runs) + " of " + cli::grouped(runs) + " runs";
        studies.push_back(study);
    }
    return studies;
}

// A study reader's work on the files, its faults refused with their messages.
template <typename Read>
auto readOrRefuse(const StudyFolder& folder, const Read& read) {
    // Only CsvFault becomes a 422 answer; other exceptions pass through to the caller.
    try {
        return read();
    } catch (const study::CsvFault& fault) {
        throw Refusal(422, folder.relative(fault.what()), "file");
    }
}

// The runs missing from the studies read: refused unless `partial`, and then the lines
// that say which, and the notes on files that do not name their study.
Json completenessJson(const StudyFolder& folder, const study::Completeness& found, bool partial) {
    // Thrown before any text or picture is made, so missing runs never yield a result unless the
    // request asked for a partial one.
    if (!found.missing.empty() && !partial) {
        Refusal refusal(422, folder.relative(study::missingRunsRefusal(found)), "partial");
        throw refusal;
    }
    Json notes = Json::array();
    for (const std::string& name : found.unnamed) {
        notes.push_back(cli::quoted(folder.relative(name)) +
                        " does not name the study its runs were made for, so runs missing "
                        "from it cannot be found");
    }
    return {{"partial", folder.relative(study::partialNotes(found))}, {"notes", notes}};
}

// The sign is written for gains too: 1.5 gives +1.50 and -0.25 gives -0.25.
std::string signed2(double value) {
    return cli::format("%+.2f", value);
}

// A difference of group g from the first, in words and in figures.
Json differenceJson(const study::Comparison& comparison, std::size_t g, bool randomLoss) {
    // Expects g of 1 or more, as group 0 is the one compared against, and labels already made
    // relative by comparisonJson.
    const std::string what = randomLoss ? "the share of games that a random opponent wins"
                                        : "the share of test games not lost";
    Json json{{"group", study::groupName(g)}, {"randomLoss", randomLoss}};
    const std::optional<study::MeanDifference> d =
        study::lastBlockDifference(comparison, g, randomLoss);
    const std::string against = "Group " + study::groupName(g) + " (" + comparison.groups[g].label +
                                ") against group 1, in " + what;
    // Here the figures are left out of the JSON altogether, so a reader must not count on
    // "difference" or "p" being there.
    if (!d) {
        json["words"] = against + ": too few runs for a test.";
        return json;
    }
    json.update({{"difference", d->difference},
                 {"low", d->low},
                 {"high", d->high},
                 {"p", d->p},
                 {"test", d->test},
                 {"varies", d->varies}});
    std::string words = against + ": " + signed2(d->difference) + " points on average";
    if (!d->varies) {
        words += d->difference == 0.0
                     ? ", and no run differs: no difference at all."
                     : ", and every run differs by the same: there is nothing to test it against.";
    } else {
        // A bound of exactly 0 counts as holding 0. An interval from 0.40 to 2.10 leaves 0 out;
        // one from -0.30 to 1.20 holds it.
        const bool excludesZero = d->low > 0.0 || d->high < 0.0;
        words += ", 95 % confidence interval " + signed2(d->low) + " to " + signed2(d->high) +
                 " (" + std::string(d->test) + ", " +
                 (d->p < 0.0001 ? std::string("p < 0.0001") : cli::format("p = %.4f", d->p)) +
                 "). " +
                 (excludesZero ? "The interval leaves out 0: these runs show a difference."
                               : "The interval holds 0: these runs show no clear difference.");
    }
    json["words"] = words;
    return json;
}

}  // namespace

// canonical throws if the folder does not exist. With its links resolved here, the folder can be
// compared with resolved file paths in within.
StudyFolder::StudyFolder(const fs::path& folder) : folder_(fs::canonical(folder)) {
    prefix_ = folder_.string();
    // The closing slash keeps relative from cutting into a sibling such as /data/studies2; the
    // root folder already ends in one.
    if (!prefix_.ends_with('/')) {
        prefix_ += '/';
    }
}

// Checks the text of the name first and the disk after, so a malformed name never reaches the file
// system. The lambda refuse always throws, so the code after a call of it does not run.
fs::path StudyFolder::fileNamed(const std::string& name) const {
    const auto refuse = [&](const std::string& why) {
        throw Refusal(400, "'file' " + why + ": " + cli::quoted(cli::printable(name)), "file");
    };
    if (name.empty() || name.size() > LongestName) {
        refuse("must name a file of the folder, within " + std::to_string(LongestName) + " bytes");
    }
    std::size_t start = 0;
    for (;;) {
        // Without a further slash, find gives npos and min turns it into the end of the name.
        // "a//b.csv", "/b.csv" and "a/" fail on an empty part, "a/../b.csv" on the part that
        // begins with a dot.
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (end == start || name[start] == '.') {
            refuse("is a path of names, none empty nor beginning with a dot");
        }
        if (end == name.size()) {
            break;
        }
        start = end + 1;
    }
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) {
        refuse("may hold neither a NUL nor a backslash");
    }
    if (!endsInCsv(name)) {
        refuse("must end in .csv");
    }
    const fs::path path = folder_ / name;
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    // is_regular_file sets error anew, so it is tested both before the call, for canonical, and
    // after it.
    if (error || !fs::is_regular_file(resolved, error) || error) {
        throw Refusal(
            404, "there is no study file " + cli::quoted(cli::printable(name)) + " in the folder",
            "file");
    }
    // The text can be in order and still lead elsewhere through a symbolic link; only the resolved
    // path shows that.
    if (!within(resolved, folder_)) {
        refuse("leads out of the folder");
    }
    // The unresolved path is returned, so a reader's message carries the folder's prefix and the
    // requested name, and relative can cut it back to that name.
    return path;
}

// One bad name refuses the whole request, and at least one file is required, so the readers never
// get an empty list from here.
std::vector<std::string> StudyFolder::filesNamed(const Params& params) const {
    std::vector<std::string> paths;
    const auto [from, to] = params.equal_range("file");
    for (auto at = from; at != to; ++at) {
        paths.push_back(fileNamed(at->second).string());
    }
    if (paths.empty()) {
        throw Refusal(400, "name a study file with 'file'", "file");
    }
    return paths;
}

std::string StudyFolder::relative(const std::string& message) const {
    std::string text = message;
    // After an erase the search goes on from the same place, where the following text has moved
    // up; every occurrence is removed.
    for (std::size_t at = 0; (at = text.find(prefix_, at)) != std::string::npos;) {
        text.erase(at, prefix_.size());
    }
    return text;
}

std::pair<std::uint64_t, std::shared_ptr<const std::string>> StudyFolder::listing() {
    const std::lock_guard lock(mutex_);
    // Taken after the lock: a caller that waited for another's look then finds lastLook_ fresh and
    // shares its result.
    const auto now = std::chrono::steady_clock::now();
    if (!last_ || now - lastLook_ >= LookInterval) {
        std::string text = readListing();
        // The version moves only when the text differs, so an equal version means an unchanged
        // list. A new string is made each time, and callers that hold the old one keep it intact.
        if (!last_ || text != *last_) {
            ++version_;
            last_ = std::make_shared<const std::string>(std::move(text));
        }
        // The clock is read again after the look, so the interval runs from its end; a look slower
        // than the interval would otherwise be stale at once.
        lastLook_ = std::chrono::steady_clock::now();
    }
    return {version_, last_};
}

// The caller must hold mutex_, as this reads and replaces files_. It walks the folder, takes over
// the entries of unchanged files, reads the rest and joins all into one JSON text.
std::string StudyFolder::readListing() {
    // The files, each with how it is now: one stat each, through a link.
    struct Found {
        std::string name;
        struct stat status {};
        bool read = false;  // whether it must be read (again)
    };
    std::vector<Found> found;
    std::uint64_t more = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder_, fs::directory_options::skip_permission_denied,
                                          error);
    // increment sets or clears error itself, so only a failed step ends the walk, not a failed
    // check of a single entry in the body.
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        const std::string leaf = entry.path().filename().string();
        if (leaf.starts_with('.')) {
            // Hidden, as the temporary files of a study being written are.
            if (entry.is_directory(error)) {
                // Without this the walk would go into the hidden folder and list files whose names
                // fileNamed refuses.
                walk.disable_recursion_pending();
            }
            continue;
        }
        if (!endsInCsv(leaf) || entry.is_directory(error)) {
            continue;
        }
        // A link that is broken or leads out of the folder is left out, in keeping with fileNamed,
        // which refuses it.
        if (entry.is_symlink(error)) {
            const fs::path resolved = fs::canonical(entry.path(), error);
            if (error || !within(resolved, folder_)) {
                error.clear();
                continue;
            }
        }
        // Relative to the folder and with forward slashes, the form that fileNamed takes back from
        // a request.
        Found file{.name = entry.path().lexically_relative(folder_).generic_string()};
        if (::stat(entry.path().c_str(), &file.status) != 0 || !S_ISREG(file.status.st_mode)) {
            continue;
        }
        // Files beyond the bound are not read, only counted for "more".
        if (found.size() == MostListed) {
            ++more;
            continue;
        }
        found.push_back(std::move(file));
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });

    // The files new or changed since the last look are read again, on a few threads.
    std::map<std::string, Read> kept;
    // Pointers into kept stay valid while it grows, since a map does not move its elements; names
    // points into found, which no longer changes.
    std::vector<Read*> toRead;
    std::vector<std::string*> names;
    for (Found& file : found) {
        // A file counts as unchanged only when size, time and inode all agree, so one replaced by
        // another of equal size is noticed by its inode. The time is in nanoseconds: 5 s and 250
        // ns give 5,000,000,250.
        const Read now{
            .size = static_cast<std::uintmax_t>(file.status.st_size),
            .changed = file.status.st_mtim.tv_sec * 1'000'000'000LL + file.status.st_mtim.tv_nsec,
            .identity = static_cast<std::uint64_t>(file.status.st_ino)};
        const auto old = files_.find(file.name);
        Read& read = kept[file.name];
        if (old != files_.end() && old->second.size == now.size &&
            old->second.changed == now.changed && old->second.identity == now.identity) {
            // Moved, not copied: files_ is replaced as a whole below, which also forgets files
            // that are gone.
            read = std::move(old->second);
        } else {
            read = now;
            toRead.push_back(&read);
            names.push_back(&file.name);
        }
    }
    std::atomic<std::size_t> next = 0;
    const auto readSome = [&] {
        // The atomic counter gives each index to one thread only, so each writes to its own Read
        // and needs no lock. Nothing called here may take mutex_, which listing holds throughout.
        for (std::size_t f; (f = next++) < toRead.size();) {
            Read& read = *toRead[f];
            read.entry = fileEntry(*this, *names[f], folder_ / *names[f], read.size);
            read.text = read.entry.dump();
        }
    };
    {
        // One helper for each full 64 files, within ReadingThreads and the hardware threads less
        // one: 200 files on 8 threads get 3 helpers, fewer than 64 get none. hardware_concurrency
        // may return 0, hence the max.
        const unsigned helpers = std::min<unsigned>(
            std::max(1u, std::thread::hardware_concurrency()) - 1,
            static_cast<unsigned>(std::min<std::size_t>(toRead.size() / 64, ReadingThreads)));
        // A jthread joins when it is destroyed, so at the end of this block all reading is done
        // and the entries can be used.
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < helpers; ++t) {
            threads.emplace_back(readSome);
        }
        readSome();
    }
    files_ = std::move(kept);

    // Joined by hand from the kept texts, so that unchanged entries are not written out again. An
    // empty folder gives an empty array for both "files" and "sharded", and 0 for "more".
    std::string text = "{\"files\":[";
    Json parts = Json::array();
    for (const auto& [name, read] : files_) {
        // The text ends in a bracket only before the first entry, as every entry ends in a brace;
        // later ones get their comma.
        if (text.back() != '[') {
            text += ',';
        }
        text += read.text;
        if (read.entry.contains("shard")) {
            parts.push_back(read.entry);
        }
    }
    return text + "],\"sharded\":" + shardedStudies(parts).dump() +
           ",\"more\":" + std::to_string(more) + "}";
}

// Looks at the name alone, not at whether such a file exists. Unlike fileNamed it allows no
// subfolder.
void checkNewFileName(const std::string& name) {
    const auto refuse = [&](const std::string& why) {
        throw Refusal(400, "'file' " + why + ", not " + cli::quoted(cli::printable(name)), "file");
    };
    if (name.empty() || name.size() > LongestNewName) {
        refuse("must be a name of 1 to " + std::to_string(LongestNewName) + " bytes");
    }
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        refuse("must be a plain name in the folder, without / or \\");
    }
    // The listing passes over such names, so the new file would not show in it.
    if (name.starts_with('.')) {
        refuse("may not begin with a dot");
    }
    if (!endsInCsv(name)) {
        refuse("must end in .csv");
    }
}

Json summaryJson(const StudyFolder& folder, const std::vector<std::string>& paths, bool partial) {
    const study::StudiesRead read = readOrRefuse(folder, [&] { return study::readStudies(paths); });
    Json json = completenessJson(folder, read.completeness, partial);
    json.update(runsJson(read.runs));
    const std::string closing = study::rowsRead(read.rows, paths.size());
    // The notes on missing runs head the text, so a partial summary says so before its figures.
    json["text"] = json["partial"].get<std::string>() +
                   study::summaryText(read.statistics, read.runs, "", closing);
    json["svg"] = study::learningCurveSvg(read.statistics, read.runs, false);
    json["quality"] = read.statistics.quality();
    for (const auto& [name, mark] :
         {std::pair{"worst", read.statistics.worst()}, std::pair{"best", read.statistics.best()}}) {
        // Without a mark the key is left out, not set to null.
        if (mark) {
            json[name] = {{"second", mark->second}, {"percent", mark->percent}};
        }
    }
    return json;
}

Json comparisonJson(const StudyFolder& folder, const std::vector<std::string>& paths,
                    const Setting* by, bool partial) {
    study::Comparison comparison =
        readOrRefuse(folder, [&] { return study::readComparison(paths, by); });
    // The groups named as the page names their files, before their names are fitted to the
    // text's and the picture's room.
    for (study::ComparedGroup& group : comparison.groups) {
        group.label = folder.relative(group.label);
        group.place = folder.relative(group.place);
    }
    Json json = completenessJson(folder, comparison.completeness, partial);
    // The texts are made after the labels were shortened above, and relative then removes the
    // prefix wherever else the text has it.
    json["text"] = json["partial"].get<std::string>() +
                   folder.relative(study::comparisonText(
                       comparison, study::rowsRead(comparison.rows, paths.size())));
    json["svg"] = study::comparisonSvg(comparison);
    json["blocks"] = comparison.blocks;
    json["quality"] = comparison.quality;
    Json groups = Json::array();
    for (std::size_t g = 0; g < comparison.groups.size(); ++g) {
        const study::ComparedGroup& group = comparison.groups[g];
        groups.push_back({{"name", study::groupName(g)},
                          {"label", group.label},
                          {"runs", group.finals.size()},
                          {"settings", settingsJson(group.settings)}});
    }
    json["groups"] = groups;
    Json differences = Json::array();
    // Starts at 1, as each later group is set against the first. Three groups give two
    // differences, or four when quality is known: for each group the games not lost, then the
    // random opponent's wins.
    for (std::size_t g = 1; g < comparison.groups.size(); ++g) {
        differences.push_back(differenceJson(comparison, g, false));
        if (comparison.quality) {
            differences.push_back(differenceJson(comparison, g, true));
        }
    }
    json["differences"] = differences;
    return json;
}

}  // namespace ttt::web
