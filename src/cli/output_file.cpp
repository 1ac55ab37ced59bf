#include "cli/output_file.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "cli/format.h"

namespace ttt::cli {

namespace {

// How often a wait for a pipe's reader looks again: 50 ms.
constexpr long ReaderPollNanoseconds = 50'000'000;

// As many links as the kernel follows in one path before it calls it a loop.
constexpr int MostLinks = 40;

[[noreturn]] void failAt(const std::string& path, int error) {
    throw FileError("cannot write " + quoted(path) + ": " + std::strerror(error));
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The name that a write to `path` reaches: every link followed by hand, so that a link to
// a file that does not exist yet leads to where that file will be. Fails with ELOOP
// where opening the path would.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        if (hop == MostLinks) {
            failAt(path, ELOOP);
        }
        std::array<char, PATH_MAX> link{};
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) == link.size()) {
            failAt(path, length < 0 ? errno : ENAMETOOLONG);
        }
        const std::string leadsTo(link.data(), static_cast<std::size_t>(length));
        current = leadsTo.starts_with('/') ? leadsTo : folderOf(current) + "/" + leadsTo;
    }
}

// Checks that this user may create and rename files in `folder`.
void checkFolder(const std::string& path, const std::string& folder) {
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        failAt(path, errno);
    }
}

// Creates a new file beside `target` under a name of its own, ".<name>.tmp-XXXXXX" with
// six random characters, the name cut short where the file system's limit needs it.
// Returns its descriptor, or -1 with errno set. O_EXCL makes sure that the file is new;
// `mode` goes through the file-creation mask, as for any new file.
int createTemporary(const std::string& target, mode_t mode, std::string& temporary) {
    constexpr std::string_view Characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t Added = 1 + std::string_view(".tmp-XXXXXX").size();  // and a dot
    const std::string folder = folderOf(target);
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = (nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX) - Added;
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder;
        name += "/.";
        name += nameOf(target).substr(0, room);
        name += ".tmp-";
        for (int i = 0; i < 6; ++i) {
            name += Characters[entropy() % Characters.size()];
        }
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            temporary = name;
        }
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

}  // namespace

