// The shell's real window and web view under Xvfb, driven through WebKitWebDriver. The test shell
// is the production program with the test pages (tests/pages) embedded instead of the interface.
#include "desktop_sandbox.h"
#include "webdriver.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

namespace quorvale::testing {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Screenshots saved here are artefacts for people to look at, in build/test-artifacts/
// (git-ignored); no test compares them against a stored image.
void save_artifact(const std::string& name, const std::string& bytes) {
    // QUORVALE_TEST_ARTIFACTS comes from the build. The folder is created on every call, so the
    // first save needs nothing prepared.
    fs::create_directories(QUORVALE_TEST_ARTIFACTS);
    std::ofstream(fs::path(QUORVALE_TEST_ARTIFACTS) / name, std::ios::binary) << bytes;
}

// A stand-in plugin host: scan answers its arguments; render ("render --input-file <in>
// --output-file <out>") doubles the input file unless the job asks it to fail.
constexpr const char* stand_in_host = R"sh(#!/bin/sh
if [ "$1" = scan ]; then
  shift
  printf '{"bundles":[],"searched":["%s"]}\n' "$*"
  exit 0
fi
job=$(cat)
case "$job" in
  *'"fail":true'*) printf '  the plugin refused to activate  \n' >&2; exit 1 ;;
esac
cat "$3" "$3" > "$5"
echo '{"ok":true}'
)sh";

class ShellWindow : public ::testing::Test {
protected:
    // The order matters. The sandbox sets HOME and the XDG variables, then the host script and
    // QUORVALE_PLUGINHOST are set up, and only then is the shell started, since it inherits the
    // environment at start.
    static void SetUpTestSuite() {
        sandbox_ = std::make_unique<DesktopSandbox>();
        const fs::path host = sandbox_->home() / "stand-in-pluginhost";
        std::ofstream(host) << stand_in_host;
        fs::permissions(host, fs::perms::owner_all);
        ::setenv("QUORVALE_PLUGINHOST", host.c_str(), 1);
        std::ofstream(sandbox_->home() / "foreign.html")
            << "<!doctype html><title>foreign</title><p>somewhere else</p>";
        driver_ = std::make_unique<WebDriverSession>(QUORVALE_TEST_SHELL,
                                                     sandbox_->log_file("shell.log"));
    }
    // The shell is stopped before the variable is removed and before its home is deleted.
    static void TearDownTestSuite() {
        driver_.reset();
        ::unsetenv("QUORVALE_PLUGINHOST");
        sandbox_.reset();
    }
    void SetUp() override {
        // Navigating only when needed avoids reloading a page that is already in place.
        if (driver_->current_address() != "app://localhost/") {
            driver_->navigate("app://localhost/");
        }
    }

    static ScriptResult invoke(const std::string& call, const json& args = json::array()) {
        // The call becomes the returned expression of a script with `shell` bound to the bridge
        // object. args is handed to run, and scripts read it as `args`.
        return driver_->run("const shell = window.__QUORVALE_SHELL__;\nreturn " + call + ";", args);
    }
    static std::string rejection(const std::string& call, const json& args = json::array()) {
        // A call that resolved is reported as a test failure showing its value. The returned error
        // text is then whatever run left in it.
        const ScriptResult result = invoke(call, args);
        EXPECT_FALSE(result.ok) << call << " resolved with " << result.value.dump();
        return result.error;
    }

    // A click starts a navigation that may still be on its way when the click returns.
    static std::string address_after_navigation(const std::string& expected) {
        std::string address;
        // Polls up to 100 times, 50ms apart, and returns the last address seen even when it never
        // matched, so the caller's EXPECT shows it.
        for (int attempt = 0; attempt < 100 && (address = driver_->current_address()) != expected;
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return address;
    }

    static std::unique_ptr<DesktopSandbox> sandbox_;
    static std::unique_ptr<WebDriverSession> driver_;
};

// Out-of-class definitions of the static members, needed because they are odr-used.
std::unique_ptr<DesktopSandbox> ShellWindow::sandbox_;
std::unique_ptr<WebDriverSession> ShellWindow::driver_;

TEST_F(ShellWindow, ServesTheEntryDocumentWithItsScriptsAndStyles) {
    // Checks that the document arrived, that its script ran, that its stylesheet applied through
    // the computed background, and that the bridge exposes invoke as a function.
    const ScriptResult page = driver_->run(R"(
        return {
          marker: document.getElementById('marker').textContent,
          scriptRan: window.testPageScriptRan === true,
          background: getComputedStyle(document.body).backgroundColor,
          bridge: typeof window.__QUORVALE_SHELL__?.invoke,
        };)");
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.value["marker"], "shell test page");
    EXPECT_EQ(page.value["scriptRan"], true);
    EXPECT_EQ(page.value["background"], "rgb(20, 22, 26)");
    EXPECT_EQ(page.value["bridge"], "function");
    // The screenshot is only saved, never compared.
    save_artifact("shell-window.png", driver_->screenshot_png());
}

