#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ttt::cli {

// A file that cannot be written: the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wait to open a file in place (a pipe without a reader) was given up.
struct OpenAbandoned {};

// Where a file of the lab goes, found and checked before anything is written: standard
// output ("-"), a file that exists and is not a regular one (a terminal, a pipe, a device),
// which is written in place, or a regular file, new or to be replaced, that appears whole or
// not at all. Links are followed, whether or not the file they lead to exists.
class OutputTarget {
public:
    enum class Kind { StandardOutput, InPlace, NewFile, Replaced };

    // Resolves `path` and checks what can be known before the work: that the folder
    // exists and this user may create a file in it, that an existing file may be written
    // and replaced by this user (not one without write permission, nor another user's in
    // a folder with the sticky bit), and that no loop of links stands in the way. Throws
    // FileError.
    static OutputTarget resolve(const std::string& path);

    Kind kind() const { return kind_; }
    // The path as given, for messages.
    const std::string& path() const { return path_; }
    // The file a write reaches, links followed: what a replacement renames over.
    const std::string& target() const { return target_; }
    // The mode, owner and group of the file that a replacement takes the place of.
    const struct stat& replaced() const { return status_; }

    // Whether two targets are one file, whatever their spelling, links or hard links.
    bool sameFileAs(const OutputTarget& other) const;
    // Whether the target is the file (or pipe, or terminal) open as `descriptor`, or the
    // file at `path`.
    bool isOpenAs(int descriptor) const;
    bool isFileAt(const std::string& path) const;

private:
    // Whether the target exists and is the file of `status`.
    bool isFile(const struct stat& status) const;

    std::string path_;
    std::string target_;
    Kind kind_ = Kind::NewFile;
    // Of the file itself when it exists; of its folder when it is new.
    struct stat status_ {};
};

// A file being written to a target other than standard output. A new or replaced file is
// written under a temporary name in its folder and renamed over the target by commit(): a
// failed or interrupted write leaves no partial file, and an existing file stays as it was
// until then. A replacement keeps the mode of the file it replaces, and its owner and group
// where this user may set them; a new file gets what the file-creation mask gives any new
// file.
class OutputFile {
public:
    // Creates the temporary file, or opens a file written in place. Opening in place may
    // wait, for a pipe's reader; `giveUp`, asked every little while during the wait, ends it
    // when it says so, with OpenAbandoned. Throws FileError.
    explicit OutputFile(
        const OutputTarget& target, const std::function<bool()>& giveUp = [] { return false; });
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throws FileError.
    void write(std::string_view text);

    // Completes the file: flushes it to the disk and renames it into place. Throws
    // FileError, and then the target is as it was.
    void commit();

    // Completes a new or replaced file under a name of its own beside the target, which
    // stays as it was: the target's name with `mark` before its extension ("keep.csv" and
    // "partial" give "keep.partial.csv"), or with "-2", "-3" and so on after the mark when
    // that name is taken. Nothing that exists is replaced. Returns the name. Throws
    // FileError, and then nothing is left.
    std::string commitBeside(std::string_view mark);

    // The temporary file's name, or an empty string; it stays valid while the object lives,
    // for a signal handler that removes the file on the way out.
    const char* temporaryPath() const { return temporary_.c_str(); }

private:
    [[noreturn]] void fail(int error) const;
    void discard();
    // Flushes the temporary file to the disk and closes it.
    void complete();
    // Makes a rename or a link reach the disk with the folder of `path`.
    static void syncFolderOf(const std::string& path);

    OutputTarget target_;
    std::string temporary_;  // empty once renamed or removed, or when written in place
    int descriptor_ = -1;
};

}  // namespace ttt::cli
