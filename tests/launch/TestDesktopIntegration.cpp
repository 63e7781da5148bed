/*
 * Checks the files through which a desktop starts the program: an autostart entry, a URL handler
 * entry and the default handlers in mimeapps.list. The tests call the register functions inside a
 * sandboxed home folder, then compare the text of the written files or read the Exec key back into
 * an argument vector through GLib. The scheme names come from the global GameTable, so SetUp
 * initialises it before each test. The last tests hand the entries to the desktop's own tools, and
 * those parts run only where the tool is installed.
 */
#include "launch/DesktopIntegration.h"

#include "core/GameTable.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "launch/DesktopEntry.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The order counts, because both the written entry and the shipped one are compared with this text
// as a whole. A semicolon also follows the last type, as usual for lists in desktop entries.
const char kAllSchemes[] =
    "x-scheme-handler/et;x-scheme-handler/etqw;x-scheme-handler/q3;x-scheme-handler/q4;"
    "x-scheme-handler/rtcw;x-scheme-handler/cod;x-scheme-handler/cod2;x-scheme-handler/warsow;"
    "x-scheme-handler/cod4;";

// Builds the expected mimeapps.list lines in the order given; "et" becomes
// "x-scheme-handler/et=valtorin-url.desktop". Callers list the schemes in table order because
// whole files are compared.
std::string OurDefaults(std::initializer_list<const char*> schemes)
{
    std::string lines;
    for (const char* s : schemes)
        lines += std::string("x-scheme-handler/") + s + "=valtorin-url.desktop\n";
    return lines;
}