TEST_F(ShellWindow, AnswersDocumentsWithTheirTypesAndRouteFallback) {
    // instantiateStreaming accepts only a response typed application/wasm, so its success checks
    // that content type in use, not just by text.
    const ScriptResult answers = driver_->run(R"(
        const paths = ['/', '/index.html', '/studio', '/studio/project-1/', '/other', '/assets/app.js',
                       '/assets/style.css', '/assets/empty.wasm', '/assets/missing.js', '/missing.png'];
        const answers = {};
        for (const path of paths) {
          const response = await fetch(path);
          const text = await response.text();
          answers[path] = { status: response.status, type: response.headers.get('content-type'),
                            marker: (text.match(/id="marker">([^<]*)</) || [])[1] || null };
        }
        const module = await WebAssembly.instantiateStreaming(fetch('/assets/empty.wasm'));
        answers.wasmStreams = module.instance instanceof WebAssembly.Instance;
        return answers;)");
    ASSERT_TRUE(answers.ok) << answers.error;
    const json& a = answers.value;
    struct Expected {
        std::string path;
        int status;
        std::string type;
        json marker;
    };
    // Extension-less routes such as "/studio/project-1/" get the entry document. "/other" answers
    // with the other page. Missing files with an extension get 404 with a plain-text type.
    const Expected expected[] = {
        {"/", 200, "text/html; charset=utf-8", "shell test page"},
        {"/index.html", 200, "text/html; charset=utf-8", "shell test page"},
        {"/studio", 200, "text/html; charset=utf-8", "shell test page"},
        {"/studio/project-1/", 200, "text/html; charset=utf-8", "shell test page"},
        {"/other", 200, "text/html; charset=utf-8", "other page"},
        {"/assets/app.js", 200, "text/javascript; charset=utf-8", nullptr},
        {"/assets/style.css", 200, "text/css; charset=utf-8", nullptr},
        {"/assets/empty.wasm", 200, "application/wasm", nullptr},
        {"/assets/missing.js", 404, "text/plain; charset=utf-8", nullptr},
        {"/missing.png", 404, "text/plain; charset=utf-8", nullptr},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(a[e.path]["status"], e.status) << e.path;
        EXPECT_EQ(a[e.path]["type"], e.type) << e.path;
        EXPECT_EQ(a[e.path]["marker"], e.marker) << e.path;
    }
    EXPECT_EQ(a["wasmStreams"], true);
}

// What the X server knows of the window: its title and the smallest size it accepts.
std::string run_and_read(const std::string& command) {
    // Collects everything the command writes to stdout. If popen fails the result is empty, and
    // the exit status is not checked.
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return output;
}

