/*
 * Tests plug-in discovery in four areas: splitting and joining path lists under Windows or POSIX
 * rules, building default search roots from variable values, walking folders for bundles, and
 * scanning roots with a probe callback. Tree builds real folders, empty files and symbolic links
 * under a fresh temporary folder and deletes them when destroyed, so each FindBundles test owns
 * its disk tree. The expected results fix the bundle rules: extensions match in any case, the walk
 * goes at most six folder levels deep, links are listed but never entered, results are sorted and
 * repeats dropped, and roots that cannot be listed are skipped.
 */
#include "cli/discovery.h"
#include "support/host_process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Windows rules split on ';', and double quotes protect separators and are then dropped. An
// unclosed quote runs to the end: in C:\x y\"q"";z the final quote opens and never closes, so ";z"
// stays inside one entry. POSIX rules split on ':' and keep quotes. Empty pieces survive under
// both rules, so "" gives one empty entry and "a;;b;" gives four.
TEST(PathList, SplitsLikeTheSystemsPathList) {
    const struct {
        PathRules rules;
        std::string list;
        Paths entries;
    } cases[] = {
        {PathRules::windows, "\"C:\\My;Plugins\";D:\\Clap", {"C:\\My;Plugins", "D:\\Clap"}},
        {PathRules::windows, "a;;b;", {"a", "", "b", ""}},
        {PathRules::windows, "", {""}},
        {PathRules::windows, "C:\\x y\\\"q\"\";z", {"C:\\x y\\q;z"}},
        {PathRules::windows, "/a:/b", {"/a:/b"}},
        {PathRules::posix, "/usr/lib/clap:/opt/My Plugins", {"/usr/lib/clap", "/opt/My Plugins"}},
        {PathRules::posix, ":a::", {"", "a", "", ""}},
        {PathRules::posix, "", {""}},
        {PathRules::posix, "\"/a;b\"", {"\"/a;b\""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitPathList(c.list, c.rules), c.entries) << c.list;
}

// A separator is added only when the base does not already end in one. Windows rules accept '\' or
// '/' as that ending, while POSIX rules accept only '/', so "/opt\" still gains a '/'. An empty
// base returns the name unchanged.
TEST(PathList, JoinsWithOneSeparator) {
    EXPECT_EQ(joinPath("C:\\Common Files", "CLAP", PathRules::windows), "C:\\Common Files\\CLAP");
    EXPECT_EQ(joinPath("C:\\Common Files\\", "CLAP", PathRules::windows), "C:\\Common Files\\CLAP");
    EXPECT_EQ(joinPath("C:/Common Files/", "CLAP", PathRules::windows), "C:/Common Files/CLAP");
    EXPECT_EQ(joinPath("/opt", "clap", PathRules::posix), "/opt/clap");
    EXPECT_EQ(joinPath("/opt/", "clap", PathRules::posix), "/opt/clap");
    EXPECT_EQ(joinPath("/opt\\", "clap", PathRules::posix), "/opt\\/clap");
    EXPECT_EQ(joinPath("", "clap", PathRules::posix), "clap");
}

// Roots come out in a fixed order: CLAP and VST3 under commonProgramFiles, then
// Programs/Common/CLAP under localAppData (its slashes kept as written), then the CLAP list, then
// the VST3 list. home adds nothing under Windows rules. An empty vst3Path still splits into one
// empty root, while fields left at their defaults add none.
TEST(DefaultRoots, FollowTheVariablesInOrder) {
    RootVariables variables;
    variables.commonProgramFiles = "C:\\Program Files\\Common Files";
    variables.localAppData = "C:\\Users\\Ada\\AppData\\Local";
    variables.clapPath = "\"D:\\Plug;ins\";E:\\Clap";
    variables.vst3Path = "";
    variables.home = "C:\\Users\\Ada";
    EXPECT_EQ(
        variableRoots(variables, PathRules::windows),
        (Paths{"C:\\Program Files\\Common Files\\CLAP", "C:\\Program Files\\Common Files\\VST3",
               "C:\\Users\\Ada\\AppData\\Local\\Programs/Common/CLAP", "D:\\Plug;ins", "E:\\Clap",
               ""}));
    EXPECT_EQ(variableRoots(RootVariables{}, PathRules::windows), Paths{});
    RootVariables onlyVst3;
    onlyVst3.vst3Path = "V:\\a;V:\\b";
    EXPECT_EQ(variableRoots(onlyVst3, PathRules::windows), (Paths{"V:\\a", "V:\\b"}));
}

// defaultRoots takes no rules argument. These expectations use ':' splitting and '/' joins, and
// after the variable roots come ~/.clap and the two system CLAP folders, then the same three for
// VST3. Without home only the four system folders remain.
TEST(DefaultRoots, AddTheUsualLinuxFoldersAfterTheVariables) {
    RootVariables variables;
    variables.commonProgramFiles = "/opt/common";
    variables.clapPath = "/a:/b";
    variables.vst3Path = "/v";
    variables.home = "/home/ada";
    EXPECT_EQ(defaultRoots(variables),
              (Paths{"/opt/common/CLAP", "/opt/common/VST3", "/a", "/b", "/v", "/home/ada/.clap",
                     "/usr/lib/clap", "/usr/local/lib/clap", "/home/ada/.vst3", "/usr/lib/vst3",
                     "/usr/local/lib/vst3"}));
    EXPECT_EQ(defaultRoots(RootVariables{}), (Paths{"/usr/lib/clap", "/usr/local/lib/clap",
                                                    "/usr/lib/vst3", "/usr/local/lib/vst3"}));
}

// A folder tree of empty files and folders for one test; names ending in / are folders.
class Tree {
public:
    // Each Tree gets its own new temporary folder.
    Tree()
        : root_(testing::makeTempDir()) {}
    // Removes the whole tree, including any links the test placed in it.
    ~Tree() { fs::remove_all(root_); }

    // An empty relative path returns the root itself, with no trailing separator.
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? root_ : root_ + "/" + relative;
    }
    // A trailing '/' makes a folder. Otherwise the parent folders are created first and an empty
    // file is written.
    void add(const std::string& relative) const {
        if (relative.ends_with('/')) {
            fs::create_directories(path(relative));
        } else {
            fs::create_directories(fs::path(path(relative)).parent_path());
            testing::writeFile(path(relative), "");
        }
    }
    // The target is stored as given, so tests pass absolute paths. A target that does not exist
    // leaves a dangling link.
    void link(const std::string& relative, const std::string& target) const {
        fs::create_directories(fs::path(path(relative)).parent_path());
        fs::create_symlink(target, path(relative));
    }

private:
    std::string root_;
};

// Extensions match in any case, and files and folders count alike. "c.vst", "d.clap.bak" and the
// bare ".clap" are left out. A bundle is not searched inside, so g.CLAP/inner.clap never appears,
// and h.vst3 is listed once despite its Contents folder.
TEST(FindBundles, CollectsBundlesByExtensionOnly) {
    Tree tree;
    for (const char* name : {"a.VST3/", "b.Clap", "c.vst", "d.clap.bak", ".clap", "e.clap",
                             "f.vst3", "notes.txt", "g.CLAP/inner.clap", "h.vst3/Contents/"})
        tree.add(name);
    EXPECT_EQ(findBundles({tree.path()}),
              (Paths{tree.path("a.VST3"), tree.path("b.Clap"), tree.path("e.clap"),
                     tree.path("f.vst3"), tree.path("g.CLAP"), tree.path("h.vst3")}));
}

// six.clap sits in the sixth nested folder and is found; seven.clap, one level deeper, is not.
TEST(FindBundles, ListsSixLevelsBelowTheRootAndNoDeeper) {
    Tree tree;
    tree.add("1/2/3/4/5/6/six.clap");
    tree.add("1/2/3/4/5/6/7/seven.clap");
    EXPECT_EQ(findBundles({tree.path()}), Paths{tree.path("1/2/3/4/5/6/six.clap")});
}

// The links to folders are not entered, so hidden.clap never appears through "folder" and nothing
// repeats through "loop". Links whose names carry a bundle extension are listed, even when their
// target is missing.
TEST(FindBundles, NeverEntersSymbolicLinksButCollectsLinkedBundles) {
    Tree tree;
    tree.add("plugins/real.clap");
    tree.add("elsewhere/hidden.clap");
    tree.link("plugins/loop", tree.path("plugins"));
    tree.link("plugins/folder", tree.path("elsewhere"));
    tree.link("plugins/linked.clap", tree.path("elsewhere/hidden.clap"));
    tree.link("plugins/dangling.vst3", tree.path("missing"));
    EXPECT_EQ(findBundles({tree.path("plugins")}),
              (Paths{tree.path("plugins/dangling.vst3"), tree.path("plugins/linked.clap"),
                     tree.path("plugins/real.clap")}));
}

// Paths sort component by component in byte order. "B.clap" (0x42) comes before "a" (0x61).
// "a/b.clap" comes before "a-b/z.clap" because "a" is a shorter prefix of "a-b"; a whole-string
// sort would put "a-b" first, since '-' is below '/'. "Ä.clap" is last because its UTF-8 bytes lie
// above ASCII. The three spellings of one root yield each bundle once.
TEST(FindBundles, SortsByComponentsAndProbesEachPathOnce) {
    Tree tree;
    for (const char* name : {"a-b/z.clap", "a/b.clap", "B.clap", "b.clap", "a/B.clap", "Ä.clap"})
        tree.add(name);
    // The same folder named identically twice, and once with a trailing separator.
    const Paths roots{tree.path(), tree.path(), tree.path() + "/"};
    EXPECT_EQ(findBundles(roots),
              (Paths{tree.path("B.clap"), tree.path("a/B.clap"), tree.path("a/b.clap"),
                     tree.path("a-b/z.clap"), tree.path("b.clap"), tree.path("Ä.clap")}));
}

// A root with a bundle extension is searched as a folder rather than returned itself.
TEST(FindBundles, TakesARootThatIsABundleAsAFolder) {
    Tree tree;
    tree.add("x.clap/inner.clap");
    EXPECT_EQ(findBundles({tree.path("x.clap")}), Paths{tree.path("x.clap/inner.clap")});
}

// A missing path, a plain file and the empty string are each skipped without failing the scan.
TEST(FindBundles, SkipsRootsThatCannotBeListed) {
    Tree tree;
    tree.add("file.txt");
    tree.add("ok/one.clap");
    EXPECT_EQ(findBundles({tree.path("missing"), tree.path("file.txt"), "", tree.path("ok")}),
              Paths{tree.path("ok/one.clap")});
}

TEST(ScanRoots, ProbesInOrderAndListsEveryRootSearched) {
    Tree tree;
    tree.add("b.clap");
    tree.add("a.vst3/");
    const Paths roots{tree.path("missing"), tree.path(), tree.path()};
    Paths probed;
    const ScanReply reply = scanRoots(roots, [&](const std::string& path) {
        probed.push_back(path);
        return failedProbe(path, "probed", false);
    });
    EXPECT_EQ(probed, (Paths{tree.path("a.vst3"), tree.path("b.clap")}));
    ASSERT_EQ(reply.bundles.size(), 2u);
    EXPECT_EQ(reply.bundles[0].path, tree.path("a.vst3"));
    EXPECT_EQ(reply.bundles[0].format, "vst3");
    EXPECT_EQ(reply.searched, roots);
}

} // namespace
} // namespace quorvale
