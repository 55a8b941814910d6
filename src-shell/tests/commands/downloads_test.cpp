/*
 * Tests save_download and reveal_download against a temporary home folder. Each fixture injects
 * the downloads folder as a callback, so a test can point it at a missing, unusable or locked
 * place. RevealDownload also replaces the file manager with a recorder that remembers each path
 * shown and returns a chosen error. Save requests carry the bytes as a raw body and the name in an
 * x-filename header.
 */
#include "commands/downloads.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {
namespace fs = std::filesystem;
using testing::read_text;
using testing::TemporaryFolder;
using testing::write_text;

// With no filename the header is left out entirely, which is not the same as an empty header.
Request save_request(const std::string& bytes, std::optional<std::string> filename) {
    Request request{RawBytes{bytes}, {}};
    if (filename) {
        request.headers["x-filename"] = *filename;
    }
    return request;
}

class SaveDownload : public ::testing::Test {
protected:
    TemporaryFolder home;
    fs::path downloads = home.path() / "Downloads";
    // The lambda reads downloads at call time, so a test that changes downloads changes where
    // files are saved.
    DownloadsFolder folder = [this] { return Result<fs::path>(downloads); };

    std::string saved_path(const std::string& bytes, const std::string& filename) {
        auto reply = save_download(save_request(bytes, filename), folder);
        EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
        // A successful save replies with the full path of the written file, as JSON text.
        return reply.ok() ? std::get<nlohmann::json>(reply.value()).get<std::string>() : "";
    }
    std::string failure(const Request& request) {
        auto reply = save_download(request, folder);
        EXPECT_FALSE(reply.ok());
        return reply.ok() ? "" : reply.error();
    }
};

TEST_F(SaveDownload, CreatesTheFolderAndNumbersCollisions) {
    EXPECT_EQ(saved_path("one", "song.wav"), (downloads / "song.wav").string());
    EXPECT_EQ(saved_path("two", "song.wav"), (downloads / "song (1).wav").string());
    EXPECT_EQ(saved_path("three", "song.wav"), (downloads / "song (2).wav").string());
    EXPECT_EQ(saved_path("a", "notes"), (downloads / "notes").string());
    EXPECT_EQ(saved_path("b", "notes"), (downloads / "notes (1)").string());
    EXPECT_EQ(saved_path("c", "a.tar.gz"), (downloads / "a.tar.gz").string());
    // Only the last extension is kept apart, so the number goes before ".gz", not before
    // ".tar.gz".
    EXPECT_EQ(saved_path("d", "a.tar.gz"), (downloads / "a.tar (1).gz").string());
    EXPECT_EQ(read_text(downloads / "song.wav"), "one");
    EXPECT_EQ(read_text(downloads / "song (1).wav"), "two");
    EXPECT_EQ(read_text(downloads / "song (2).wav"), "three");
}

TEST_F(SaveDownload, DecodesAndCleansTheName) {
    // The header is percent-decoded before cleaning: %20 is a space, %2F a slash and %3A a colon,
    // and cleaning then trims or replaces them.
    EXPECT_EQ(saved_path("x", "%20%20..%2Fmix%3Afinal.wav%20"),
              (downloads / "_mix_final.wav").string());
    EXPECT_EQ(saved_path("x", "%E2%82%AC.wav"), (downloads / "\xE2\x82\xAC.wav").string());
}

TEST_F(SaveDownload, AnyEntryCountsAsTaken) {
    // A folder and a dangling symbolic link occupy the first two names, so the save takes the
    // third.
    fs::create_directories(downloads / "take.wav");
    fs::create_symlink(home.path() / "missing-target", downloads / "take (1).wav");
    EXPECT_EQ(saved_path("x", "take.wav"), (downloads / "take (2).wav").string());
    EXPECT_FALSE(fs::exists(home.path() / "missing-target")); // a dangling link is never followed
}

TEST_F(SaveDownload, RefusesWhenEveryNameIsTakenAndOverwritesNothing) {
    fs::create_directories(downloads);
    write_text(downloads / "full.wav", "kept");
    // This fills the plain name and all 999 numbered names, the most the save tries, so no free
    // name remains.
    for (int n = 1; n <= 999; ++n) {
        write_text(downloads / ("full (" + std::to_string(n) + ").wav"), "kept");
    }
    EXPECT_EQ(failure(save_request("new", "full.wav")),
              "cannot save full.wav: that name and all 999 numbered names are taken in " +
                  downloads.string());
    EXPECT_EQ(read_text(downloads / "full.wav"), "kept");
    EXPECT_EQ(read_text(downloads / "full (999).wav"), "kept");
}