TEST_F(ShellWindow, IsOneWindowTitledQuorvaleWithItsMinimumSize) {
    const std::string tree = run_and_read("xwininfo -root -tree");
    // A second search starting after the first match shows there is only one window with this
    // title.
    const auto titled = tree.find("\"Quorvale\": (");
    ASSERT_NE(titled, std::string::npos) << tree;
    EXPECT_EQ(tree.find("\"Quorvale\": (", titled + 1), std::string::npos) << "a second window";
    // The line reads: <window id> "Quorvale": ("quorvale" "Quorvale")  1440x900+0+0 …
    std::istringstream line(tree.substr(tree.rfind('\n', titled) + 1));
    std::string id;
    line >> id;
    // Queries the window's size hints for that id. They must report the 1024 by 640 minimum.
    const std::string hints = run_and_read("xprop -id " + id + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified minimum size: 1024 by 640"), std::string::npos)
        << hints;
}

TEST_F(ShellWindow, OpensAtItsSizeAndKeepsItsMinimum) {
    // The window opens at 1440x900. Asking for 800x500 is clamped to the 1024x640 minimum. The
    // size is restored because later tests share this window.
    const json rect = driver_->window_rect();
    EXPECT_EQ(rect["width"], 1440);
    EXPECT_EQ(rect["height"], 900);
    driver_->set_window_size(800, 500);
    const json smaller = driver_->window_rect();
    EXPECT_EQ(smaller["width"], 1024);
    EXPECT_EQ(smaller["height"], 640);
    driver_->set_window_size(1440, 900);
}

TEST_F(ShellWindow, SavesDownloadsWithoutReplacingEarlierOnes) {
    // The bytes travel as a Uint8Array body, and the file name travels percent-encoded in the
    // x-filename header.
    const std::string save = R"(shell.invoke('save_download', new Uint8Array(args.bytes),
                                             { headers: { 'x-filename': encodeURIComponent(args.name) } }))";
    const ScriptResult first = invoke(save, {{"bytes", {1, 2, 3}}, {"name", "song.wav"}});
    // The same name twice: the second file gets " (1)" before its extension instead of replacing
    // the first.
    const ScriptResult second = invoke(save, {{"bytes", {4, 5}}, {"name", "song.wav"}});
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(first.value, (sandbox_->downloads() / "song.wav").string());
    EXPECT_EQ(second.value, (sandbox_->downloads() / "song (1).wav").string());
    EXPECT_EQ(read_text(sandbox_->downloads() / "song.wav"), std::string("\1\2\3"));
    EXPECT_EQ(read_text(sandbox_->downloads() / "song (1).wav"), std::string("\4\5"));

    // The en dash and accented letters survive the percent-encoding and reach the file name
    // unchanged.
    const ScriptResult unicode = invoke(save, {{"bytes", {7}}, {"name", "Mix – ünïcode.wav"}});
    ASSERT_TRUE(unicode.ok) << unicode.error;
    EXPECT_EQ(unicode.value, (sandbox_->downloads() / "Mix – ünïcode.wav").string());

    // A name of only spaces and dots is treated the same as no header at all.
    EXPECT_EQ(rejection(save, {{"bytes", {1}}, {"name", " .. . "}}),
              "save_download needs an x-filename header");
    EXPECT_EQ(rejection("shell.invoke('save_download', { name: 'a.wav' })"),
              "save_download expects raw bytes");
}

TEST_F(ShellWindow, RevealsOnlyInsideTheDownloadsFolder) {
    std::ofstream(sandbox_->downloads() / "reveal-me.wav") << "x";
    // The path is resolved before the check. A ".." that leaves the folder is refused even though
    // the text begins with the downloads path, and a missing file inside the folder fails at
    // resolving.
    EXPECT_EQ(rejection("shell.invoke('reveal_download', { path: args })",
                        (sandbox_->home() / "foreign.html").string()),
              "refusing to reveal a path outside the downloads folder");
    EXPECT_EQ(rejection("shell.invoke('reveal_download', { path: args })",
                        (sandbox_->downloads() / ".." / "foreign.html").string()),
              "refusing to reveal a path outside the downloads folder");
    const std::string gone = (sandbox_->downloads() / "gone.wav").string();
    EXPECT_EQ(rejection("shell.invoke('reveal_download', { path: args })", gone),
              "cannot resolve " + gone + ": No such file or directory");

    const ScriptResult shown = invoke("shell.invoke('reveal_download', { path: args })",
                                      (sandbox_->downloads() / "reveal-me.wav").string());
    ASSERT_TRUE(shown.ok) << shown.error;
    // The command resolves with null. The handler is then given the downloads folder itself, not
    // the file.
    EXPECT_EQ(shown.value, nullptr);
    // Without a session bus the folder opens in the default handler.
    const auto opened = sandbox_->opened(1);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), sandbox_->downloads().string());
}

