/*
 * Holds the study folder and the studies started over HTTP against the command line: the same
 * study is run both ways, and texts, messages and CSV files have to agree. The StudyFolder tests
 * call the library directly on temporary folders; the StudyFromThePage tests put a server on such
 * a folder and talk to it as a page would. A study started over HTTP runs on after its request is
 * answered, so a test waits with ended() before it reads the file. The temporary folder is
 * declared before the server, which is therefore destroyed first, while its folder still exists.
 */
#include "web/studies.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lab/lab.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"
#include "web/server.h"

namespace ttt {
namespace {

namespace fs = std::filesystem;
using web::Json;

// The start second of every study that makeStudy() makes; a study from a form has to give the same
// one for the two CSV files to match.
constexpr std::uint32_t First = 1767225600;

void writeFile(const fs::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A study of the lab's into `path`, as the command line makes it.
void makeStudy(const std::string& path, const std::vector<std::string>& more = {}) {
    std::vector<std::string> words{"study", "--first", std::to_string(First), "--csv", path};
    words.insert(words.end(), more.begin(), more.end());
    const support::LabRun run = support::runLabOn(words);
    // A fatal assertion leaves this helper alone: the test that called it carries on with the
    // failure recorded.
    ASSERT_EQ(run.status, 0) << run.errors;
}

// What `name` of the folder gives: the path, or the status of its refusal.
std::optional<int> refusalOf(const web::StudyFolder& folder, const std::string& name) {
    // No value stands for a name that was accepted. Only a Refusal is turned into a status;
    // another exception passes through and fails the test.
    try {
        folder.fileNamed(name);
        return std::nullopt;
    } catch (const web::Refusal& refusal) {
        return refusal.status();
    }
}

// The list of a folder and its version after the look that `listing` may wait for.
std::pair<std::uint64_t, Json> freshListing(web::StudyFolder& folder) {
    // Asked sooner, listing() may give back the list of its last look, and a file written just
    // before would be missing from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const auto [version, list] = folder.listing();
    return {version, Json::parse(*list)};
}

// Null when no file has that name. The pointer aims into `list`, which has to outlive it.
const Json* fileOf(const Json& list, const std::string& name) {
    for (const Json& file : list["files"]) {
        if (file["name"] == name) {
            return &file;
        }
    }
    return nullptr;
}

TEST(StudyFolder, NamesOnlyRegularFilesWithinTheFolder) {
    const support::TempDir outside;
    writeFile(outside.path() / "secret.csv", "start_second\n");
    const support::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    fs::create_directory(dir.path() / "folder.csv");
    writeFile(dir.path() / "a.csv", "x");
    writeFile(dir.path() / "sub" / "b.csv", "x");
    writeFile(dir.path() / ".hidden.csv", "x");
    writeFile(dir.path() / "notes.txt", "x");
    fs::create_symlink(dir.path() / "a.csv", dir.path() / "inside.csv");
    // The file behind this link exists and can be read, so its refusal is owed to where the link
    // leads and not to a missing file; the folder link below does the same for a whole path.
    fs::create_symlink(outside.path() / "secret.csv", dir.path() / "outside.csv");
    fs::create_directory_symlink(outside.path(), dir.path() / "away");
    const web::StudyFolder folder(dir.path());

    const struct {
        const char* name;
        std::optional<int> refused;
    } cases[] = {
        {"a.csv", std::nullopt},
        {"sub/b.csv", std::nullopt},
        {"inside.csv", std::nullopt},
        {"outside.csv", 400},
        {"away/secret.csv", 400},
        {"../a.csv", 400},
        {"sub/../a.csv", 400},
        {"./a.csv", 400},
        {".hidden.csv", 400},
        {"sub//b.csv", 400},
        {"/etc/a.csv", 400},
        {"notes.txt", 400},
        {".csv", 400},
        {"missing.csv", 404},
        {"folder.csv", 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(folder, c.name), c.refused) << c.name;
    }
    // Far longer than the 255 bytes Linux file systems usually allow for a name, and still an
    // ordinary refusal, not an exception from the file system.
    EXPECT_EQ(refusalOf(folder, std::string(5'000, 'a') + ".csv"), 400);
}

TEST(StudyFolder, ListsWhatSummarizeFindsAndGathersTheShards) {
    const support::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    makeStudy(dir.file("a.csv"), {"--runs", "3", "--blocks", "2"});
    makeStudy((dir.path() / "sub" / "b.csv").string(),
              {"--runs", "2", "--blocks", "2", "--opponent", "random"});
    // Shard 1/3 is held back until the end of the test, so the study starts out incomplete.
    // shard[0] is the digit before the slash: "2/3" goes into part-2.csv.
    for (const char* shard : {"0/3", "2/3"}) {
        makeStudy(dir.file(std::string("part-") + shard[0] + ".csv"),
                  {"--runs", "5", "--blocks", "1", "--shard", shard});
    }
    writeFile(dir.path() / "bad.csv", support::readFile(dir.path() / "a.csv") + "1,2,3\n");
    // Stands for a file another process has not finished; its leading dot has to keep it out of
    // the list.
    writeFile(dir.path() / ".a.csv.tmp-123456", "being written");
    const support::TempDir outside;
    makeStudy(outside.file("away.csv"), {"--runs", "1", "--blocks", "1"});
    // One link leads out of the folder and must not be listed; the next stays within it and must
    // be, under its own name.
    fs::create_symlink(outside.path() / "away.csv", dir.path() / "link-out.csv");
    fs::create_symlink(dir.path() / "a.csv", dir.path() / "sub" / "link-in.csv");
    web::StudyFolder folder(dir.path());

    const auto [version, listed] = folder.listing();
    const auto first = std::make_shared<Json>(Json::parse(*listed));
    std::vector<std::string> names;
    for (const Json& file : (*first)["files"]) {
        names.push_back(file["name"]);
    }
    // Sorted by path, with files in folders below named relative to the top. The broken study is
    // listed too, since its entry is where its error is shown.
    EXPECT_EQ(names, (std::vector<std::string>{"a.csv", "bad.csv", "part-0.csv", "part-2.csv",
                                               "sub/b.csv", "sub/link-in.csv"}));
    const Json& a = *fileOf(*first, "a.csv");
    EXPECT_EQ(a["runs"], 3);
    EXPECT_EQ(a["blocks"], 2);
    EXPECT_EQ(a["first"], First);
    // Each run starts one second after the one before, so three runs end at First + 2.
    EXPECT_EQ(a["last"], First + 2);
    EXPECT_EQ(a["quality"], false);
    EXPECT_EQ((*fileOf(*first, "sub/b.csv"))["settingsText"], "opponent random");
    // summarize's own message, with the line, and the file named as the page names it.
    const support::LabRun summarized = support::runLabOn({"summarize", dir.file("bad.csv")});
    EXPECT_EQ(summarized.status, 2);
    const std::string message = (*fileOf(*first, "bad.csv"))["error"];
    EXPECT_TRUE(message.starts_with("bad.csv:8: ")) << message;
    // The command names the file by the path it was given, the list by its name in the folder, so
    // the two are compared from the first colon on, starting with ":8: ".
    EXPECT_NE(summarized.errors.find(message.substr(message.find(':'))), std::string::npos)
        << summarized.errors;

    const Json& sharded = (*first)["sharded"];
    ASSERT_EQ(sharded.size(), 1u);
    // The two shards present hold 3 of the study's 5 runs; both counts have to reach their total
    // before `whole` turns true.
    EXPECT_EQ(sharded[0]["text"], "2 of 3 parts present, 3 of 5 runs");
    EXPECT_EQ(sharded[0]["whole"], false);
    EXPECT_EQ(sharded[0]["files"], Json({"part-0.csv", "part-2.csv"}));

    // Nothing changed: the same version. The missing part arrives: a new one, and whole.
    EXPECT_EQ(folder.listing().first, version);
    // The call before may still answer from the last look; this one waits for a new look, which
    // must find the same list and leave the version alone.
    EXPECT_EQ(freshListing(folder), std::pair(version, *first));
    makeStudy(dir.file("part-1.csv"), {"--runs", "5", "--blocks", "1", "--shard", "1/3"});
    const auto [later, grown] = freshListing(folder);
    // The version grows when the list changes, so a caller can tell a newer list by its number.
    EXPECT_GT(later, version);
    EXPECT_EQ(grown["sharded"][0]["text"], "3 of 3 parts present, 5 of 5 runs");
    EXPECT_EQ(grown["sharded"][0]["whole"], true);
}

TEST(StudyFolder, SaysWhatSummarizeAndComparePrint) {
    const support::TempDir dir;
    makeStudy(dir.file("perfect.csv"), {"--runs", "4", "--blocks", "3", "--quality"});
    makeStudy(dir.file("random.csv"),
              {"--runs", "4", "--blocks", "3", "--quality", "--opponent", "random"});
    makeStudy(dir.file("half.csv"), {"--runs", "4", "--blocks", "3", "--shard", "0/2"});
    const web::StudyFolder folder(dir.path());
    // Turns names into full paths through fileNamed(), so the files handed on have passed its
    // rules; the answers must still show the short names.
    const auto paths = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> found;
        for (const char* name : names) {
            found.push_back(folder.fileNamed(name).string());
        }
        return found;
    };

    const Json summary = web::summaryJson(folder, paths({"perfect.csv"}), false);
    EXPECT_EQ(summary["text"], support::runLabOn({"summarize", dir.file("perfect.csv")}).out);
    EXPECT_NE(summary["svg"].get<std::string>().find("<svg "), std::string::npos);
    EXPECT_EQ(summary["runs"], 4);
    EXPECT_TRUE(summary.contains("worst") && summary.contains("best"));

    // The comparison as compare prints it, the files named relative to the folder.
    const fs::path before = fs::current_path();
    // The command prints names as it is given them, so it runs from inside the folder to print the
    // same short names as the page. The working directory belongs to the whole process and is put
    // back before the next check.
    fs::current_path(dir.path());
    const support::LabRun compared = support::runLabOn({"compare", "perfect.csv", "random.csv"});
    const support::LabRun itself = support::runLabOn({"compare", "perfect.csv", "perfect.csv"});
    fs::current_path(before);
    const Json comparison =
        web::comparisonJson(folder, paths({"perfect.csv", "random.csv"}), nullptr, false);
    EXPECT_EQ(comparison["text"], compared.out);
    EXPECT_EQ(comparison["groups"][1]["label"], "random.csv, opponent random");
    ASSERT_EQ(comparison["differences"].size(), 2u);  // not lost, and a random opponent's wins
    const std::string picture = comparison["svg"];
    EXPECT_NE(picture.find(">1  perfect.csv, the program"), std::string::npos) << picture;
    // The folder's place on the disk must not show in the picture.
    EXPECT_EQ(picture.find(dir.path().string()), std::string::npos);
    const Json same =
        web::comparisonJson(folder, paths({"perfect.csv", "perfect.csv"}), nullptr, false);
    // A file given twice stays two groups, and the text has to match the command's for the same
    // pair.
    EXPECT_EQ(same["text"], itself.out);
    EXPECT_EQ(same["differences"][0]["difference"], 0.0);
    EXPECT_NE(same["differences"][0]["words"].get<std::string>().find("no difference at all"),
              std::string::npos)
        << same["differences"][0]["words"];

    // Runs missing are refused in summarize's words, and read with partial.
    try {
        web::summaryJson(folder, paths({"half.csv"}), false);
        ADD_FAILURE() << "half a study was summarized";
    } catch (const web::Refusal& refusal) {
        // half.csv holds part 0 of 2, so runs are missing. The refusal names `partial`, the
        // setting that lets the file be read all the same, and its message has to appear within
        // what the command prints.
        EXPECT_EQ(refusal.status(), 422);
        EXPECT_EQ(refusal.field(), "partial");
        const support::LabRun refused = support::runLabOn({"summarize", dir.file("half.csv")});
        EXPECT_NE(refused.errors.find(refusal.what()), std::string::npos) << refusal.what();
    }
    const Json partial = web::summaryJson(folder, paths({"half.csv"}), true);
    EXPECT_EQ(partial["text"],
              support::runLabOn({"summarize", "--partial", dir.file("half.csv")}).out);
}

// A server of the lab on a free loopback port serving `folder`, which starts studies.
web::ServerSettings serving(const fs::path& folder) {
    // The system picks the port, and clientOf() asks the server which one it got.
    return {.port = 0, .folder = folder, .trainings = 2, .studyArguments = lab::studyArguments};
}

httplib::Client clientOf(const web::ServerThread& server) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(60);
    return client;
}

// The expected status is a parameter so that refusals go through the same helper; the body is
// parsed either way, as an error is JSON too. Without an answer the failure is recorded and null
// returned.
Json post(httplib::Client& client, const std::string& path, const Json& body, int status = 200) {
    const auto answer = client.Post(path, body.dump(), "application/json");
    EXPECT_TRUE(answer);
    if (!answer) {
        return {};
    }
    EXPECT_EQ(answer->status, status) << answer->body;
    return Json::parse(answer->body);
}

// The study's state once it has ended.
Json ended(httplib::Client& client) {
    // 1200 tries with 50 ms between them wait about a minute before the study is given up.
    for (int tries = 0; tries < 1200; ++tries) {
        const auto answer = client.Get("/api/studies/running");
        EXPECT_TRUE(answer && answer->status == 200);
        const Json state = answer ? Json::parse(answer->body) : Json::object();
        // An answer that lacks `running`, or none at all, counts as still running, so a failed
        // request is not taken for the study's end.
        if (!state.value("running", true)) {
            return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the study did not end";
    return {};
}

TEST(StudyFromThePage, WritesWhatStudyWritesAndRefusesABadForm) {
    const support::TempDir dir;
    web::ServerThread server(serving(dir.path()));
    httplib::Client client = clientOf(server);
    // The values are strings, as a form sends them, numbers and the yes-or-no of `quality`
    // included.
    const Json form{{"runs", "12"},      {"first", std::to_string(First)},
                    {"blocks", "4"},     {"opponent", "mixed:50"},
                    {"quality", "true"}, {"file", "page.csv"}};
    const Json started = post(client, "/api/studies/start", form);
    EXPECT_EQ(started["running"], true);
    EXPECT_EQ(started["runs"], 12);
    // The file is complete once the study has ended; reading it earlier could find it missing.
    const Json state = ended(client);
    EXPECT_EQ(state["done"], 12);
    EXPECT_EQ(state["interrupted"], false);
    EXPECT_FALSE(state.contains("error")) << state["error"];
    // The same study from the command line, where makeStudy() adds the same first second; the two
    // files must then agree byte for byte.
    makeStudy(dir.file("command.csv"),
              {"--runs", "12", "--blocks", "4", "--opponent", "mixed:50", "--quality"});
    EXPECT_EQ(support::readFile(dir.path() / "page.csv"),
              support::readFile(dir.path() / "command.csv"));
    EXPECT_NE(state["text"].get<std::string>().find("Wrote the CSV into 'page.csv'."),
              std::string::npos)
        << state["text"];

    // Each form has one thing wrong and the answer has to name it. 400 stands for a form that is
    // wrong in itself, 409 for a sound one whose file exists already: page.csv was written above.
    // The name of 197 letters and ".csv" has 201 bytes, one more than allowed.
    const struct {
        Json form;
        int status;
        const char* field;
    } refused[] = {
        {{{"runs", "abc"}, {"file", "x.csv"}}, 400, "runs"},
        {{{"runs", "0"}, {"file", "x.csv"}}, 400, "runs"},
        {{{"opponent", "nobody"}, {"file", "x.csv"}}, 400, "opponent"},
        {{{"jobs", "3"}, {"file", "x.csv"}}, 400, "jobs"},
        {{{"quality", "yes"}, {"file", "x.csv"}}, 400, "quality"},
        {{{"runs", "2"}}, 400, "file"},
        {{{"file", "../x.csv"}}, 400, "file"},
        {{{"file", "sub/x.csv"}}, 400, "file"},
        {{{"file", ".x.csv"}}, 400, "file"},
        {{{"file", "x.txt"}}, 400, "file"},
        {{{"file", std::string(197, 'x') + ".csv"}}, 400, "file"},
        {{{"file", "page.csv"}}, 409, "file"},
        {{{"file", "page.csv"}, {"replace", "maybe"}}, 400, "replace"},
    };
    for (const auto& c : refused) {
        const Json answer = post(client, "/api/studies/start", c.form, c.status);
        EXPECT_EQ(answer["error"].value("field", ""), c.field) << c.form;
    }
    // Of 200 bytes, the longest name, it is taken.
    const Json longest{{"runs", "1"}, {"file", std::string(196, 'x') + ".csv"}};
    // 196 letters and ".csv" make exactly 200 bytes.
    post(client, "/api/studies/start", longest);
    ended(client);
    EXPECT_TRUE(fs::exists(dir.path() / (std::string(196, 'x') + ".csv")));
}

TEST(StudyFromThePage, RunsOneAtATimeAndStopsAsCtrlCStopsStudy) {
    const support::TempDir dir;
    writeFile(dir.path() / "kept.csv", "what was there\n");
    {
        // Lives in a block of its own, so that its end stops the server in the middle of the
        // second study and the checks after the block see what that left behind.
        web::ServerThread server(serving(dir.path()));
        httplib::Client client = clientOf(server);
        // Far more runs than the test waits for, so the study is still going when the next
        // requests arrive. `replace` is needed because kept.csv exists, which would otherwise be
        // refused with 409.
        const Json long_{{"runs", "100000"}, {"file", "kept.csv"}, {"replace", "true"}};
        post(client, "/api/studies/start", long_);
        // Refused because a study is running, not because of its own file, which does not exist;
        // the message therefore names the file of the running one.
        const Json second = post(client, "/api/studies/start", {{"file", "other.csv"}}, 409);
        EXPECT_NE(second["error"]["message"].get<std::string>().find("'kept.csv'"),
                  std::string::npos)
            << second;
        // Gives the study time to complete some runs, so that stopping it leaves something to
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The answer says that the stop was asked for; the study itself ends later, which is why
        // ended() follows.
        EXPECT_EQ(post(client, "/api/studies/stop", Json::object())["stopping"], true);
        const Json state = ended(client);
        EXPECT_EQ(state["interrupted"], true);
        // A file that existed is kept; the runs completed go beside it.
        EXPECT_EQ(support::readFile(dir.path() / "kept.csv"), "what was there\n");
        // The name beside the kept file comes from its own: kept.csv gives kept.partial.csv.
        EXPECT_TRUE(fs::exists(dir.path() / "kept.partial.csv"));
        EXPECT_NE(state["text"].get<std::string>().find("'kept.csv' is kept"), std::string::npos)
            << state["text"];

        // The server stopped while a study runs: the study is stopped the same way, and its
        // new file is written with the runs completed.
        post(client, "/api/studies/start", {{"runs", "100000"}, {"file", "new.csv"}});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // No file of this name was there before, so the runs completed go under the name itself and
    // not into a partial file beside it.
    const std::string written = support::readFile(dir.path() / "new.csv");
    EXPECT_TRUE(written.starts_with("start_second,")) << written.substr(0, 80);
    // A file still being written has a name that starts with a dot; once the server is gone, none
    // of them may remain.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

// Over HTTP as in the library: a file named twice is compared with itself, two groups and
// no difference, as on the command line; its name with an escape is the same name.
TEST(StudyFromThePage, AFileNamedTwiceIsComparedWithItself) {
    const support::TempDir dir;
    makeStudy(dir.file("runs.csv"), {"--runs", "3", "--blocks", "2"});
    web::ServerThread server(serving(dir.path()));
    httplib::Client client = clientOf(server);
    // %2E is an escaped dot, so the second query names runs.csv both times as well, once it is
    // decoded.
    for (const char* query : {"file=runs.csv&file=runs.csv", "file=runs.csv&file=runs%2Ecsv"}) {
        const auto answer = client.Get(std::string("/api/compare?") + query);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        const Json compared = Json::parse(answer->body);
        EXPECT_EQ(compared["groups"].size(), 2u) << query;
        EXPECT_EQ(compared["differences"][0]["difference"], 0.0) << query;
    }
    const auto summary = client.Get("/api/study?file=runs.csv&file=runs.csv");
    ASSERT_TRUE(summary);
    // A comparison keeps its files apart, but a summary puts them together and would count the
    // same runs two times, so it refuses what the comparison accepts.
    EXPECT_EQ(summary->status, 422);
    EXPECT_NE(summary->body.find("twice"), std::string::npos) << summary->body;
}

TEST(StudyFromThePage, EveryPageHearsOfTheFolderAndTheStudy) {
    const support::TempDir dir;
    web::ServerThread server(serving(dir.path()));
    // This client is taken up by the event stream until its Get returns, so the requests made
    // meanwhile need the second client.
    httplib::Client watcher = clientOf(server);
    httplib::Client client = clientOf(server);
    // Gathers the whole stream, because an event may be split between two calls of the receiver
    // and would be missed in either piece.
    std::string heard;
    bool wrote = false;
    bool started = false;
    // Returning false from the receiver is what ends this endless answer. The client reports that
    // as a cancelled request, so the checks below look at `heard` and not at `answer`.
    const auto answer = watcher.Get("/api/studies/events", [&](const char* data, std::size_t size) {
        heard.append(data, size);
        // The file is written after the first list has arrived, so its name can reach the stream
        // only through a later one. The flag keeps the step from running again, as the searched
        // text stays in `heard`.
        if (!wrote && heard.find("event: studies") != std::string::npos) {
            // Another process writes a study: the list shows it without being asked.
            makeStudy(dir.file("elsewhere.csv"), {"--runs", "2", "--blocks", "1"});
            wrote = true;
        }
        // Waits for the new file's name, so the folder's news is proved before the study's begins.
        if (wrote && !started && heard.find("elsewhere.csv") != std::string::npos) {
            post(client, "/api/studies/start",
                 {{"runs", "3"}, {"blocks", "1"}, {"file", "page.csv"}});
            started = true;
        }
        // Until the study's end is heard, its curve among what came before.
        return !(started && heard.find("\"interrupted\":false") != std::string::npos);
    });
    EXPECT_TRUE(started) << heard.substr(0, 500);
    // The line break after the name tells this event from "event: studies", which begins with the
    // same letters.
    EXPECT_NE(heard.find("event: study\ndata: {"), std::string::npos);
    // The curve travels as a string inside the event's JSON and starts with its own XML
    // declaration.
    EXPECT_NE(heard.find("\"svg\":\"<?xml"), std::string::npos);
}

}  // namespace
}  // namespace ttt
