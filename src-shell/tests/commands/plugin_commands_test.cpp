/*
 * Tests plugin_scan and plugin_render against a shell script installed as the plugin host in a
 * temporary folder, with a HostLocator that always returns that script's path. Each test calls
 * install to write the script, then runs a command through scan or render, which build the Request
 * and pass a time limit. text_of and bytes_of unwrap the JSON text or the raw bytes of a
 * successful Reply. Scripts save what they received, such as standard input and arguments, next to
 * themselves so the test can read it back. read_render_job is tested on its own as the check of a
 * render request made before any host starts.
 */
#include "commands/plugin_commands.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale::commands {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_text;
using testing::TemporaryFolder;
using testing::write_text;

// A stand-in plugin host: a shell script written for each case.
class FakeHost : public ::testing::Test {
protected:
    TemporaryFolder folder;
    // host is initialised from folder, so folder must stay declared above it, because members are
    // built in declaration order.
    fs::path host = folder.path() / "quorvale-pluginhost";

    void install(const std::string& script) {
        write_text(host, "#!/bin/sh\n" + script + "\n");
        // owner_all includes the execute bit. Without it, starting the host fails the way the
        // missing-host test expects.
        fs::permissions(host, fs::perms::owner_all);
    }
    HostLocator locator() const {
        // Captures a copy of the path, so every command gets the same script no matter when the
        // locator is called.
        return [path = host] { return Result<fs::path>(path); };
    }
    // Twenty seconds is the default. The failure cases pass 1s so that a script that sleeps is
    // stopped quickly.
    Result<Reply> scan(const nlohmann::json& arguments, std::chrono::seconds limit = 20s) {
        return plugin_scan(Request{arguments, {}}, locator(), limit);
    }
    Result<Reply> render(const std::string& body, const std::string& job_header,
                         std::chrono::seconds limit = 20s) {
        return plugin_render(Request{RawBytes{body}, {{"x-render-job", job_header}}}, locator(),
                             limit);
    }
    static std::string text_of(const Result<Reply>& reply) {
        return std::get<nlohmann::json>(reply.value()).get<std::string>();
    }
    static std::string bytes_of(const Result<Reply>& reply) {
        return std::get<RawBytes>(reply.value()).bytes;
    }
};

TEST_F(FakeHost, ScanPassesTheRootsInOrderAndRepliesWithTheRecordUnchanged) {
    // The script echoes its first three arguments joined by "|". "scan|/b plugins|/a" shows that
    // "scan" comes first, the roots follow in the order given, and a root containing a space stays
    // one argument.
    install(R"(printf '{"args":"%s|%s|%s"}\n' "$1" "$2" "$3")");
    const auto reply = scan({{"roots", {"/b plugins", "/a"}}});
    ASSERT_TRUE(reply.ok()) << reply.error();
    // The trailing newline survives because the host's output is returned as text byte for byte,
    // not parsed.
    EXPECT_EQ(text_of(reply), "{\"args\":\"scan|/b plugins|/a\"}\n");
}

TEST_F(FakeHost, ScanTurnsEachFailureIntoOneSentence) {
    struct Case {
        std::string script;
        std::string expected;
    };
    // stderr is trimmed of surrounding white space, including the blank lines. Invalid bytes in
    // stderr become U+FFFD. A killed host with no stderr leaves only the prefix. Invalid UTF-8 on
    // stdout is an error, and index 2 is the \377 after "ok". The sleeping script outlives the 1s
    // limit.
    const Case cases[] = {
        {"printf '  no roots were readable \\n\\n' >&2; exit 1",
         "the plugin scan failed: no roots were readable"},
        {"printf 'bad \\377 byte' >&2; exit 2", "the plugin scan failed: bad \xEF\xBF\xBD byte"},
        {"kill -9 $$", "the plugin scan failed: "},
        {"printf 'ok\\377'", "the plugin scan returned invalid UTF-8: "
                             "invalid utf-8 sequence of 1 bytes from index 2"},
        {"sleep 30", "the plugin did not respond within 1 seconds and was stopped"},
    };
    for (const Case& c : cases) {
        install(c.script);
        // An empty roots list is valid arguments. The 1s limit keeps the sleeping case short.
        const auto reply = scan({{"roots", nlohmann::json::array()}}, 1s);
        ASSERT_FALSE(reply.ok()) << c.script;
        EXPECT_EQ(reply.error(), c.expected);
    }
}

TEST_F(FakeHost, ScanWithNoOutputRepliesWithTheEmptyText) {
    install("exit 0");
    const auto reply = scan({{"roots", nlohmann::json::array()}});
    // A host that exits 0 with nothing on stdout still succeeds, and the reply is the empty text
    // rather than an error.
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(text_of(reply), "");
}

