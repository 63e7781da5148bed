// Reading and writing the tree file, seen through the model that loads and saves it.
#include "FilterTreeTestKit.h"

#include "browse/FilterTreeFile.h"
#include "core/Paths.h"
#include "support/OddFiles.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// ------------------------------------------------------------ reading

TEST_F(FilterTreeTest, LoadPrefersUserFileThenProgramFolder)
{
    // A row sets the text of the two candidate files and what the reload must give. Result 0 means
    // a tree was loaded, 1 that neither file gave one.
    struct Case {
        const char* what;
        const char* user;   // null: no file
        const char* exe;
        int result;
        const char* loadedVersion; // the file the records came from
        bool loadedFlag;
    };
    // The two files differ both in version and in item name, so the checks can tell which one
    // supplied the records as well as which one supplied TreeViewVersion.
    const std::string user = XmlTree("u", XmlItem("I", XmlAttrs("from user", 0, 0, 0, 0, -25, 0)));
    const std::string exe = XmlTree("e", XmlItem("I", XmlAttrs("from exe", 0, 0, 0, 0, -25, 0)));
    const Case cases[] = {
        {"both", user.c_str(), exe.c_str(), 0, "u", true},
        {"only the program's", nullptr, exe.c_str(), 0, "e", true},
        {"user file damaged", "<VLTRtvcfg><TreeItems>", exe.c_str(), 0, "e", true},
        {"user file empty", "", exe.c_str(), 0, "e", true},
        {"neither", nullptr, nullptr, 1, nullptr, false},
        {"user damaged, no program's", "not xml at all", nullptr, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both paths are cleared first because files written for one row would otherwise still be
        // there for the next, where a null means that no file exists.
        std::filesystem::remove(UserTreePath());
        std::filesystem::remove(ExeTreePath());
        if (c.user)
            WriteWholeFile(UserTreePath(), c.user);
        if (c.exe)
            WriteWholeFile(ExeTreePath(), c.exe);
        // Each row needs a new model: once a model has read a tree, TreeLoaded stays true even
        // when a later reload fails, which would spoil the rows that expect false.
        FilterTreeModel tree;
        tree.AttachView(&m_view);
        EXPECT_EQ(tree.ReloadFilterTree(), c.result);
        EXPECT_EQ(tree.TreeLoaded(), c.loadedFlag);
        if (c.loadedVersion) {
            EXPECT_STREQ(TreeViewVersion, c.loadedVersion);
            ASSERT_EQ(tree.Records().size(), 1u);
            // The version's first letter picks the expected name: "u" gives "from user", "e" gives
            // "from exe".
            EXPECT_EQ(tree.Records()[0].name, std::string("from ") + (c.loadedVersion[0] == 'u' ? "user" : "exe"));
        } else {
            EXPECT_TRUE(tree.Records().empty());
            EXPECT_TRUE(m_view.items.empty());
        }
    }
}

TEST_F(FilterTreeTest, DamagedTreeFilesGiveAClearResult)
{
    // The 150 nested elements are closed again below, so the text is well formed and its depth is
    // the only thing that can make the load fail.
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += "<D name=\"x\">";
    for (int i = 0; i < 150; ++i)
        deep += "</D>";
    // Result 0 with no records is a valid outcome: a document with a root but no TreeItems is an
    // empty tree, not a damaged one.
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t records;
    };
    // The binary row passes its length of 4 because the text starts with a zero byte; built from
    // the bare literal, the string would end there and be empty.
    const Case cases[] = {
        {"binary", std::string("\x00\x01\xff\xfe", 4), 1, 0},
        {"declaration only", "<?xml version=\"1.0\"?>", 1, 0},
        {"root without TreeItems", "<VLTRtvcfg Version=\"1\"/>", 0, 0},
        {"items outside TreeItems are ignored", "<R><I name=\"x\"/></R>", 0, 0},
        {"nesting beyond the parser's limit", "<R><TreeItems>" + deep + "</TreeItems></R>", 1, 0},
        {"unclosed element", "<R><TreeItems><I name=\"x\"></TreeItems>", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(UserTreePath(), c.text);
        FilterTreeModel tree;
        tree.AttachView(&m_view);
        EXPECT_EQ(tree.ReloadFilterTree(), c.result);
        EXPECT_EQ(tree.Records().size(), c.records);
        // With no records there is nothing to select, so asking for the selection must give
        // TREE_RESULT_NOTHING after the failed loads and the empty ones alike.
        EXPECT_EQ(tree.TreeView_GetSelection2(), TREE_RESULT_NOTHING);
    }
}

TEST_F(FilterTreeTest, ARejectedUserTreeIsKeptAsBackupWhenTheShippedOneTakesOver)
{
    // The program's file is written once, before the loop, and stays in place, so every row has a
    // good tree to fall back on.
    WriteWholeFile(ExeTreePath(), XmlTree("e", XmlItem("I", XmlAttrs("from exe", 0, 0, 0, 0, -25, 0))));
    const std::string user = UserTreePath();
    const std::string backup = user + "_backup";
    const std::string damaged = "<VLTRtvcfg Version=\"u\"><TreeItems><I name=\"mine\">";
    // A row holds a function instead of file text because a FIFO or a link cannot be made by
    // writing bytes. It runs inside the loop, so only one kind of file sits at the user path at a
    // time.
    struct Case {
        const char* what;
        std::function<void()> place;
        // The type is that of the path itself, with links not followed. It shows that the backup
        // is the rejected object under a new name and not a copy of its contents.
        std::filesystem::file_type kept;
        std::optional<std::string> keptBytes; // checked when set
    };
    // The inner function copies kind, since the parameter is gone by the time the row calls it,
    // while user outlives the loop and can be held by reference. A failed ASSERT_TRUE leaves only
    // this inner function; the row carries on.
    auto odd = [&](OddFile kind) { return [&, kind] { ASSERT_TRUE(PlaceOddFile(user, kind)); }; };
    const Case cases[] = {
        {"unclosed element", [&] { WriteWholeFile(user, damaged); }, std::filesystem::file_type::regular, damaged},
        {"FIFO", odd(OddFile::Fifo), std::filesystem::file_type::fifo, {}},
        {"link to /dev/zero", odd(OddFile::DevZeroLink), std::filesystem::file_type::symlink, {}},
        {"1 GiB file", odd(OddFile::Oversized), std::filesystem::file_type::regular, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An older backup is already there, so each row also checks that the rejected file takes
        // its place.
        WriteWholeFile(backup, "older backup");
        c.place();
        FilterTreeModel tree;
        tree.AttachView(&m_view);
        {
            // The extra braces end the bounded step right after the reload, so the checks below
            // run outside it. Opening a FIFO for reading can block without a writer, and /dev/zero
            // has no end, so a plain read of either would not return.
            BoundedStep bounded;
            EXPECT_EQ(tree.ReloadFilterTree(), 0);
        }
        EXPECT_STREQ(TreeViewVersion, "e");
        // symlink_status looks at the entry itself. A plain exists() would follow the link to
        // /dev/zero and answer for the device instead of for the user path.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user)));
        EXPECT_EQ(std::filesystem::symlink_status(backup).type(), c.kept);
        // Only the unclosed document has its bytes compared; reading the backup back would hang or
        // run without end for the FIFO and the /dev/zero link.
        if (c.keptBytes) {
            EXPECT_EQ(ReadWholeFile(backup), *c.keptBytes);
        }
        const std::string log = ReadWholeFile(UserDataPath("Log.htm"));
        EXPECT_NE(log.find("Damaged TreeView config file " + user + " kept as " + backup), std::string::npos);

        // The next save writes the shipped layout and leaves the damaged file alone.
        tree.SaveIfLoaded();
        EXPECT_NE(ReadWholeFile(user).find("from exe"), std::string::npos);
        EXPECT_EQ(std::filesystem::symlink_status(backup).type(), c.kept);
        // Both entries go before the next row places its own file. For a link, remove deletes the
        // link and not its target.
        std::filesystem::remove(user);
        std::filesystem::remove(backup);
    }
}

TEST_F(FilterTreeTest, FileItemsComeInDocumentOrderWithTheirEnclosingItem)
{
    // A hidden game's items still name it as their parent: which items the
    // view shows is the model's business, not the file's.
    GameTable[3].Active = 0;
    // The game defaults to -25, so only the item that passes 3 belongs to the game switched off
    // above.
    auto plain = [](const char* n, int game = -25) { return XmlAttrs(n, 0, 0, 0, 0, game, 0); };
    const std::string first = XmlItem("A", plain("a"), XmlItem("B", plain("b"), XmlItem("C", plain("c")))) +
                              XmlItem("A", plain("hidden", 3), XmlItem("B", plain("under hidden")));
    std::string doc = XmlTree("1", first);
    // A second TreeItems element continues the list at the top.
    doc.insert(doc.find("</VLTRtvcfg>"), "<TreeItems>\n" + XmlItem("A", plain("second run")) + "</TreeItems>\n");
    WriteWholeFile(UserTreePath(), doc);

    // ReadFilterTreeFile is called without a model, so the items are seen before a view or the
    // game table can affect them.
    const TreeFileContent content = ReadFilterTreeFile();
    ASSERT_EQ(content.status, TreeFileStatus::Read);
    EXPECT_FALSE(content.upgraded);
    std::vector<std::string> read;
    // Each item becomes one line such as "b level 3 in a". The parent is an index into the same
    // list, negative at the top, and items directly under TreeItems have level 2.
    for (const TreeFileItem& item : content.items) {
        read.push_back(item.record.name + " level " + std::to_string(item.record.level) + " in " +
                       (item.parent >= 0 ? content.items[item.parent].record.name : "top"));
        // Handles belong to a view, and none has taken part yet, so the reader must leave them
        // null.
        EXPECT_EQ(item.record.handle, nullptr);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"a level 2 in top", "b level 3 in a", "c level 4 in b",
                                              "hidden level 2 in top", "under hidden level 3 in hidden",
                                              "second run level 2 in top"}));
}

