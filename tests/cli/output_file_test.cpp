#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixtures.h"

namespace ttt::cli {
namespace {

using support::readFile;
using support::TempDir;
namespace fs = std::filesystem;

std::size_t filesIn(const TempDir& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

// A new file appears whole at its commit and not before; a file given up leaves nothing.
TEST(OutputFile, ANewFileAppearsWholeAtItsCommitOrNotAtAll) {
    const TempDir dir;
    const std::string path = dir.file("new.csv");
    {
        const OutputTarget target = OutputTarget::resolve(path);
        EXPECT_EQ(target.kind(), OutputTarget::Kind::NewFile);
        OutputFile file(target);
        file.write("half");
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(filesIn(dir), 1u) << "the temporary file beside it";
    }
    EXPECT_EQ(filesIn(dir), 0u) << "given up, nothing is left";
    OutputFile file(OutputTarget::resolve(path));
    file.write("whole\n");
    file.commit();
    EXPECT_EQ(readFile(path), "whole\n");
    EXPECT_EQ(filesIn(dir), 1u);
}

// A replaced file keeps its mode, and the file behind a link is replaced with the link kept;
// a link to a file that does not exist yet makes it.
TEST(OutputFile, AReplacementKeepsTheModeAndALinkIsFollowed) {
    const TempDir dir;
    const std::string real = dir.file("real.csv");
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0640);
    const std::string link = dir.file("link.csv");
    fs::create_symlink(real, link);
    const OutputTarget target = OutputTarget::resolve(link);
    EXPECT_EQ(target.kind(), OutputTarget::Kind::Replaced);
    EXPECT_EQ(target.target(), real);
    EXPECT_TRUE(target.isFileAt(real));
    EXPECT_TRUE(target.sameFileAs(OutputTarget::resolve(real)));
    OutputFile file(target);
    file.write("new");
    EXPECT_EQ(readFile(real), "old") << "the old file stays until the commit";
    file.commit();
    EXPECT_EQ(readFile(real), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    const std::string dangling = dir.file("dangling.csv");
    fs::create_symlink(dir.file("made.csv"), dangling);
    OutputFile made(OutputTarget::resolve(dangling));
    made.write("made");
    made.commit();
    EXPECT_EQ(readFile(dir.file("made.csv")), "made");
}

// A file that is not a regular one is written in place; a missing folder is refused before
// anything is written.
TEST(OutputFile, ADeviceIsWrittenInPlaceAndAMissingFolderIsRefused) {
    const OutputTarget null = OutputTarget::resolve("/dev/null");
    EXPECT_EQ(null.kind(), OutputTarget::Kind::InPlace);
    OutputFile file(null);
    file.write("nothing");
    file.commit();
    EXPECT_EQ(OutputTarget::resolve("-").kind(), OutputTarget::Kind::StandardOutput);
    const TempDir dir;
    EXPECT_THROW(OutputTarget::resolve(dir.file("none/x.csv")), FileError);
}

// Completed beside its target, a file takes the mark before its extension, and a number
// after it when that name is taken; the target stays as it was.
TEST(OutputFile, CompletedBesideItTakesAFreeNameAndLeavesTheTarget) {
    const TempDir dir;
    const std::string keep = dir.file("keep.csv");
    std::ofstream(keep) << "kept";
    for (const char* expected : {"keep.partial.csv", "keep.partial-2.csv"}) {
        OutputFile file(OutputTarget::resolve(keep));
        file.write("part");
        EXPECT_EQ(file.commitBeside("partial"), dir.file(expected));
        EXPECT_EQ(readFile(dir.file(expected)), "part");
    }
    EXPECT_EQ(readFile(keep), "kept");
}

}  // namespace
}  // namespace ttt::cli
