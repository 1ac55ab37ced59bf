#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "driver/settings.h"
#include "web/api.h"

namespace ttt::web {

// The CSV files of studies in the folder that the server serves and in its subfolders, as
// the studies page lists them and as its other pages read them.
class StudyFolder {
public:
    // The most files listed: a folder of more lists these and says how many it left out.
    static constexpr std::size_t MostListed = 20'000;

    explicit StudyFolder(const std::filesystem::path& folder);

    // The file that a request names by its name relative to the folder: plain names joined
    // by "/" (none empty nor beginning with a dot, so neither "." nor ".."), the last ending
    // in ".csv", that lead to a regular file within the folder, through links or not.
    // Throws Refusal: 400 for a name that is none of these, 404 for no such file.
    std::filesystem::path fileNamed(const std::string& name) const;

    // The files' paths for the names of a request's `file` values, each checked by
    // fileNamed, one at least. Throws Refusal.
    std::vector<std::string> filesNamed(const Params& params) const;

    // A message of the study readers with the folder's path taken out of its file names, so
    // that it names them as the page does, relative to the folder.
    std::string relative(const std::string& message) const;

    // The list, as the text of its JSON, and its version, which changes when the list does: every
    // file with what summarize finds in it (its runs, blocks, start seconds, settings and whether
    // it holds the quality figures) or summarize's message, and the parts of sharded studies
    // gathered. The folder is looked at again when a half second has passed since the last
    // look; a file is read again only when its size, its time of change or its identity
    // changed.
    std::pair<std::uint64_t, std::shared_ptr<const std::string>> listing();

    const std::filesystem::path& folder() const { return folder_; }

private:
    // What a file held when it was last read, and how it was then: its size, its time of
    // change in nanoseconds and its inode; its entry of the list, and the entry's text.
    struct Read {
        std::uintmax_t size = 0;
        std::int64_t changed = 0;
        std::uint64_t identity = 0;
        Json entry{};
        std::string text{};
    };
    std::string readListing();

    std::filesystem::path folder_;  // absolute, links resolved
    std::string prefix_;            // its path and a "/", as messages begin a file's name
    std::mutex mutex_;
    std::map<std::string, Read> files_;  // by name in the folder
    std::chrono::steady_clock::time_point lastLook_{};
    std::uint64_t version_ = 0;
    std::shared_ptr<const std::string> last_;
};

// Whether `name` may name a new file of the folder, as the form of a study gives it: a plain
// name (no "/"), not beginning with a dot, of 200 bytes at most, ending in ".csv". Throws
// Refusal (400) naming the field "file" otherwise.
void checkNewFileName(const std::string& name);

// What summarize prints of the files, as the page shows it: its text, the learning curve of
// its --svg, the runs and their settings, the worst and the best run. Runs missing from a
// study are refused (422) in summarize's words, unless `partial`; a file that summarize
// refuses is refused (422) with its message. Throws Refusal.
Json summaryJson(const StudyFolder& folder, const std::vector<std::string>& paths, bool partial);

// What compare prints of the files, grouped by `by` (null: by file and settings), as the
// page shows it: its text, its picture of --svg, and at the last block each group's
// difference from the first, with its interval and its test. Throws Refusal as summaryJson.
Json comparisonJson(const StudyFolder& folder, const std::vector<std::string>& paths,
                    const Setting* by, bool partial);

}  // namespace ttt::web