TEST_F(ShellWindow, RejectsUnknownCommandsAndMalformedCalls) {
    // Unknown names, a JSON body where raw bytes are needed, a raw body without its header and a
    // header with é are each rejected with their own sentence.
    EXPECT_EQ(rejection("shell.invoke('format_disk', {})"), "unknown command format_disk");
    EXPECT_EQ(rejection("shell.invoke('plugin_render', { roots: [] })"),
              "plugin_render expects raw audio bytes");
    EXPECT_EQ(rejection("shell.invoke('plugin_render', new Float32Array(4))"),
              "plugin_render needs an x-render-job header");
    // A header carrying a byte above 0x7E counts as missing.
    EXPECT_EQ(rejection("shell.invoke('plugin_render', new Float32Array(4), "
                        "{ headers: { 'x-render-job': '{\"name\":\"caf\\u00e9\"}' } })"),
              "plugin_render needs an x-render-job header");
    EXPECT_EQ(rejection("shell.invoke('plugin_scan', { roots: 'all' })"),
              "invalid arguments for plugin_scan: roots must be a list of texts");
}

TEST_F(ShellWindow, RunsPluginCommandsThroughTheHost) {
    // The script prints "$*", so the two roots arrive joined by a space in one string.
    const ScriptResult scan = invoke("shell.invoke('plugin_scan', { roots: ['/one', '/two'] })");
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.value, "{\"bundles\":[],\"searched\":[\"/one /two\"]}\n");

    // The job's non-ASCII name is percent-encoded so the header stays ASCII. The script doubles
    // the input, and the result arrives as an ArrayBuffer.
    const ScriptResult rendered = invoke(R"((async () => {
        const input = new Float32Array([0.25, -0.5, 1, 0]);
        const job = { pluginPath: '/plugins/gain.clap', channels: 2, frames: 2, name: 'ünïcode' };
        const output = await shell.invoke('plugin_render', input,
            { headers: { 'x-render-job': encodeURIComponent(JSON.stringify(job)) } });
        return { isBuffer: output instanceof ArrayBuffer, samples: Array.from(new Float32Array(output)) };
      })())");
    ASSERT_TRUE(rendered.ok) << rendered.error;
    EXPECT_EQ(rendered.value["isBuffer"], true);
    EXPECT_EQ(rendered.value["samples"], json({0.25, -0.5, 1, 0, 0.25, -0.5, 1, 0}));

    // The script finds "fail":true in the job and exits 1 after writing a padded sentence to
    // stderr. The rejection is that sentence, trimmed.
    EXPECT_EQ(rejection("shell.invoke('plugin_render', new Float32Array(2), "
                        "{ headers: { 'x-render-job': encodeURIComponent('{\"fail\":true}') } })"),
              "the plugin refused to activate");
}

TEST_F(ShellWindow, OpensNewWindowLinksWithTheSystemHandler) {
    // Three links that would open new windows go to the system handler instead, and the fourth
    // address comes through shell_open. The file address is refused and never reaches the handler.
    driver_->click("#external");
    driver_->click("#mail");
    driver_->click("#popup");
    const ScriptResult opened = invoke("shell.invoke('shell_open', { path: 'tel:+4312345' })");
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(rejection("shell.invoke('shell_open', { path: 'file:///etc/passwd' })"),
              "shell_open opens only http, https, mailto and tel addresses");

    // Waits for four lines and compares only the last four, since the log is shared with the
    // earlier reveal test.
    const auto addresses = sandbox_->opened(4);
    const std::vector<std::string> expected{"https://example.org/help",
                                            "mailto:support@example.org",
                                            "https://example.org/popup", "tel:+4312345"};
    // The folder opened by the reveal test may come first.
    ASSERT_GE(addresses.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(addresses.end() - 4, addresses.end()), expected);
    // The window itself stayed on the test page.
    EXPECT_EQ(driver_->current_address(), "app://localhost/");
}

TEST_F(ShellWindow, FollowsOrdinaryLinksInsideTheWindow) {
    // An ordinary link navigates inside the window, and the bridge is still an object on the new
    // page.
    driver_->click("#inside");
    EXPECT_EQ(address_after_navigation("app://localhost/other.html"), "app://localhost/other.html");
    const ScriptResult page = driver_->run("return [document.getElementById('marker').textContent, "
                                           "typeof window.__QUORVALE_SHELL__];");
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.value, json({"other page", "object"}));

    // Back to the test page, because the #route link is on it.
    driver_->navigate("app://localhost/");
    driver_->click("#route");
    // An extension-less route loads the entry document, so its marker is the test page's marker.
    EXPECT_EQ(address_after_navigation("app://localhost/studio/project-1"),
              "app://localhost/studio/project-1");
    const ScriptResult route =
        driver_->run("return document.getElementById('marker').textContent;");
    EXPECT_EQ(route.value, "shell test page");
}