TEST_F(FakeHost, ScanRejectsMalformedArguments) {
    install("exit 0");
    // Three shapes are refused with the same sentence: no "roots" key, a text instead of a list,
    // and a list holding a number.
    for (const nlohmann::json& arguments :
         {nlohmann::json::object(), nlohmann::json{{"roots", "/a"}},
          nlohmann::json{{"roots", {"/a", 2}}}}) {
        EXPECT_EQ(scan(arguments).error(),
                  "invalid arguments for plugin_scan: roots must be a list of texts");
    }
}

TEST_F(FakeHost, CommandsReportAMissingOrUnstartableHost) {
    // Nothing is installed yet, so the path does not exist. The system's error text follows "could
    // not start the plugin host: ".
    EXPECT_EQ(scan({{"roots", nlohmann::json::array()}}).error(),
              "could not start the plugin host: No such file or directory");
    write_text(host, "not a program");
    // Read permission only: the file exists but cannot be executed.
    fs::permissions(host, fs::perms::owner_read);
    // Skipped when running with effective user 0, where file permission checks are not the
    // ordinary ones.
    if (::geteuid() != 0) {
        EXPECT_EQ(render("", "{}").error(), "could not start the plugin host: Permission denied");
    }
    // A locator that returns an Error makes the command reply with that error unchanged, without
    // trying to start anything.
    const HostLocator none = [] {
        return Result<fs::path>(Error{"the plugin host is not installed with this build"});
    };
    EXPECT_EQ(plugin_scan(Request{nlohmann::json{{"roots", nlohmann::json::array()}}, {}}, none, 1s)
                  .error(),
              "the plugin host is not installed with this build");
}

// The fake render host keeps the job text and the arguments it received, then doubles the input.
constexpr const char* copying_host = R"sh(
cat > "$(dirname "$0")/job.json"
printf '%s\n' "$@" > "$(dirname "$0")/arguments"
cat "$3" "$3" > "$5"
echo '{"ok":true}'
)sh";

TEST_F(FakeHost, RenderStagesTheAudioNamesTheScratchFilesAndCleansUp) {
    install(copying_host);
    // Eight bytes, two 32-bit float samples. The embedded zero bytes need the length argument.
    const std::string audio("\x00\x00\x80\x3F\x00\x00\x00\xBF", 8); // 1.0f, -0.5f
    const std::string job =
        R"({"pluginPath":"/p/gain.clap","inputFile":"/etc/passwd","params":{"0":0.5},"outputFile":"/etc/x"})";
    // Only the quotes are percent-encoded, as %22. This shows the header is decoded before the job
    // is handed on, while other characters pass as they are.
    std::string encoded;
    for (const char c : job) {
        encoded += (c == '"' ? std::string("%22") : std::string(1, c));
    }
    const auto reply = render(audio, encoded);
    ASSERT_TRUE(reply.ok()) << reply.error();
    // The script writes $3 twice into $5, and the reply carries the bytes of that output file, so
    // doubled input proves the round trip.
    EXPECT_EQ(bytes_of(reply), audio + audio);

    // The job goes on as the page wrote it; the host's files arguments take the place of the
    // page's own inputFile and outputFile.
    EXPECT_EQ(read_text(folder.path() / "job.json"), job);
    // 13 is the length of "--input-file\n". The substring is the path on the line after it, up to
    // the newline before "--output-file".
    const std::string arguments = read_text(folder.path() / "arguments");
    const fs::path input =
        arguments.substr(arguments.find("--input-file\n") + 13,
                         arguments.find("\n--output-file") - arguments.find("--input-file\n") - 13);
    const fs::path scratch = input.parent_path();
    // The host gets exactly five arguments: render, --input-file, in.raw, --output-file, out.raw.
    // That is why the script reads the input from $3 and writes the output to $5.
    EXPECT_EQ(arguments, "render\n--input-file\n" + (scratch / "in.raw").string() +
                             "\n--output-file\n" + (scratch / "out.raw").string() + "\n");
    EXPECT_EQ(scratch.parent_path(), fs::temp_directory_path());
    // rfind(prefix, 0) == 0 is a prefix test. The name starts with "quorvale-render-", this
    // process id and a dash.
    EXPECT_EQ(
        scratch.filename().string().rfind("quorvale-render-" + std::to_string(::getpid()) + "-", 0),
        0u);
    // The folder is gone by the time render returns, even though the host wrote out.raw into it.
    EXPECT_FALSE(fs::exists(scratch)) << "the scratch directory was left behind";
}