OutputTarget OutputTarget::resolve(const std::string& path) {
    OutputTarget resolved;
    resolved.path_ = path;
    resolved.target_ = path;
    if (path == "-") {
        resolved.kind_ = Kind::StandardOutput;
        return resolved;
    }
    if (path.empty()) {
        failAt(path, ENOENT);
    }
    struct stat& status = resolved.status_;
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            failAt(path, EISDIR);
        }
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            failAt(path, errno);
        }
        if (!S_ISREG(status.st_mode)) {
            resolved.kind_ = Kind::InPlace;
            return resolved;
        }
        resolved.kind_ = Kind::Replaced;
        resolved.target_ = followLinks(path);
        const std::string folder = folderOf(resolved.target_);
        checkFolder(path, folder);
        // In a folder with the sticky bit only the file's owner, the folder's owner and
        // root may rename over the file, though others may be allowed to write it.
        struct stat folderStatus {};
        const uid_t user = ::geteuid();
        if (::stat(folder.c_str(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0 &&
            user != 0 && status.st_uid != user && folderStatus.st_uid != user) {
            throw FileError("cannot replace " + quoted(path) +
                            ": it is another user's, in a folder with the sticky bit");
        }
        return resolved;
    }
    if (errno != ENOENT) {
        failAt(path, errno);
    }
    resolved.kind_ = Kind::NewFile;
    resolved.target_ = followLinks(path);
    const std::string folder = folderOf(resolved.target_);
    if (::stat(folder.c_str(), &status) != 0) {
        failAt(path, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        failAt(path, ENOTDIR);
    }
    checkFolder(path, folder);
    return resolved;
}

bool OutputTarget::sameFileAs(const OutputTarget& other) const {
    if (kind_ == Kind::StandardOutput || other.kind_ == Kind::StandardOutput) {
        return kind_ == other.kind_;
    }
    // A new file is known by its folder and its name, an existing one by itself.
    const bool isNew = kind_ == Kind::NewFile;
    if (isNew != (other.kind_ == Kind::NewFile)) {
        return false;
    }
    return status_.st_dev == other.status_.st_dev && status_.st_ino == other.status_.st_ino &&
           (!isNew || nameOf(target_) == nameOf(other.target_));
}

bool OutputTarget::isFile(const struct stat& status) const {
    return kind_ != Kind::StandardOutput && kind_ != Kind::NewFile &&
           status.st_dev == status_.st_dev && status.st_ino == status_.st_ino;
}

bool OutputTarget::isOpenAs(int descriptor) const {
    struct stat open {};
    return ::fstat(descriptor, &open) == 0 && isFile(open);
}

bool OutputTarget::isFileAt(const std::string& path) const {
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 && isFile(file);
}

OutputFile::OutputFile(const OutputTarget& target, const std::function<bool()>& giveUp)
    : target_(target) {
    assert(target.kind() != OutputTarget::Kind::StandardOutput);
    if (target.kind() == OutputTarget::Kind::InPlace) {
        // A pipe without a reader refuses a writer that will not wait; the open is tried
        // again every little while, and between the tries `giveUp` is asked. A blocking
        // open would miss a signal that came just before it began.
        for (;;) {
            descriptor_ =
                ::open(target.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
            if (descriptor_ >= 0) {
                break;
            }
            if (errno != ENXIO && errno != EINTR) {
                fail(errno);
            }
            if (giveUp()) {
                throw OpenAbandoned{};
            }
            const struct timespec pause { .tv_sec = 0, .tv_nsec = ReaderPollNanoseconds };
            ::nanosleep(&pause, nullptr);
        }
        const int flags = ::fcntl(descriptor_, F_GETFL);
        if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            const int error = errno;
            ::close(descriptor_);
            descriptor_ = -1;
            fail(error);
        }
        return;
    }
    const bool replacing = target.kind() == OutputTarget::Kind::Replaced;
    // A replacement starts private and then takes the mode of the file it replaces, so that
    // no one else may read it in between.
    descriptor_ = createTemporary(target.target(), replacing ? 0600 : 0666, temporary_);
    if (descriptor_ < 0) {
        fail(errno);
    }
    if (replacing) {
        const struct stat& old = target.replaced();
        if (::fchown(descriptor_, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly =
                ::fchown(descriptor_, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(descriptor_, old.st_mode & 07777) != 0) {
            const int error = errno;
            discard();
            fail(error);
        }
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
    if (temporary_.empty()) {
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        if (closed != 0) {
            fail(errno);
        }
        return;
    }
    complete();
    if (::rename(temporary_.c_str(), target_.target().c_str()) != 0) {
        const int error = errno;
        discard();
        fail(error);
    }
    temporary_.clear();
    syncFolderOf(target_.target());
}

std::string OutputFile::commitBeside(std::string_view mark) {
    assert(!temporary_.empty());
    complete();
    const std::string& target = target_.target();
    const std::size_t slash = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
    const std::size_t dot = target.rfind('.');
    // A name's extension begins at its last dot, but not at its first character.
    const std::size_t split = dot != std::string::npos && dot > slash ? dot : target.size();
    for (int copy = 1; copy <= 100; ++copy) {
        const std::string name = target.substr(0, split) + "." + std::string(mark) +
                                 (copy > 1 ? "-" + std::to_string(copy) : "") +
                                 target.substr(split);
        // A link makes the name only if nothing stands there.
        if (::link(temporary_.c_str(), name.c_str()) == 0) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
            syncFolderOf(name);
            return name;
        }
        if (errno != EEXIST) {
            const int error = errno;
            discard();
            failAt(name, error);
        }
    }
    discard();
    failAt(target_.path(), EEXIST);
}

void OutputFile::complete() {
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(descriptor_) != 0 && errno != EINVAL) {
        const int error = errno;
        discard();
        fail(error);
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        const int error = errno;
        discard();
        fail(error);
    }
}

void OutputFile::syncFolderOf(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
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
    failAt(target_.path(), error);
}

}  // namespace ttt::cli
