/*
 * Checks ReadRegistryString against hand-written system.reg and user.reg files in the Wine prefix
 * of a sandbox. WriteSystem and WriteUser put a hive on disk, and Read turns a lookup into an
 * optional, so that a missing key, an unsuitable type and a damaged file all come out as nothing.
 * The buffer and size contract is hidden by Read, so one test calls the function directly for it.
 */
#include "platform/WineRegistry.h"

#include "support/OddFiles.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// A machine hive as Wine writes it, with a few hand-made oddities.
const std::string kSystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Activision\\Wolfenstein - Enemy Territory] 1700000000
#time=1da0b0c0d0e0f00
@="Default text"
"InstallPath"="C:\\Games\\ET"
"Quoted"="say \"hi\""
"Accents"="Caf\xe9 \x263a"
"HexThenDigit"="\x00e9abc"
"Emoji"="\xd83d\xde00"
"LoneSurrogate"="a\xd800z"
"Controls"="a\tb\nc"
"Octal"="\101\060"
"Expand"=str(2):"%ProgramFiles%\\ET"
"Multi"=str(7):"a\0b\0"
"Version"=dword:00000001
"Blob"=hex:01,02,03,\
  04,05
"Empty"=""

[Software\\Wow6432Node\\Activision\\Call of Duty 4] 1700000000
"EXEStringM"="C:\\Games\\CoD4\\iw3mp.exe"

[Software\\Id\\Both] 1700000000
"Where"="native"

[Software\\Wow6432Node\\Id\\Both] 1700000000
"Where"="wow"
"OnlyWow"="from wow"
)";

// The user hive is a file of its own, so a key stored in one hive must not turn up in a lookup of
// the other.
const std::string kUserReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

[Software\\Valtorin\\Test] 1700000000
"Name"="user value"
)";

// Spelled "SOFTWARE" where the hive text has "Software", so lookups with this key also rely on
// case being ignored.
constexpr const char* kEtKey = "SOFTWARE\\Activision\\Wolfenstein - Enemy Territory";

// Each test gets its own box and so starts with a prefix that holds no hive until the test writes
// one.
class WineRegistry : public ::testing::Test {
protected:
    void WriteSystem(const std::string& text) { WriteWholeFile(box.WinePrefix() + "/system.reg", text); }
    void WriteUser(const std::string& text) { WriteWholeFile(box.WinePrefix() + "/user.reg", text); }

    // The value read through a generous buffer, or nothing.
    static std::optional<std::string> Read(RegistryHive hive, const char* key, const char* value)
    {
        char buffer[512];
        // Goes in as the capacity and comes back as the bytes used, terminator included:
        // "C:\Games\ET" has 11 characters and gives 12.
        uint32_t size = sizeof(buffer);
        if (!ReadRegistryString(hive, key, value, buffer, &size))
            return std::nullopt;
        // Even an empty value takes one byte for its terminator, and the subtraction below depends
        // on that.
        EXPECT_GE(size, 1u);
        EXPECT_EQ(buffer[size - 1], '\0') << "size must count the terminator";
        return std::string(buffer, size - 1);
    }

    Sandbox box;
};

// An expected nullopt means that the lookup must fail, which differs from "", the result for a
// value that exists and is empty.
struct ReadCase {
    const char* label;
    RegistryHive hive;
    const char* key;
    const char* value;
    std::optional<std::string> expected;
};