TEST_F(ShellWindow, APageOfAnotherOriginGetsNoBridgeAndNoAnswer) {
    driver_->navigate("file://" + (sandbox_->home() / "foreign.html").string());
    const ScriptResult foreign = driver_->run(R"(
        const bridge = typeof window.__QUORVALE_SHELL__;
        let answered = null;
        try {
          const response = await fetch('app://localhost/ipc/save_download', {
            method: 'POST', headers: { 'x-filename': 'planted.txt' }, body: new Uint8Array([1]) });
          answered = response.status;
        } catch (error) {
          answered = 'refused';
        }
        return { bridge, answered };)");
    ASSERT_TRUE(foreign.ok) << foreign.error;
    EXPECT_EQ(foreign.value["bridge"], "undefined");
    EXPECT_NE(foreign.value["answered"], 200);
    EXPECT_FALSE(fs::exists(sandbox_->downloads() / "planted.txt"));
}

} // namespace
} // namespace quorvale::testing

namespace quorvale::testing {
namespace {

// The whole way a render takes in the studio: page → bridge → shell → quorvale-pluginhost →
// render worker → CLAP fixture, and back. The shell finds the host in this build tree.
class RealPluginHost : public ::testing::Test {
protected:
    // QUORVALE_PLUGINHOST is removed so the shell finds the host built in this tree. TMPDIR points
    // at a link to a folder of this suite, and the fixture bundles are copied into a plugins
    // folder.
    static void SetUpTestSuite() {
        sandbox_ = std::make_unique<DesktopSandbox>();
        ::unsetenv("QUORVALE_PLUGINHOST");
        // The shell's scratch directories go to a temporary folder of this suite alone, reached
        // through a link that a test can point elsewhere.
        scratch_ = sandbox_->home() / "tmp";
        fs::create_directories(scratch_);
        // A link rather than the folder itself, so ReportsAScratchDirectoryThatCannotBeMade can
        // swap its target.
        fs::create_directory_symlink(scratch_, sandbox_->home() / "tmp-link");
        ::setenv("TMPDIR", (sandbox_->home() / "tmp-link").c_str(), 1);
        plugins_ = sandbox_->home() / "plugins";
        fs::create_directories(plugins_);
        for (const char* bundle : {"gain.clap", "crashprocess.clap"}) {
            // Copied recursively because a bundle may be a folder.
            fs::copy(fs::path(QUORVALE_TEST_PLUGIN_DIR) / bundle, plugins_ / bundle,
                     fs::copy_options::recursive);
        }
        driver_ = std::make_unique<WebDriverSession>(QUORVALE_TEST_SHELL,
                                                     sandbox_->log_file("shell.log"));
    }
    static void TearDownTestSuite() {
        // The shell is stopped before TMPDIR goes and before the sandbox home is deleted.
        driver_.reset();
        ::unsetenv("TMPDIR");
        sandbox_.reset();
    }