// The argument vector a desktop environment builds from an entry's Exec key,
// the way GLib does it: key-file unescaping, field codes, then shell-like
// word splitting.
std::vector<std::string> ExecArgv(const std::string& entryPath, const std::string& url)
{
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> argv;
    if (g_key_file_load_from_file(file, entryPath.c_str(), G_KEY_FILE_NONE, nullptr)) {
        // This call already undoes the key-file layer: \\$HOME in the file comes back as \$HOME.
        // The remaining backslash belongs to the shell-like quoting and goes in
        // g_shell_parse_argv.
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        std::string expanded;
        // A missing Exec key gives null and is read as empty text. GLib refuses to split empty
        // text, so the result is then an empty vector.
        for (const char* p = exec ? exec : ""; *p; ++p) {
            if (p[0] == '%' && p[1] == '%') {
                // Both characters are consumed here. In "100%%u" the u is therefore plain text and
                // the folder reads back as "100%u", not as a place for the URL.
                expanded += '%';
                ++p;
            } else if (p[0] == '%' && p[1] == 'u') {
                // Quoted before the word splitting, so a URL with & or $ in it stays one argument.
                gchar* quoted = g_shell_quote(url.c_str());
                expanded += quoted;
                g_free(quoted);
                ++p;
            } else {
                expanded += *p;
            }
        }
        gchar** parsed = nullptr;
        if (g_shell_parse_argv(expanded.c_str(), nullptr, &parsed, nullptr)) {
            for (gchar** a = parsed; *a; ++a)
                argv.emplace_back(*a);
            g_strfreev(parsed);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return argv;
}

bool ToolInstalled(const char* name)
{
    // The shell's own lookup exits with 0 only if it finds the name, so the tool itself is not
    // started.
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Tells whether a file was replaced: a file left alone keeps its inode number, while a new file
// put in its place has another. A failed stat gives 0.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class DesktopIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // For the built-in scheme names; it registers them itself, so start from clean files.
        InitGameTable();
        ::unlink(UrlEntry().c_str());
        ::unlink(MimeApps().c_str());
    }

    std::string Config(const std::string& name) const { return box.Path("home/.config/" + name); }
    std::string AutostartEntry() const { return Config("autostart/Valtorin.desktop"); }
    std::string UrlEntry() const
    {
        return box.Path("home/.local/share/applications/valtorin-url.desktop");
    }
    std::string MimeApps() const { return Config("mimeapps.list"); }

    // Constructed with the fixture, before SetUp runs, so the unlink calls there already work on
    // sandbox paths.
    Sandbox box;
};

TEST_F(DesktopIntegration, AutostartEntryStartsTheProgramInTheTray)
{
    RegisterAutostart("/opt/Games Tools");
    EXPECT_EQ(ReadWholeFile(AutostartEntry()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Valtorin\n"
              "Exec=\"/opt/Games Tools/Valtorin\" /tasktray\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// Checks the Exec line twice, as raw text and as the arguments read back from it, so that two
// mistakes in the escaping cannot cancel each other out.
TEST_F(DesktopIntegration, ExecCarriesAnyFolderUnchanged)
{
    struct Case {
        const char* folder;
        const char* execLine;   // as written in the file
        const char* executable; // as a desktop environment reads it back
    };
    // Two layers of escaping lie under the C++ one. Quoting for the command line turns a backslash
    // into two, and the key file doubles each of those, so one backslash in the folder is four in
    // the file. A dollar sign becomes \$ and then \\$. A percent sign is doubled instead, and a
    // tab is written as \t.
    const Case cases[] = {
        {"/opt/vt", "Exec=\"/opt/vt/Valtorin\" /tasktray", "/opt/vt/Valtorin"},
        {"/opt/vt/", "Exec=\"/opt/vt/Valtorin\" /tasktray", "/opt/vt/Valtorin"},
        {"/home/me/My Games/$HOME", "Exec=\"/home/me/My Games/\\\\$HOME/Valtorin\" /tasktray",
         "/home/me/My Games/$HOME/Valtorin"},
        {"/x/a\"b`c\\d", "Exec=\"/x/a\\\\\"b\\\\`c\\\\\\\\d/Valtorin\" /tasktray",
         "/x/a\"b`c\\d/Valtorin"},
        {"/x/100%u 'q';|&", "Exec=\"/x/100%%u 'q';|&/Valtorin\" /tasktray",
         "/x/100%u 'q';|&/Valtorin"},
        {"/x/tab\there", "Exec=\"/x/tab\\there/Valtorin\" /tasktray", "/x/tab\there/Valtorin"},
    };
    for (const Case& c : cases) {
        RegisterAutostart(c.folder);
        std::string entry = ReadWholeFile(AutostartEntry());
        // The newlines on both sides make this match a whole line, not a part of a longer one.
        EXPECT_NE(entry.find(std::string("\n") + c.execLine + "\n"), std::string::npos)
            << c.folder << "\n" << entry;
        EXPECT_EQ(ExecArgv(AutostartEntry(), ""),
                  (std::vector<std::string>{c.executable, "/tasktray"}))
            << c.folder;
    }
}

TEST_F(DesktopIntegration, InstalledTreeEntriesNameTheInstalledCommand)
{
    const std::string prefix = box.Path("prefix with space");
    // A bin folder with share/valtorin beside it is the installed layout. The entries must then
    // start the lower-case command, while a plain folder such as /opt/vt gives "Valtorin".
    ASSERT_TRUE(CreateFolderWithParents(prefix + "/bin"));
    ASSERT_TRUE(CreateFolderWithParents(prefix + "/share/valtorin"));
    RegisterAutostart((prefix + "/bin").c_str());
    RegisterUrlProtocols((prefix + "/bin").c_str());
    EXPECT_EQ(ExecArgv(AutostartEntry(), ""),
              (std::vector<std::string>{prefix + "/bin/valtorin", "/tasktray"}));
    EXPECT_EQ(ExecArgv(UrlEntry(), "et://192.0.2.1:27960/"),
              (std::vector<std::string>{prefix + "/bin/valtorin", "et://192.0.2.1:27960/"}));
}

// A tab has an escape in key files, but the bell character has none. mimeapps.list has to stay
// away too, or it would name a handler entry that does not exist.
TEST_F(DesktopIntegration, FolderAnEntryCannotCarryWritesNothing)
{
    RegisterAutostart("/x/bell\a");
    RegisterUrlProtocols("/x/bell\a");
    EXPECT_FALSE(FileExists(AutostartEntry()));
    EXPECT_FALSE(FileExists(UrlEntry()));
    EXPECT_FALSE(FileExists(MimeApps()));
}

TEST_F(DesktopIntegration, UnregisterRemovesOnlyOurEntry)
{
    RegisterAutostart("/opt/vt");
    // A neighbour in the same folder shows that the removal goes by file name and does not clear
    // the folder.
    WriteWholeFile(Config("autostart/other.desktop"), "[Desktop Entry]\nName=Other\n");
    ASSERT_TRUE(FileExists(AutostartEntry()));

    UnregisterAutostart();
    EXPECT_FALSE(FileExists(AutostartEntry()));
    EXPECT_EQ(ReadWholeFile(Config("autostart/other.desktop")), "[Desktop Entry]\nName=Other\n");

    UnregisterAutostart(); // already gone: nothing happens
    EXPECT_TRUE(FileExists(Config("autostart/other.desktop")));
}

TEST_F(DesktopIntegration, UrlEntryHandlesTheNineSchemes)
{
    RegisterUrlProtocols("/opt/Games Tools");
    EXPECT_EQ(ReadWholeFile(UrlEntry()),
              std::string("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Valtorin\n"
                          "Exec=\"/opt/Games Tools/Valtorin\" %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=") +
                  kAllSchemes + "\n");
    // The clicked URL arrives as one argument, whatever it holds.
    EXPECT_EQ(ExecArgv(UrlEntry(), "et://192.0.2.10:27960/?a=1&b=$x"),
              (std::vector<std::string>{"/opt/Games Tools/Valtorin",
                                        "et://192.0.2.10:27960/?a=1&b=$x"}));
    // No mimeapps.list existed before, so the group header is the first line, with no blank line
    // above it.
    EXPECT_EQ(ReadWholeFile(MimeApps()),
              "[Default Applications]\n" +
                  OurDefaults({"et", "etqw", "q3", "q4", "rtcw", "cod", "cod2", "warsow", "cod4"}));
}

// Only keys inside [Default Applications] are touched, so the q3 line under [Added Associations]
// survives. The first q3 default is replaced where it stands and its duplicate is dropped. The et
// line is matched despite the spaces around its equals sign. The seven schemes still missing go
// after the group's last non-blank line, ahead of the blank line that separates the next group.
TEST_F(DesktopIntegration, MimeAppsMergeKeepsEverythingElse)
{
    WriteWholeFile(MimeApps(), "# my associations\n"
                               "[Added Associations]\n"
                               "x-scheme-handler/q3=foreign.desktop;\n"
                               "\n"
                               "[Default Applications]\n"
                               "text/html=firefox.desktop\n"
                               "x-scheme-handler/q3=old-browser.desktop\n"
                               "x-scheme-handler/et = stale.desktop;\n"
                               "  # indented comment\n"
                               "x-scheme-handler/q3=duplicate.desktop\n"
                               "\n"
                               "[Removed Associations]\n"
                               "image/png=viewer.desktop\n");
    RegisterUrlProtocols("/opt/vt");
    EXPECT_EQ(ReadWholeFile(MimeApps()),
              "# my associations\n"
              "[Added Associations]\n"
              "x-scheme-handler/q3=foreign.desktop;\n"
              "\n"
              "[Default Applications]\n"
              "text/html=firefox.desktop\n"
              "x-scheme-handler/q3=valtorin-url.desktop\n"
              "x-scheme-handler/et=valtorin-url.desktop\n"
              "  # indented comment\n" +
                  OurDefaults({"etqw", "q4", "rtcw", "cod", "cod2", "warsow", "cod4"}) +
                  "\n"
                  "[Removed Associations]\n"
                  "image/png=viewer.desktop\n");
}

TEST_F(DesktopIntegration, MergeEdgeCases)
{
    struct Case {
        const char* label;
        std::string before;
        std::string after;
    };
    // The full set of lines for the two types below, in the order in which missing ones are added.
    const std::string ab = "x-scheme-handler/a=v.desktop\nx-scheme-handler/b=v.desktop\n";
    // Some results are easy to break. A replaced line keeps its CRLF ending, but an added line
    // ends in a plain newline, and keys match regardless of case. When the group occurs twice, the
    // pair counts as one: a is replaced in the first, its second line is dropped, b is replaced in
    // the second, and nothing is added. Text that is already complete comes back unchanged, even
    // without a final newline.
    const Case cases[] = {
        {"empty file", "", "[Default Applications]\n" + ab},
        {"group added after a last line without newline", "[Added Associations]\nk=v",
         "[Added Associations]\nk=v\n\n[Default Applications]\n" + ab},
        {"already complete", "[Default Applications]\n" + ab, "[Default Applications]\n" + ab},
        {"complete without final newline", "[Default Applications]\n" + ab.substr(0, ab.size() - 1),
         "[Default Applications]\n" + ab.substr(0, ab.size() - 1)},
        {"missing line after a last line without newline",
         "[Default Applications]\nx-scheme-handler/a=v.desktop",
         "[Default Applications]\n" + ab},
        {"empty group before another", "[Default Applications]\n\n[Other]\nk=v\n",
         "[Default Applications]\n" + ab + "\n[Other]\nk=v\n"},
        {"trailing blank lines stay last", "[Default Applications]\nx=y\n\n\n",
         "[Default Applications]\nx=y\n" + ab + "\n\n"},
        {"CRLF line replaced with CRLF", "[Default Applications]\r\nX-Scheme-Handler/A=old\r\n",
         "[Default Applications]\r\nx-scheme-handler/a=v.desktop\r\nx-scheme-handler/b=v.desktop\n"},
        {"second group of the same name",
         "[Default Applications]\nx-scheme-handler/a=old\n[X]\n[Default Applications]\n"
         "x-scheme-handler/a=old2\nx-scheme-handler/b=old\n",
         "[Default Applications]\nx-scheme-handler/a=v.desktop\n[X]\n[Default Applications]\n"
         "x-scheme-handler/b=v.desktop\n"},
        {"look-alike keys are not ours",
         "[Default Applications]\nx-scheme-handler/ab=z\n#x-scheme-handler/a=z\n",
         "[Default Applications]\nx-scheme-handler/ab=z\n#x-scheme-handler/a=z\n" + ab},
    };
    const std::vector<std::string> types = {"x-scheme-handler/a", "x-scheme-handler/b"};
    for (const Case& c : cases)
        EXPECT_EQ(MergeDefaultApplications(c.before, types, "v.desktop"), c.after) << c.label;
}

TEST_F(DesktopIntegration, UnchangedFilesAreNotRewritten)
{
    RegisterAutostart("/opt/vt");
    RegisterUrlProtocols("/opt/vt");
    // Taken after the first registration, so the second, identical one has existing files to
    // compare with.
    const ino_t autostart = Inode(AutostartEntry());
    const ino_t entry = Inode(UrlEntry());
    const ino_t mimeApps = Inode(MimeApps());

    RegisterAutostart("/opt/vt");
    RegisterUrlProtocols("/opt/vt");
    EXPECT_EQ(Inode(AutostartEntry()), autostart);
    EXPECT_EQ(Inode(UrlEntry()), entry);
    EXPECT_EQ(Inode(MimeApps()), mimeApps);

    RegisterUrlProtocols("/opt/moved"); // a moved program does get new entries
    // Also shows that a rewrite does change the inode number, which the equal numbers above rely
    // on.
    EXPECT_NE(Inode(UrlEntry()), entry);
    EXPECT_NE(ReadWholeFile(UrlEntry()).find("Exec=\"/opt/moved/Valtorin\" %u"), std::string::npos);
}

TEST_F(DesktopIntegration, OddSchemeNamesAreLeftOut)
{
    // Written as it is, this name would add a type of its own through the semicolon and a second
    // Exec key through the line break.
    CopyText(GameTable[GAME_Q3].ProtcolName, "q3;x-evil\nExec=rm");
    CopyText(GameTable[GAME_RTCW].ProtcolName, "RTCW");
    CopyText(GameTable[GAME_COD].ProtcolName, "");
    // A field without a terminator must not be read past its end.
    std::memset(GameTable[GAME_WARSOW].ProtcolName, 'w', sizeof(GameTable[GAME_WARSOW].ProtcolName));

    RegisterUrlProtocols("/opt/vt");
    std::string entry = ReadWholeFile(UrlEntry());
    // Of the nine schemes q3, rtcw and cod are missing: one has forbidden characters, one is in
    // upper case and one is empty. The others keep their order, and the unterminated name ends
    // where its field ends.
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/et;x-scheme-handler/etqw;"
                         "x-scheme-handler/q4;x-scheme-handler/cod2;"
                         "x-scheme-handler/wwwwwwwwwwwwwwwwwwww;x-scheme-handler/cod4;\n"),
              std::string::npos)
        << entry;
    EXPECT_EQ(entry.find("evil"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(MimeApps()),
              "[Default Applications]\n" + OurDefaults({"et", "etqw", "q4", "cod2",
                                                        "wwwwwwwwwwwwwwwwwwww", "cod4"}));
}

// Replacing mimeapps.list by renaming a new file over it would turn the link into a plain file and
// leave the real one in dotfiles unchanged.
TEST_F(DesktopIntegration, SymlinkedMimeAppsStaysALink)
{
    WriteWholeFile(box.Path("dotfiles/mimeapps.list"), "[Added Associations]\nk=v\n");
    ::mkdir(Config("").c_str(), 0755);
    ASSERT_EQ(::symlink(box.Path("dotfiles/mimeapps.list").c_str(), MimeApps().c_str()), 0);

    RegisterUrlProtocols("/opt/vt");
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the plain file behind it.
    ASSERT_EQ(::lstat(MimeApps().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(box.Path("dotfiles/mimeapps.list")),
              "[Added Associations]\nk=v\n\n[Default Applications]\n" +
                  OurDefaults({"et", "etqw", "q3", "q4", "rtcw", "cod", "cod2", "warsow", "cod4"}));
}

TEST_F(DesktopIntegration, UnwritableFoldersFailSilently)
{
    // A plain file where the folders should be: no write can succeed, even for root.
    WriteWholeFile(box.Path("blocked"), "not a folder");
    // The configuration folder is itself the plain file, while the data folder would lie below it,
    // so both kinds of blocked path are covered.
    box.SetEnv("XDG_CONFIG_HOME", box.Path("blocked"));
    box.SetEnv("XDG_DATA_HOME", box.Path("blocked/share"));

    RegisterAutostart("/opt/vt");
    UnregisterAutostart();
    RegisterUrlProtocols("/opt/vt");
    // The blocking file must not be removed or replaced to make room for a folder.
    EXPECT_EQ(ReadWholeFile(box.Path("blocked")), "not a folder");
    EXPECT_FALSE(FileExists(UserDataPath("Log.htm"))) << "failures are not logged";
}

TEST_F(DesktopIntegration, WrittenEntriesPassDesktopFileValidate)
{
    if (!ToolInstalled("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate (package desktop-file-utils) is not installed";
    // The space, the dollar sign and the backslash bring both layers of escaping into the text
    // that the validator reads.
    RegisterAutostart("/home/me/My Games/$HOME\\x");
    RegisterUrlProtocols("/home/me/My Games/$HOME\\x");
    for (const std::string& path : {AutostartEntry(), UrlEntry()}) {
        std::string command = "desktop-file-validate '" + path + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << path;
    }
}

// The menu entry the package installs handles the schemes the program registers
// at run time, starts the installed command, and both it and the AppStream
// metadata pass their validators.
TEST_F(DesktopIntegration, ShippedEntryMatchesTheProgramAndValidates)
{
    const std::string shipped = VLTR_SOURCE_DIR "/assets/desktop/valtorin.desktop";
    RegisterUrlProtocols("/usr/bin");
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(file, shipped.c_str(), G_KEY_FILE_NONE, nullptr)) << shipped;
    gchar* mimeTypes = g_key_file_get_string(file, "Desktop Entry", "MimeType", nullptr);
    // Compares order and final semicolon as well, so a scheme added to the program has to be added
    // to the shipped entry and to kAllSchemes too.
    EXPECT_STREQ(mimeTypes, kAllSchemes);
    g_free(mimeTypes);
    g_key_file_free(file);
    // The shipped entry names the command without a folder, which leaves finding it to the search
    // path.
    EXPECT_EQ(ExecArgv(shipped, "q3://127.0.0.1:27960/"),
              (std::vector<std::string>{"valtorin", "q3://127.0.0.1:27960/"}));

    // A missing validator skips only its own check here, as the comparisons above need no tool.
    if (ToolInstalled("desktop-file-validate")) {
        EXPECT_EQ(std::system(("desktop-file-validate '" + shipped + "'").c_str()), 0);
    }
    if (ToolInstalled("appstreamcli")) {
        // The --no-net option keeps the result independent of a network connection.
        const std::string metainfo = VLTR_SOURCE_DIR "/assets/desktop/org.example.valtorin.metainfo.xml";
        EXPECT_EQ(std::system(("appstreamcli validate --no-net '" + metainfo + "' >/dev/null").c_str()), 0);
    }
}

// The first line a shell command prints, with its newline.
std::string FirstLineOf(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[512] = {};
    // fgets stops after the first newline and keeps it, which is why callers compare with a
    // newline at the end. No output at all gives an empty string.
    bool got = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    return got ? line : "";
}

TEST_F(DesktopIntegration, XdgMimeFindsTheDefaultHandler)
{
    if (!ToolInstalled("xdg-mime"))
        GTEST_SKIP() << "xdg-mime (package xdg-utils) is not installed";
    RegisterUrlProtocols(g_szExeFolder);
    // The variable is emptied for this one command, so its value in the session that runs the
    // tests does not influence the lookup.
    EXPECT_EQ(FirstLineOf("XDG_CURRENT_DESKTOP= xdg-mime query default x-scheme-handler/q3"),
              "valtorin-url.desktop\n");
}

TEST_F(DesktopIntegration, GioOpensGameUrlsWithTheProgram)
{
    if (!ToolInstalled("gio"))
        GTEST_SKIP() << "gio (package libglib2.0-bin) is not installed";
    // GLib only accepts an entry whose program exists: a stand-in records its arguments.
    const std::string received = box.Path("received");
    const std::string stub = ExeFolderPath("Valtorin");
    // The arguments are written to a .part file that is then renamed, so the loop below cannot see
    // the result half written. Each argument gets a line of its own.
    WriteWholeFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + received + ".part'\n" +
                             "mv '" + received + ".part' '" + received + "'\n");
    ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
    RegisterUrlProtocols(g_szExeFolder);

    // gio puts the entry's name inside a sentence, so the line is searched rather than compared.
    EXPECT_NE(FirstLineOf("gio mime x-scheme-handler/cod4").find("valtorin-url.desktop"),
              std::string::npos);
    ASSERT_EQ(std::system("gio open 'cod4://127.0.0.1:28960/' >/dev/null 2>&1"), 0);
    // Waits at most 200 times 50 ms, which is 10 seconds; if the file never appears, the
    // comparison below fails.
    for (int i = 0; i < 200 && !FileExists(received); ++i)
        ::usleep(50 * 1000); // the program is started in the background
    // A single line means that the URL arrived as exactly one argument.
    EXPECT_EQ(ReadWholeFile(received), "cod4://127.0.0.1:28960/\n");
}

} // namespace