// Plain and expandable strings are returned; other types count as not found. A machine key under
// SOFTWARE is tried as given, then below Wow6432Node, and the fallback works per value: in
// Id\Both, "Where" gives "native" from the first key, while "OnlyWow" is absent there and gives
// "from wow" from the second.
TEST_F(WineRegistry, ReadsStringValuesAndRejectsEverythingElse)
{
    WriteSystem(kSystemReg);
    WriteUser(kUserReg);
    const RegistryHive M = RegistryHive::LocalMachine;
    const RegistryHive U = RegistryHive::CurrentUser;

    // The escape rows trace as follows. \xe9 is U+00E9, in UTF-8 C3 A9. A hex escape takes at most
    // four digits, so \x00e9abc is that same character followed by the letters abc. The pair d83d
    // de00 joins into U+1F600, F0 9F 98 80, while d800 without a partner becomes the replacement
    // character U+FFFD, EF BF BD. Octal 101 is 65, "A", and 060 is 48, "0".
    const ReadCase cases[] = {
        {"plain value", M, kEtKey, "InstallPath", "C:\\Games\\ET"},
        {"default value by empty name", M, kEtKey, "", "Default text"},
        {"default value by null name", M, kEtKey, nullptr, "Default text"},
        {"key and value names ignore case", M,
         "software\\ACTIVISION\\wolfenstein - enemy territory", "INSTALLPATH", "C:\\Games\\ET"},
        {"surrounding backslashes of the key", M,
         "\\SOFTWARE\\Activision\\Wolfenstein - Enemy Territory\\", "InstallPath", "C:\\Games\\ET"},
        {"escaped quotes", M, kEtKey, "Quoted", "say \"hi\""},
        {"hex escapes become UTF-8", M, kEtKey, "Accents", "Caf\xC3\xA9 \xE2\x98\xBA"},
        {"four-digit hex escape before a hex letter", M, kEtKey, "HexThenDigit", "\xC3\xA9" "abc"},
        {"surrogate pair", M, kEtKey, "Emoji", "\xF0\x9F\x98\x80"},
        {"lone surrogate", M, kEtKey, "LoneSurrogate", "a\xEF\xBF\xBDz"},
        {"C escapes", M, kEtKey, "Controls", "a\tb\nc"},
        {"octal escapes", M, kEtKey, "Octal", "A0"},
        {"expandable string is returned unexpanded", M, kEtKey, "Expand", "%ProgramFiles%\\ET"},
        {"existing empty value", M, kEtKey, "Empty", ""},
        {"32-bit view when the key is absent", M, "SOFTWARE\\Activision\\Call of Duty 4",
         "EXEStringM", "C:\\Games\\CoD4\\iw3mp.exe"},
        {"key as given wins over the 32-bit view", M, "SOFTWARE\\Id\\Both", "Where", "native"},
        {"32-bit view when the value is absent", M, "SOFTWARE\\Id\\Both", "OnlyWow", "from wow"},
        {"user hive", U, "Software\\Valtorin\\Test", "Name", "user value"},
        {"user key is not in the machine hive", M, "Software\\Valtorin\\Test", "Name", std::nullopt},
        {"machine key is not in the user hive", U, kEtKey, "InstallPath", std::nullopt},
        {"multi-string", M, kEtKey, "Multi", std::nullopt},
        {"dword", M, kEtKey, "Version", std::nullopt},
        {"binary", M, kEtKey, "Blob", std::nullopt},
        {"missing value", M, kEtKey, "NoSuchValue", std::nullopt},
        {"missing key", M, "SOFTWARE\\Activision\\Nothing", "InstallPath", std::nullopt},
        {"parent key does not hold child values", M, "SOFTWARE\\Activision", "InstallPath",
         std::nullopt},
        {"the 32-bit view only applies under SOFTWARE", M, "Activision\\Call of Duty 4",
         "EXEStringM", std::nullopt},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(Read(c.hive, c.key, c.value), c.expected) << c.label;
}

TEST_F(WineRegistry, FailureLeavesTheBufferAlone)
{
    WriteSystem(kSystemReg);
    const std::string value = "C:\\Games\\ET"; // 11 bytes + terminator

    char buffer[32];
    // A known filling makes any byte written by a failed call visible.
    std::memset(buffer, 'Q', sizeof(buffer));
    uint32_t size = static_cast<uint32_t>(value.size()); // no room for the terminator
    EXPECT_EQ(ReadRegistryString(RegistryHive::LocalMachine, kEtKey, "InstallPath", buffer, &size),
              nullptr);
    // Compared over the full 32 bytes with an explicit length, because the filled buffer has no
    // terminator.
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Q'));

    size = 32;
    EXPECT_EQ(ReadRegistryString(RegistryHive::LocalMachine, kEtKey, "NoSuchValue", buffer, &size),
              nullptr);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Q'));
    // This value exists but is a dword, so the type check has to come before anything is copied.
    EXPECT_EQ(ReadRegistryString(RegistryHive::LocalMachine, kEtKey, "Version", buffer, &size),
              nullptr);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(sizeof(buffer), 'Q'));

    size = static_cast<uint32_t>(value.size() + 1); // exactly enough
    // Success is reported by returning the caller's own buffer, failure by a null pointer.
    EXPECT_EQ(ReadRegistryString(RegistryHive::LocalMachine, kEtKey, "InstallPath", buffer, &size),
              buffer);
    EXPECT_EQ(size, value.size() + 1);
    EXPECT_STREQ(buffer, value.c_str());
    // Index 12 is the first byte after the 11 characters and their terminator.
    EXPECT_EQ(buffer[value.size() + 1], 'Q') << "nothing written past the terminator";
}

