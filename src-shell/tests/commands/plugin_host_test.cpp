/*
 * Tests locate_plugin_host, which picks the host program from a HostSearch of an optional override
 * path, an installed folder and an optional build folder. The candidates are empty files in a
 * temporary folder, and an empty file is accepted as found. Besides the search order, the tests
 * show that a folder at the override path is skipped, that failing on every candidate gives one
 * fixed sentence, and that no result is kept between calls.
 */
#include "commands/plugin_host.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {
namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::write_text;

TEST(LocatePluginHost, TriesTheCandidatesInOrder) {
    TemporaryFolder root;
    const fs::path override_file = root.path() / "custom-host";
    const fs::path installed = root.path() / "bin";
    const fs::path build = root.path() / "build-bin";
    const fs::path folder = root.path() / "a-folder";
    for (const fs::path& dir : {installed, build, folder}) {
        fs::create_directories(dir);
    }
    write_text(override_file, "");
    write_text(installed / "quorvale-pluginhost", "");
    write_text(build / "quorvale-pluginhost", "");

    struct Case {
        std::optional<std::string> override_path;
        bool installed_present;
        fs::path expected;
    };
    // The override file wins. An override that is a folder or does not exist falls through to the
    // installed folder. With no installed host, the build folder is used.
    const Case cases[] = {
        {override_file.string(), true, override_file},
        {folder.string(), true, installed / "quorvale-pluginhost"}, // a folder is ignored
        {(root.path() / "missing").string(), true, installed / "quorvale-pluginhost"},
        {std::nullopt, true, installed / "quorvale-pluginhost"},
        {std::nullopt, false, build / "quorvale-pluginhost"},
    };
    for (const Case& c : cases) {
        // When installed_present is false, a-folder stands in the installed slot, and it holds no
        // quorvale-pluginhost.
        const HostSearch search{c.override_path, c.installed_present ? installed : folder, build};
        const auto located = locate_plugin_host(search);
        ASSERT_TRUE(located.ok()) << located.error();
        EXPECT_EQ(located.value(), c.expected);
    }
}

TEST(LocatePluginHost, FailsWhenNoCandidateExists) {
    TemporaryFolder root;
    // An empty override, a folder without the host and a build folder that does not exist together
    // give the error.
    const auto located = locate_plugin_host(HostSearch{"", root.path(), root.path() / "nothing"});
    ASSERT_FALSE(located.ok());
    EXPECT_EQ(located.error(), "the plugin host is not installed with this build");
    // With no build folder at all, the search also fails.
    EXPECT_FALSE(locate_plugin_host(HostSearch{std::nullopt, root.path(), std::nullopt}).ok());
}

TEST(LocatePluginHost, LooksAgainOnEveryCall) {
    TemporaryFolder root;
    const HostSearch search{std::nullopt, root.path(), std::nullopt};
    EXPECT_FALSE(locate_plugin_host(search).ok());
    // The file appears between two calls with the same search and the second call finds it, so the
    // result is not cached.
    write_text(root.path() / "quorvale-pluginhost", "");
    EXPECT_TRUE(locate_plugin_host(search).ok());
}

} // namespace
} // namespace quorvale::commands