TEST_F(SaveDownload, RejectsBadRequestsBeforeWritingAnything) {
    // Each of these is refused before the folder is created: a JSON payload, a missing name, a
    // name that cleans to nothing, and a name holding raw non-ASCII bytes. The last three get the
    // same header refusal.
    EXPECT_EQ(failure(Request{nlohmann::json::object(), {}}), "save_download expects raw bytes");
    EXPECT_EQ(failure(save_request("x", std::nullopt)), "save_download needs an x-filename header");
    EXPECT_EQ(failure(save_request("x", " . .. ")), "save_download needs an x-filename header");
    EXPECT_EQ(failure(save_request("x", "caf\xC3\xA9.wav")),
              "save_download needs an x-filename header");
    EXPECT_FALSE(fs::exists(downloads));
}

TEST_F(SaveDownload, ReportsFoldersThatCannotBeUsed) {
    // The callback's own error is passed through unchanged.
    folder = [] {
        return Result<fs::path>(Error{"no downloads folder: the home folder is not known"});
    };
    EXPECT_EQ(failure(save_request("x", "a.wav")),
              "no downloads folder: the home folder is not known");

    write_text(home.path() / "file", "");
    // A regular file on the way makes the folder impossible to create.
    downloads = home.path() / "file" / "Downloads";
    folder = [this] { return Result<fs::path>(downloads); };
    EXPECT_EQ(failure(save_request("x", "a.wav")),
              "cannot open " + downloads.string() + ": Not a directory");

    downloads = home.path() / "locked";
    fs::create_directories(downloads);
    // The owner can read and search the folder but not write to it.
    fs::permissions(downloads, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_EQ(failure(save_request("x", "a.wav")),
                  "cannot write " + (downloads / "a.wav").string() + ": Permission denied");
    }
    fs::permissions(downloads, fs::perms::owner_all);
}

class RevealDownload : public ::testing::Test {
protected:
    TemporaryFolder home;
    fs::path downloads = home.path() / "Downloads";
    std::vector<fs::path> shown;
    std::optional<std::string> file_manager_error;

    // Places a file outside the downloads folder and a sibling folder whose name begins with
    // "Downloads", so a check that only compared text prefixes would accept paths in it.
    void SetUp() override {
        fs::create_directories(downloads / "stems");
        write_text(downloads / "song.wav", "");
        write_text(downloads / "stems" / "drums.wav", "");
        write_text(home.path() / "secret.txt", "");
        fs::create_directories(home.path() / "Downloads-old");
        write_text(home.path() / "Downloads-old" / "x.wav", "");
    }

    Result<Reply> reveal(const nlohmann::json& arguments) {
        return reveal_download(
            Request{arguments, {}}, [this] { return Result<fs::path>(downloads); },
            [this](const fs::path& file) {
                // Records each path handed to the file manager, and returning file_manager_error
                // makes the open fail when a test sets it.
                shown.push_back(file);
                return file_manager_error;
            });
    }
};

TEST_F(RevealDownload, ShowsFilesInsideTheDownloadsFolder) {
    for (const fs::path& path : {downloads / "song.wav", downloads / "stems" / "drums.wav",
                                 downloads / "stems" / ".." / "song.wav", downloads}) {
        const auto reply = reveal({{"path", path.string()}});
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(std::get<nlohmann::json>(reply.value()), nullptr);
    }
    EXPECT_EQ(shown,
              (std::vector<fs::path>{downloads / "song.wav", downloads / "stems" / "drums.wav",
                                     downloads / "song.wav", downloads}));
}

TEST_F(RevealDownload, RefusesEverythingOutside) {
    // A link inside downloads that points outside is refused, so links are followed before the
    // check.
    fs::create_symlink(home.path() / "secret.txt", downloads / "link.txt");
    const std::string refusal = "refusing to reveal a path outside the downloads folder";
    for (const fs::path& path :
         {home.path() / "secret.txt", downloads / ".." / "secret.txt",
          home.path() / "Downloads-old" / "x.wav", downloads / "link.txt", fs::path("/")}) {
        const auto reply = reveal({{"path", path.string()}});
        ASSERT_FALSE(reply.ok()) << path;
        EXPECT_EQ(reply.error(), refusal);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(RevealDownload, ReportsWhatCannotBeDone) {
    const std::string gone = (downloads / "deleted.wav").string();
    // A path that does not exist fails at resolving, with the operating system's text.
    EXPECT_EQ(reveal({{"path", gone}}).error(),
              "cannot resolve " + gone + ": No such file or directory");
    // A missing path field and a non-text one give the same argument error.
    EXPECT_EQ(reveal({{"file", gone}}).error(),
              "invalid arguments for reveal_download: path must be a text");
    EXPECT_EQ(reveal({{"path", 3}}).error(),
              "invalid arguments for reveal_download: path must be a text");
    file_manager_error = "no application is registered for folders";
    EXPECT_EQ(reveal({{"path", (downloads / "song.wav").string()}}).error(),
              "cannot open the file manager: no application is registered for folders");
}

} // namespace
} // namespace quorvale::commands
