#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ttt::lab {

// A file that cannot be written: the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that appears whole or not at all. Its text goes to a new temporary file in the
// target's folder, which commit() renames over the target: a failed or interrupted write
// leaves no partial file, and an existing file stays as it was. A target that exists and
// is not a regular file (a terminal, /dev/stdout, a pipe) is written in place instead.
class OutputFile {
public:
    // Opens the temporary file at once, so that a missing folder or a folder without
    // permission shows before any work. Throws FileError.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }

    // Throws FileError.
    void write(std::string_view text);

    // Completes the file: flushes it to the disk and renames it into place. Throws
    // FileError, and then the target is as it was.
    void commit();

    // The temporary file's name as a C string, or an empty string; it stays valid while
    // the object lives, for a signal handler that removes the file on the way out.
    const char* temporaryPath() const { return temporary_.c_str(); }

private:
    [[noreturn]] void fail(int error) const;
    void discard();

    std::string path_;
    std::string target_;     // path_ with a link followed: what the rename replaces
    std::string temporary_;  // none once renamed or removed
    int descriptor_ = -1;
    bool inPlace_ = false;
};

}  // namespace ttt::lab
