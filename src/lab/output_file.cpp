#include "lab/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace ttt::lab {

namespace {

// Creates a new file "<folder>/.<name>.tmp-XXXXXX" with six random characters of its own,
// and returns its descriptor, or -1 with errno set. O_EXCL makes sure that the file is new;
// its mode goes through the file-creation mask like that of any new file.
int createTemporary(const std::filesystem::path& target, std::string& temporary) {
    constexpr std::string_view Characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp-";
        for (int i = 0; i < 6; ++i) {
            name += Characters[entropy() % Characters.size()];
        }
        temporary = (target.parent_path() / name).string();
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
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
    descriptor_ = createTemporary(target_, temporary_);
    if (descriptor_ < 0) {
        const int error = errno;
        temporary_.clear();
        fail(error);
    }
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
    if (closed != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        fail(error);
    }
    temporary_.clear();
}

void OutputFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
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