TEST_F(FakeHost, RenderHandsTheHostTheJobTextByteForByte) {
    install(copying_host);
    // Whatever the page sent, even what the host will refuse, is the host's to judge.
    for (const std::string job :
         {"null", R"({"a":1,"a":2})", " {\"b\" : [1 , 2]}\n", "[1]", "{oops", "", "caf\xC3\xA9"}) {
        std::string encoded;
        // Every byte becomes %XY with uppercase hex, for example 'n' (0x6E) becomes "%6E". The
        // header then stays visible ASCII even for the non-ASCII job, which would otherwise count
        // as a missing header.
        for (const unsigned char c : job) {
            static constexpr char hex[] = "0123456789ABCDEF";
            encoded += std::string("%") + hex[c >> 4] + hex[c & 0xF];
        }
        const auto reply = render("abcd", encoded);
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(read_text(folder.path() / "job.json"), job);
    }
}

TEST_F(FakeHost, ConcurrentRendersUseSeparateDirectories) {
    // The added sleep keeps four hosts running at once, so renders sharing one scratch folder
    // would overwrite each other's in.raw and out.raw.
    install(copying_host + std::string("sleep 0.2"));
    std::vector<std::thread> threads;
    std::vector<std::string> replies(4);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // Each thread writes only its own slot of replies. The vector is sized before the threads
        // start, so it never reallocates under them.
        threads.emplace_back([&, i] {
            const auto reply = render(std::string(4, static_cast<char>('a' + i)), "{}");
            replies[i] = reply.ok() ? bytes_of(reply) : reply.error();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // Thread i sends four copies of one letter and expects eight. For example, thread 1 sends
        // "bbbb" and must get "bbbbbbbb", never another thread's audio.
        EXPECT_EQ(replies[i], std::string(8, static_cast<char>('a' + i)));
    }
}

TEST_F(FakeHost, RenderTurnsEachFailureIntoOneSentence) {
    struct Case {
        std::string script;
        std::string expected;
    };
    // "cat > /dev/null" drains the job from stdin first. Trimmed stderr becomes the message. An
    // empty stderr after exit 1 or a kill gives the fixed crash sentence. Exit 0 without out.raw
    // reports the missing file with the system's error text.
    const Case cases[] = {
        {"cat > /dev/null; printf '\\n  the plugin crashed while rendering (signal 11)  \\n' >&2; "
         "exit 1",
         "the plugin crashed while rendering (signal 11)"},
        {"cat > /dev/null; exit 1", "the plugin crashed while rendering"},
        {"cat > /dev/null; kill -9 $$", "the plugin crashed while rendering"},
        {"cat > /dev/null; exit 0", "the render produced no audio: No such file or directory"},
        {"sleep 30", "the plugin did not respond within 1 seconds and was stopped"},
    };
    for (const Case& c : cases) {
        install(c.script);
        const auto reply = render("abcd", "{}", 1s);
        ASSERT_FALSE(reply.ok()) << c.script;
        EXPECT_EQ(reply.error(), c.expected);
    }
}

// read_render_job checks in this order: raw bytes, body size, then a header that is present and
// visible ASCII. It then percent-decodes the header but never parses it as JSON.
TEST(ReadRenderJob, ChecksTheRequestInOrderAndLeavesTheJobToTheHost) {
    const std::string object = "{}";
    const std::string not_ascii = "{\"name\":\"caf\xC3\xA9\"}";
    const std::string encoded = "{%22a%22:1,%22a%22:2}";
    const std::string broken = "{\"a\":";
    const std::string list = "[1]";
    struct Case {
        bool raw;
        std::size_t bytes;
        const std::string* header;
        std::string expected; // "job: " and the job text when accepted
    };
    // Exactly max_render_body_bytes is accepted and one more byte is refused. The oversized case
    // with no header still gives the size error, which shows size is checked before the header.
    const Case cases[] = {
        {false, 0, &object, "plugin_render expects raw audio bytes"},
        {true, max_render_body_bytes, &object, "job: {}"},
        {true, max_render_body_bytes + 1, &object,
         "that render is too large to process in one job"},
        {true, max_render_body_bytes + 1, nullptr,
         "that render is too large to process in one job"},
        {true, 16, nullptr, "plugin_render needs an x-render-job header"},
        {true, 16, &not_ascii, "plugin_render needs an x-render-job header"},
        {true, 16, &encoded, "job: {\"a\":1,\"a\":2}"},
        {true, 16, &broken, "job: {\"a\":"},
        {true, 16, &list, "job: [1]"},
    };
    for (const Case& c : cases) {
        const auto job = read_render_job(c.raw, c.bytes, c.header);
        // Success and failure are folded into one string, so one expected column covers both.
        EXPECT_EQ(job.ok() ? "job: " + job.value() : job.error(), c.expected) << c.bytes;
    }
}

} // namespace
} // namespace quorvale::commands
