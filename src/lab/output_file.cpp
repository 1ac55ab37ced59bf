#include "lab/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ttt::lab {

namespace {

// New files get the usual permissions: read and write for all, less the user's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        fail(ENOENT);
    }
    struct stat status {};
    const bool exists = ::stat(path_.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        fail(EISDIR);
    }
    if (exists && !S_ISREG(status.st_mode)) {
        inPlace_ = true;
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (descriptor_ < 0) {
            fail(errno);
        }
        return;
    }
    // A link is followed, so that the file it names is replaced and the link stays.
    std::error_code ignored;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path_, ignored);
    target_ = resolved.empty() ? path_ : resolved.string();
    const std::filesystem::path target(target_);
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".tmp-XXXXXX";
    const std::string pattern = (target.parent_path() / hidden).string();
    if (pattern.size() >= temporary_.size()) {
        fail(ENAMETOOLONG);
    }
    std::memcpy(temporary_.data(), pattern.c_str(), pattern.size() + 1);
    descriptor_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        temporary_[0] = '\0';
        fail(error);
    }
    ::fchmod(descriptor_, newFileMode());
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            discard();
            fail(error);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void OutputFile::commit() {
    if (inPlace_) {
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        if (closed != 0) {
            fail(errno);
        }
        return;
    }
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(descriptor_) != 0 && errno != EINVAL) {
        const int error = errno;
        discard();
        fail(error);
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 || ::rename(temporary_.data(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        fail(error);
    }
    temporary_[0] = '\0';
}

void OutputFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (temporary_[0] != '\0') {
        ::unlink(temporary_.data());
        temporary_[0] = '\0';
    }
}

void OutputFile::fail(int error) const {
    std::string message = "cannot write '";
    message += path_;
    message += "': ";
    message += std::strerror(error);
    throw FileError(message);
}

}  // namespace ttt::lab
