/*
 * Tests three command-side pieces. is_external_address decides which addresses may leave the
 * program. shell_open reads a "path" argument, checks it with that rule and passes accepted
 * addresses to an injected AddressOpener. The command table maps exact names to a handler and the
 * thread it runs on. The opener lambda records every address it gets, so the test can show that
 * refused requests never reach it. A throwing locator shows run_command turning an exception
 * inside a command into an error sentence.
 */
#include "commands/command_table.h"
#include "commands/open_address.h"

#include <gtest/gtest.h>

namespace quorvale::commands {
namespace {

TEST(ExternalAddress, OnlyWebMailAndTelephoneAddresses) {
    for (const char* address :
         {"http://example.org", "HTTPS://example.org/a", "mailto:a@b.c", "tel:+431234"}) {
        EXPECT_TRUE(is_external_address(address)) << address;
    }
    for (const char* address : {"file:///etc/passwd", "app://localhost/", "javascript:alert(1)",
                                "https://", "ftp://example.org", "smb://server/share", ""}) {
        EXPECT_FALSE(is_external_address(address)) << address;
    }
}

TEST(ShellOpen, OpensExternalAddressesOnly) {
    std::vector<std::string> opened;
    std::optional<std::string> failure;
    const AddressOpener opener = [&](const std::string& address) {
        opened.push_back(address);
        return failure;
    };
    EXPECT_TRUE(
        shell_open(Request{nlohmann::json{{"path", "https://example.org"}}, {}}, opener).ok());
    EXPECT_EQ(shell_open(Request{nlohmann::json{{"path", "file:///etc"}}, {}}, opener).error(),
              "shell_open opens only http, https, mailto and tel addresses");
    EXPECT_EQ(shell_open(Request{nlohmann::json{{"url", "https://x.org"}}, {}}, opener).error(),
              "invalid arguments for shell_open: path must be a text");
    // From here on the opener reports a failure, and shell_open is expected to put "cannot open
    // <address>: " before that text.
    failure = "no handler";
    EXPECT_EQ(shell_open(Request{nlohmann::json{{"path", "tel:1"}}, {}}, opener).error(),
              "cannot open tel:1: no handler");
    // Only the two accepted calls reached the opener, in call order. The file address and the call
    // using the wrong key "url" never did.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org", "tel:1"}));
}

TEST(CommandTable, NamesMatchExactlyAndAbnormalEndsBecomeSentences) {
    for (const char* name :
         {"plugin_scan", "plugin_render", "save_download", "reveal_download", "shell_open"}) {
        ASSERT_NE(find_command(name), nullptr) << name;
    }
    EXPECT_EQ(find_command("Plugin_Scan"), nullptr);
    EXPECT_EQ(find_command("plugin_scan/"), nullptr);
    EXPECT_EQ(find_command("plugin_render")->execution, Execution::worker_thread);
    EXPECT_EQ(find_command("save_download")->execution, Execution::main_thread);

    Environment environment;
    // The locator throws instead of returning an Error, so the expected sentences show run_command
    // catching an exception thrown inside a command and reporting it as the command's error.
    environment.locate_plugin_host = []() -> Result<std::filesystem::path> {
        throw std::bad_alloc();
    };
    const Request scan{nlohmann::json{{"roots", nlohmann::json::array()}}, {}};
    EXPECT_EQ(run_command(*find_command("plugin_scan"), scan, environment).error(),
              "the plugin scan did not finish: std::bad_alloc");
    const Request render{RawBytes{"abcd"}, {{"x-render-job", "{}"}}};
    EXPECT_EQ(run_command(*find_command("plugin_render"), render, environment).error(),
              "the render did not finish: std::bad_alloc");
}

} // namespace
} // namespace quorvale::commands