    static std::unique_ptr<DesktopSandbox> sandbox_;
    static std::unique_ptr<WebDriverSession> driver_;
    static fs::path plugins_;
    static fs::path scratch_;
};

std::unique_ptr<DesktopSandbox> RealPluginHost::sandbox_;
std::unique_ptr<WebDriverSession> RealPluginHost::driver_;
fs::path RealPluginHost::plugins_;
fs::path RealPluginHost::scratch_;

TEST_F(RealPluginHost, ScansAFolderOfFixturePlugins) {
    // Scans one root, passed through args. The reply is the host's text with its trailing newline,
    // parsed here only to check it.
    const ScriptResult scan = driver_->run(
        "return await window.__QUORVALE_SHELL__.invoke('plugin_scan', { roots: [args] });",
        plugins_.string());
    ASSERT_TRUE(scan.ok) << scan.error;
    ASSERT_TRUE(scan.value.is_string());
    const std::string text = scan.value.get<std::string>();
    EXPECT_EQ(text.back(), '\n'); // the record exactly as the host printed it
    const json record = json::parse(text);
    EXPECT_EQ(record["searched"], json({plugins_.string()}));
    ASSERT_EQ(record["bundles"].size(), 2u);
    // Two bundles are found, and gain.clap is expected as the second, after crashprocess.clap.
    const json& gain = record["bundles"][1];
    EXPECT_EQ(gain["path"], (plugins_ / "gain.clap").string());
    EXPECT_EQ(gain["ok"], true);
    ASSERT_EQ(gain["plugins"].size(), 1u);
    EXPECT_EQ(gain["plugins"][0]["pluginId"], "org.quorvale.fixture.gain");
    EXPECT_EQ(gain["plugins"][0]["params"][0]["name"], "Gain");
}

TEST_F(RealPluginHost, RendersAudioThroughTheGainFixture) {
    // Each channel holds its own constant, so a swapped, dropped or scaled channel shows.
    const ScriptResult rendered = driver_->run(R"(
        const frames = 4096;
        const input = new Float32Array(frames * 2);
        for (let i = 0; i < frames; i++) { input[2 * i] = 0.25; input[2 * i + 1] = -0.5; }
        const job = { path: args.bundle, pluginId: 'org.quorvale.fixture.gain', sampleRate: 48000,
                      inChannels: 2, outChannels: 2, frames, blockSize: 512,
                      params: { '0': 20 * Math.log10(0.5) }, inputFile: '/etc/passwd' };
        const output = await window.__QUORVALE_SHELL__.invoke('plugin_render', input,
            { headers: { 'x-render-job': encodeURIComponent(JSON.stringify(job)) } });
        const samples = new Float32Array(output);
        let left = true, right = true;
        for (let i = 0; i < frames; i++) {
          left &&= Math.abs(samples[2 * i] - 0.125) < 1e-6;
          right &&= Math.abs(samples[2 * i + 1] + 0.25) < 1e-6;
        }
        return { bytes: output.byteLength, left, right };)",
                                               {{"bundle", (plugins_ / "gain.clap").string()}});
    ASSERT_TRUE(rendered.ok) << rendered.error;
    // 4096 frames, 2 channels, 4 bytes per float: 32768 bytes.
    EXPECT_EQ(rendered.value["bytes"], 4096 * 2 * 4);
    EXPECT_EQ(rendered.value["left"], true);
    EXPECT_EQ(rendered.value["right"], true);

    // No scratch directory is left behind.
    EXPECT_TRUE(fs::is_empty(scratch_));
}

// The job reaches the host as the page wrote it, so the host's strict reader is the one judge:
// a key given twice is refused, never quietly collapsed to its last value on the way.
TEST_F(RealPluginHost, RefusesJobsThroughTheHostsStrictReader) {
    // The job is built by joining strings, not by JSON.stringify, so args.extra can repeat a key
    // that is already there.
    const std::string render = R"(
        const job = `{"path":${JSON.stringify(args.bundle)},"pluginId":"org.quorvale.fixture.gain",`
                  + `"sampleRate":48000,"inChannels":2,"outChannels":2,"frames":64,`
                  + `"blockSize":64,` + args.extra + `}`;
        return await window.__QUORVALE_SHELL__.invoke('plugin_render', new Float32Array(128),
            { headers: { 'x-render-job': encodeURIComponent(job) } });)";
    const std::string bundle = (plugins_ / "gain.clap").string();

    const ScriptResult duplicate =
        driver_->run(render, {{"bundle", bundle}, {"extra", R"("blockSize":32)"}});
    ASSERT_FALSE(duplicate.ok) << duplicate.value.dump();
    // This error comes from the host's reader, passed back through the shell.
    EXPECT_EQ(duplicate.error, "the render job was not valid JSON: duplicate key \"blockSize\"");

    // The same job without the second key renders: only the duplicate was refused.
    const ScriptResult single =
        driver_->run(render, {{"bundle", bundle}, {"extra", R"("tailFrames":0)"}});
    ASSERT_TRUE(single.ok) << single.error;

