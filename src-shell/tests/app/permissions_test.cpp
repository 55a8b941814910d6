/*
 * Checks the permission rules for native commands. The main capability grants every listed command
 * to the main window only, a deny entry outweighs an allow for the same command, and only the
 * shell's own origins may call commands. The development run mode also admits one local address.
 */
#include "app/permissions.h"

#include <array>
#include <gtest/gtest.h>

namespace quorvale::app {
namespace {

TEST(Permissions, TheMainWindowMayUseEachNativeCommand) {
    for (const auto& entry : command_permissions()) {
        EXPECT_TRUE(permits(main_capability(), "main", entry.command)) << entry.command;
        EXPECT_FALSE(permits(main_capability(), "settings", entry.command)) << entry.command;
    }
    // Names must match exactly: a trailing space or an unlisted command is refused.
    EXPECT_FALSE(permits(main_capability(), "main", "plugin_scan "));
    EXPECT_FALSE(permits(main_capability(), "main", "execute"));
}

TEST(Permissions, DenyWinsOverAllow) {
    constexpr std::array<std::string_view, 3> granted{"allow-plugin-scan", "allow-save-download",
                                                      "deny-save-download"};
    const Capability capability{"main", granted};
    EXPECT_TRUE(permits(capability, "main", "plugin_scan"));
    EXPECT_FALSE(permits(capability, "main", "save_download"));
    // A command with no grant at all is refused as well.
    EXPECT_FALSE(permits(capability, "main", "plugin_render"));
}

TEST(Origins, OnlyTheShellsOwnPagesMayCall) {
    struct Case {
        std::string address;
        bool embedded;
        bool development;
    };
    const Case cases[] = {
        {"app://localhost/", true, true},
        {"APP://LocalHost/studio?x=1#y", true, true},
        {"app://localhost:8080/", false, false},
        {"app://other/", false, false},
        {"app://localhost@evil.example/", false, false},
        {"http://127.0.0.1:8080/studio", false, true},
        {"http://127.0.0.1:8081/", false, false},
        {"http://localhost:8080/", false, false},
        {"https://quorvale.app/", false, false},
        {"file:///home/user/page.html", false, false},
        {"about:blank", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // Each address is reduced to its origin first, so query and fragment drop out and scheme
        // and host compare without regard to case, as the upper-case row shows.
        const std::string origin = origin_of(c.address);
        EXPECT_EQ(may_call_commands(origin, RunMode::embedded), c.embedded) << c.address;
        EXPECT_EQ(may_call_commands(origin, RunMode::development), c.development) << c.address;
    }
}

} // namespace
} // namespace quorvale::app