TEST_F(WineRegistry, MissingOrForeignFilesFail)
{
    EXPECT_EQ(Read(RegistryHive::LocalMachine, kEtKey, "InstallPath"), std::nullopt)
        << "no system.reg";

    // Without the header line the file is not a registry file.
    WriteSystem(kSystemReg.substr(kSystemReg.find('\n') + 1));
    // The cut removed just the first line; keys and values are intact, so the absent header alone
    // causes the failure.
    EXPECT_EQ(Read(RegistryHive::LocalMachine, kEtKey, "InstallPath"), std::nullopt);

    // A hive that is no regular file or far too big is not read: it would
    // block the lookup or never end.
    for (OddFile kind : kOddFiles) {
        SCOPED_TRACE(OddFileName(kind));
        // The path already holds the hive from the step before, so placing the odd file includes
        // replacing what is there.
        ASSERT_TRUE(PlaceOddFile(box.WinePrefix() + "/system.reg", kind));
        BoundedStep bounded;
        EXPECT_EQ(Read(RegistryHive::LocalMachine, kEtKey, "InstallPath"), std::nullopt);
    }

    // Wine itself refuses a relative prefix.
    WriteSystem(kSystemReg);
    box.SetEnv("WINEPREFIX", "wine");
    EXPECT_EQ(Read(RegistryHive::LocalMachine, kEtKey, "InstallPath"), std::nullopt);
}

TEST_F(WineRegistry, UnsetPrefixMeansDotWineInHome)
{
    ::unsetenv("WINEPREFIX"); // the sandbox restores it
    // With the variable gone the lookup goes by the home folder, which the sandbox keeps under
    // "home".
    WriteWholeFile(box.Path("home/.wine/system.reg"), kSystemReg);
    EXPECT_EQ(Read(RegistryHive::LocalMachine, kEtKey, "InstallPath"), "C:\\Games\\ET");
}

TEST_F(WineRegistry, DamagedLinesAreSkipped)
{
    // A bad line may cost itself but not its neighbours: the section Software\Game stays open
    // across all of them, and "Good" on the last line must be found. The one bad section header
    // also ends any earlier section, so the value below it belongs to no key. The lines end in CR
    // LF here, unlike those of kSystemReg, and the x line is 3 MiB long.
    std::string damaged = "WINE REGISTRY Version 2\r\n"
                          "[Software\\\\Broken\r\n"                 // unterminated key name
                          "\"InstallPath\"=\"C:\\\\Wrong\"\r\n"     // ...so this belongs nowhere
                          "[Software\\\\Game] 1\r\n"
                          "\"Unterminated\"=\"abc\r\n"
                          "\"NoEquals\" \"x\"\r\n"
                          "\"Dangling\\\r\n"
                          "\"Trailing\"=\"ends in a backslash\\\r\n"
                          "=\"no name\"\r\n"
                          "@\r\n"
                          "\"Bin\"=\x01\x02\xff\xfe\r\n" +
                          std::string(3 << 20, 'x') + "\r\n" +      // far longer than any line
                          "\"Good\"=\"still found\"\r\n";
    WriteSystem(damaged);

    EXPECT_EQ(Read(RegistryHive::LocalMachine, "Software\\Game", "Good"), "still found");
    // The empty name asks for the default value, so it covers both the line without a name and the
    // lone "@".
    for (const char* name : {"Unterminated", "NoEquals", "Dangling", "Trailing", "", "Bin"})
        EXPECT_EQ(Read(RegistryHive::LocalMachine, "Software\\Game", name), std::nullopt) << name;
    EXPECT_EQ(Read(RegistryHive::LocalMachine, "Software\\Broken", "InstallPath"), std::nullopt);
}

TEST_F(WineRegistry, EveryTruncationOfTheFileIsSafe)
{
    // A file cut anywhere (a crash while Wine saved it) gives the full value or nothing.
    for (size_t length = 0; length <= kSystemReg.size(); ++length) {
        // A fresh file each time: truncating one in place makes ext4 flush it, which is slow.
        ::unlink((box.WinePrefix() + "/system.reg").c_str());
        // The last pass has length equal to the size and writes the whole text.
        WriteSystem(kSystemReg.substr(0, length));
        // A cut inside the value, such as after "C:\\Ga, leaves no closing quote and must give
        // nothing, not the shortened path.
        std::optional<std::string> got = Read(RegistryHive::LocalMachine, kEtKey, "InstallPath");
        if (got) {
            ASSERT_EQ(*got, "C:\\Games\\ET") << "cut at " << length;
        }
        // This value sits in the last section and is reached through the 32-bit view, so cuts far
        // behind the InstallPath line are put to the test as well.
        std::optional<std::string> wow =
            Read(RegistryHive::LocalMachine, "SOFTWARE\\Id\\Both", "OnlyWow");
        if (wow) {
            ASSERT_EQ(*wow, "from wow") << "cut at " << length;
        }
    }
}

} // namespace