    const ScriptResult broken = driver_->run(R"(
        return await window.__QUORVALE_SHELL__.invoke('plugin_render', new Float32Array(4),
            { headers: { 'x-render-job': '{oops' } });)");
    ASSERT_FALSE(broken.ok);
    EXPECT_EQ(broken.error,
              "the render job was not valid JSON: parse error at line 1, column 2: syntax error "
              "while parsing object key - invalid literal; last read: '{o'; expected string "
              "literal");
    // Even refused jobs leave no scratch folder behind.
    EXPECT_TRUE(fs::is_empty(scratch_));
}

TEST_F(RealPluginHost, ReportsAScratchDirectoryThatCannotBeMade) {
    const fs::path link = sandbox_->home() / "tmp-link";
    const fs::path not_a_folder = sandbox_->home() / "a-file";
    std::ofstream(not_a_folder) << "";
    // TMPDIR's link now points at a regular file, so the shell cannot make a scratch folder under
    // it.
    fs::remove(link);
    fs::create_symlink(not_a_folder, link);
    const ScriptResult refused = driver_->run(R"(
        return await window.__QUORVALE_SHELL__.invoke('plugin_render', new Float32Array(8),
            { headers: { 'x-render-job': '{}' } });)");
    // The link is restored before the assertions, so a failing ASSERT cannot leave the later tests
    // with a broken TMPDIR.
    fs::remove(link);
    fs::create_directory_symlink(scratch_, link);
    ASSERT_FALSE(refused.ok);
    // Only the prefix is compared because the rest is the system's error text.
    EXPECT_EQ(refused.error.rfind("cannot open a scratch directory: ", 0), 0u) << refused.error;
}

TEST_F(RealPluginHost, ReportsAPluginThatCrashesWhileRendering) {
    const ScriptResult crashed =
        driver_->run(R"(
        const job = { path: args.bundle, pluginId: args.id, sampleRate: 48000, inChannels: 2,
                      outChannels: 2, frames: 64, blockSize: 64 };
        return await window.__QUORVALE_SHELL__.invoke('plugin_render', new Float32Array(128),
            { headers: { 'x-render-job': encodeURIComponent(JSON.stringify(job)) } });)",
                     {{"bundle", (plugins_ / "crashprocess.clap").string()},
                      {"id", "org.quorvale.fixture.crashprocess"}});
    ASSERT_FALSE(crashed.ok);
    // Only the prefix is compared, since more text may follow the crash sentence.
    EXPECT_EQ(crashed.error.rfind("the plugin crashed while rendering", 0), 0u) << crashed.error;
}

// The production program with the interface it was built with.
TEST(ProductionShell, OpensTheInterfaceWithTheBridge) {
    // QUORVALE_SHELL is the program built with the real interface, run in a sandbox of its own.
    const DesktopSandbox sandbox;
    WebDriverSession driver(QUORVALE_SHELL, sandbox.log_file("shell.log"));
    EXPECT_EQ(driver.current_address().rfind("app://localhost/", 0), 0u);
    const ScriptResult page = driver.run(R"(
        await new Promise((resolve) => setTimeout(resolve, 1500));
        return { bridge: typeof window.__QUORVALE_SHELL__?.invoke, title: document.title };)");
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.value["bridge"], "function");
    EXPECT_FALSE(page.value["title"].get<std::string>().empty());
    save_artifact("quorvale-window.png", driver.screenshot_png());
}

TEST(ProductionShell, KeepsTheProfileAcrossRestarts) {
    const DesktopSandbox sandbox;
    {
        // The first session ends with its block, so the shell has stopped before the second starts
        // on the same home.
        WebDriverSession first(QUORVALE_TEST_SHELL, sandbox.log_file("first.log"));
        ASSERT_TRUE(first.run("localStorage.setItem('quorvale_test_v1', 'kept'); return null;").ok);
    }
    WebDriverSession second(QUORVALE_TEST_SHELL, sandbox.log_file("second.log"));
    const ScriptResult stored = second.run("return localStorage.getItem('quorvale_test_v1');");
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_EQ(stored.value, "kept");
    // The profile lives in app.quorvale.studio under XDG_DATA_HOME, which the sandbox points at
    // .local/share.
    EXPECT_TRUE(fs::is_directory(sandbox.home() / ".local" / "share" / "app.quorvale.studio"));
}

} // namespace
} // namespace quorvale::testing