TEST_F(FilterTreeTest, FileReadTellsAMissingFileFromOneWithoutRoot)
{
    // No tree file has been written at this point, which gives Missing; the XML declaration alone
    // gives Damaged because it has no root element.
    EXPECT_EQ(ReadFilterTreeFile().status, TreeFileStatus::Missing);
    WriteWholeFile(UserTreePath(), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(ReadFilterTreeFile().status, TreeFileStatus::Damaged);

    // Read but damaged counts as loaded, so the records the model holds are
    // saved again; missing does not.
    FilterTreeModel tree;
    // The return value 1 does not settle whether a tree counts as loaded: here the flag is true,
    // but with the text "not xml at all" and no program's file, as in the first test, it stays
    // false.
    EXPECT_EQ(tree.ReloadFilterTree(), 1);
    EXPECT_TRUE(tree.TreeLoaded());
}

// ------------------------------------------------------------ upgrade

TEST_F(FilterTreeTest, NewerShippedFileReplacesTheUsersByByteOrder)
{
    struct Case {
        const char* userVersion; // null: the attribute is missing
        const char* newVersion;
        bool upgraded;
    };
    // Strings are compared at the first byte that differs: "1.9" against "1.10" is '9' against
    // '1', so the user's counts as newer. "1.0" is a prefix of "1.0a" and sorts before it. A
    // missing version counts as empty and loses to "0.1".
    const Case cases[] = {
        {"1.9", "1.10", false}, // byte order, not numeric order
        {"9", "10", false},     {"1.0", "1.0a", true},
        {"1.0", "1.1", true},   {nullptr, "0.1", true}, {"", "0.1", true},
        {"1.1", "1.1", false},  {"2.0", "1.5", false},  {"1.0", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.userVersion ? c.userVersion : "(none)") << " vs " << c.newVersion);
        const std::string items = XmlItem("I", XmlAttrs("user item", 0, 9, 4, 1, 2, 9));
        std::string user = XmlTree(c.userVersion ? c.userVersion : "", items);
        // The tree is first built with an empty version and the attribute is then cut out; the 11
        // characters are the leading space, the name, the equals sign and the two quotes.
        if (!c.userVersion)
            user.replace(user.find(" Version=\"\""), 11, "");
        WriteWholeFile(UserTreePath(), user);
        WriteWholeFile(NewTreePath(), XmlTree(c.newVersion, XmlItem("I", XmlAttrs("new item", 0, 9, 4, 0, 2, 9))));
        // These switches are set by hand before the reload, so they can show whether it cleared
        // them. They are set again for each row because an upgrade in an earlier row has zeroed
        // them.
        GameTable[2].FilterHideFull = 1;
        GameTable[2].FilterMod = 5;
        GameTable[5].FilterGameType = 64;

        ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
        ASSERT_EQ(m_tree.Records().size(), 1u);
        EXPECT_EQ(m_tree.Records()[0].name, c.upgraded ? "new item" : "user item");
        // Without an upgrade the version is the user file's own, and a missing attribute reads as
        // an empty string.
        EXPECT_STREQ(TreeViewVersion, c.upgraded ? c.newVersion : (c.userVersion ? c.userVersion : ""));
        // An upgrade clears every game's switches: the new file's ticks stand.
        EXPECT_EQ(GameTable[2].FilterHideFull, c.upgraded ? 0 : 1);
        EXPECT_EQ(GameTable[2].FilterMod, c.upgraded ? 0 : 5);
        EXPECT_EQ(GameTable[5].FilterGameType, c.upgraded ? 0 : 64);
    }
}

TEST_F(FilterTreeTest, UpgradeHappensOnceBecauseTheSaveCarriesTheNewVersion)
{
    WriteWholeFile(UserTreePath(), XmlTree("1.0", XmlItem("I", XmlAttrs("old", 0, 9, 0, 0, -25, 2))));
    WriteWholeFile(NewTreePath(), XmlTree("1.5", XmlItem("I", XmlAttrs("new", 0, 9, 0, 0, -25, 2))));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // The tick marks the record. The new file holds the same item unticked, so loading it a second
    // time would lose the mark.
    EXPECT_EQ(Click("new"), TREE_RESULT_NOTHING);
    m_tree.SaveFilterTree();

    // The new file is still in place for this second model. No upgrade follows, because the saved
    // tree now has version 1.5 and equal versions do not upgrade.
    FilterTreeModel next;
    ASSERT_EQ(next.ReloadFilterTree(), 0);
    EXPECT_STREQ(TreeViewVersion, "1.5");
    ASSERT_EQ(next.Records().size(), 1u);
    EXPECT_EQ(next.Records()[0].state, 1) << "the user's tick survived: no second upgrade";
}

TEST_F(FilterTreeTest, CheckNewTreeVersionResults)
{
    // Result 0 means the new file is newer, 1 that it could not be used, and 2 that it is not
    // newer. Only 0 changes TreeViewVersion.
    struct Case {
        const char* what;
        const char* file; // null: missing
        const char* current;
        int result;
        const char* versionAfter;
    };
    // In the last row the version is cut to its first 19 characters, which is what TreeViewVersion
    // must then hold.
    const Case cases[] = {
        {"missing", nullptr, "1.0", 1, "1.0"},
        {"not xml", "garbage <<", "1.0", 1, "1.0"},
        {"no element", "<?xml version=\"1.0\"?>", "1.0", 1, "1.0"},
        {"newer", "<R Version=\"1.2\"/>", "1.0", 0, "1.2"},
        {"same", "<R Version=\"1.0\"/>", "1.0", 2, "1.0"},
        {"older", "<R Version=\"0.9\"/>", "1.0", 2, "1.0"},
        {"no version attribute", "<R/>", "", 2, ""},
        {"long version is cut", "<R Version=\"9.0123456789012345678999\"/>", "1.0", 0, "9.01234567890123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(NewTreePath());
        if (c.file)
            WriteWholeFile(NewTreePath(), c.file);
        // TreeViewVersion is shared by the whole program and keeps the value of the row before, so
        // it is set to the current version first; otherwise an unchanged value could not be
        // recognised.
        std::strcpy(TreeViewVersion, c.current);
        EXPECT_EQ(m_tree.CheckNewTreeVersion(c.current), c.result);
        EXPECT_STREQ(TreeViewVersion, c.versionAfter);
    }
}

TEST_F(FilterTreeTest, DamagedNewFileKeepsTheUsersTree)
{
    WriteWholeFile(UserTreePath(), XmlTree("1.0", XmlItem("I", XmlAttrs("user item", 0, 0, 0, 0, -25, 0))));
    // Newer by its text, but not well-formed: the user's tree and version stay.
    WriteWholeFile(NewTreePath(), "<R Version=\"2.0\"><TreeItems>");
    // A new file that cannot be used does not fail the reload: the result is still 0, for the
    // user's own tree.
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    ASSERT_EQ(m_tree.Records().size(), 1u);
    EXPECT_EQ(m_tree.Records()[0].name, "user item");
    EXPECT_STREQ(TreeViewVersion, "1.0");
}

// ------------------------------------------------------------ saving

TEST_F(FilterTreeTest, SaveWritesTheDocumentLayoutAndRoundTrips)
{
    WriteWholeFile(UserTreePath(), XmlTree("3.1", ClickTree()));
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    // This is a copy of the records as first loaded, kept to compare with what a second model
    // reads back.
    const std::vector<TREE_ITEM_RECORD> before = m_tree.Records();
    // With the loaded file gone, the text examined below can only have come from the save.
    std::filesystem::remove(UserTreePath());
    EXPECT_EQ(m_tree.SaveFilterTree(), 0);

    const std::string text = ReadWholeFile(UserTreePath());
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // file begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("<VLTRtvcfg Version=\"3.1\">"), std::string::npos);
    // If the comment were missing, find would give npos, the largest value, and this check would
    // fail as well.
    EXPECT_LT(text.find("<!--Settings for Valtorin treeview.-->"), text.find("<TreeItems>"));
    EXPECT_NE(text.find("<Ping name=\"Below 50\" strval=\"\" value=\"50\" icon=\"9\" expanded=\"0\" type=\"28\" "
                        "state=\"0\" game=\"-25\" action=\"8\"/>"),
              std::string::npos)
        << "attributes in the written order";

    FilterTreeModel again;
    ASSERT_EQ(again.ReloadFilterTree(), 0);
    ASSERT_EQ(again.Records().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(again.Records()[i].SameContent(before[i])) << "record " << i << " " << before[i].name;
}

TEST_F(FilterTreeTest, SaveNestsByLevelAcrossDeepAndShallowRuns)
{
    // Levels 2 3 4 4 3 2 3 4 2: drops of one and of two levels.
    auto plain = [](const char* n) { return XmlAttrs(n, 0, 0, 0, 0, -25, 0); };
    // The drops in level are the hard part of saving, since each one must close the right number
    // of elements. From "x" at level 4 to "y" at level 2 two parents are closed; closing only one
    // would put "y" under "f".
    const std::string doc = XmlTree(
        "1", XmlItem("A", plain("a"),
                     XmlItem("B", plain("b"), XmlItem("C", plain("c")) + XmlItem("C", plain("d"))) +
                         XmlItem("B", plain("e"))) +
                 XmlItem("A", plain("f"), XmlItem("B", plain("g"), XmlItem("C", plain("x")))) +
                 XmlItem("A", plain("y")));
    WriteWholeFile(UserTreePath(), doc);
    ASSERT_EQ(m_tree.ReloadFilterTree(), 0);
    m_tree.SaveFilterTree();
    FilterTreeModel again;
    again.AttachView(&m_view);
    ASSERT_EQ(again.ReloadFilterTree(), 0);
    std::vector<std::string> parents;
    for (size_t i = 0; i < again.Records().size(); ++i) {
        // The parent is an index into the records, negative for a top item, so a wrongly closed
        // element shows up as a wrong name after the "<".
        const int parent = again.ShownParent(static_cast<int>(i));
        parents.push_back(again.Records()[i].name + "<" + (parent >= 0 ? again.Records()[parent].name : "top"));
    }
    EXPECT_EQ(parents, (std::vector<std::string>{"a<top", "b<a", "c<b", "d<b", "e<a", "f<top", "g<f", "x<g",
                                                 "y<top"}));
}

TEST_F(FilterTreeTest, NothingIsSavedUntilATreeFileWasRead)
{
    FilterTreeModel tree;
    EXPECT_EQ(tree.ReloadFilterTree(), 1);
    // The reload found no file, so the model does not count as loaded and this call must write
    // nothing.
    tree.SaveIfLoaded();
    EXPECT_FALSE(FileExists(UserTreePath())) << "an empty tree must not create the file";

    // Once read, a later failed reload still saves the records it had.
    WriteWholeFile(UserTreePath(), XmlTree("1.0", XmlItem("I", XmlAttrs("kept", 0, 9, 0, 1, -25, 2))));
    ASSERT_EQ(tree.ReloadFilterTree(), 0);
    // The file is removed between two reloads of the same model. The second reload fails but must
    // leave the records and the loaded flag alone, or the save below would lose the user's tree.
    std::filesystem::remove(UserTreePath());
    EXPECT_EQ(tree.ReloadFilterTree(), 1);
    EXPECT_TRUE(tree.TreeLoaded());
    tree.SaveIfLoaded();
    FilterTreeModel check;
    ASSERT_EQ(check.ReloadFilterTree(), 0);
    ASSERT_EQ(check.Records().size(), 1u);
    EXPECT_EQ(check.Records()[0].name, "kept");
}

TEST_F(FilterTreeTest, SettingsSaveWritesTheProgramTreeOnceLoaded)
{
    WriteWholeFile(UserTreePath(), XmlTree("7.7", XmlItem("I", XmlAttrs("program tree", 0, 9, 0, 0, -25, 2))));
    // This is the free function, which works on the program's own tree and not on the fixture's
    // m_tree.
    ASSERT_EQ(ReloadFilterTree(), 0);
    // SaveSettings has to create the tree file anew, so finding it afterwards proves that the
    // settings save also writes the tree.
    std::filesystem::remove(UserTreePath());
    SaveSettings();
    // The hook is cleared as soon as the save is done, so that it does not outlast this test.
    SetFilterTreeSaveHook(nullptr);
    const std::string text = ReadWholeFile(UserTreePath());
    EXPECT_NE(text.find("program tree"), std::string::npos);
    // The tree's version is stored in config.xml too, not only in the tree file.
    EXPECT_NE(ReadWholeFile(m_sandbox.UserDir() + "config.xml").find("7.7"), std::string::npos);
}

} // namespace
