// update.xml as the maker writes it and as it arrives broken.
#include "support/Sandbox.h"
#include "update/FileDigest.h"
#include "update/UpdateDescription.h"
#include "update/UpdateSite.h"

#include <gtest/gtest.h>

namespace {

// The name goes into the XML unescaped, so it must not contain characters such as < or &.
std::string FileXml(const std::string& name, const std::string& extra = "")
{
    return "<File><FileName>" + name + "</FileName><MD5>00</MD5>" + extra + "</File>";
}

} // namespace

TEST(UpdateVersion, ComparesByteWiseWithOurs)
{
    // The first differing byte decides against 5.54: "6" wins on its first byte though it is
    // shorter, "5.55" on its last. A version that is merely a beginning of ours, such as "5.5" or
    // the empty text, is older.
    const struct {
        const char* version;
        bool newer;
    } cases[] = {
        {"5.6", true}, {"5.540", true}, {"5.55", true}, {"6", true},
        {"10.0", false}, {"5.54", false}, {"5.53", false}, {"", false}, {"5.5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.version), c.newer) << c.version;
}

// The first File has its name last and the second element has no exec, which then reads as 0. The
// MD5 text keeps the letter case it was written in; SameDigest evens that out later.
TEST(UpdateDescriptionFile, ReadsVersionAndFilesInAnyChildOrder)
{
    Sandbox sandbox;
    const std::string path = sandbox.Path("update.xml");
    WriteWholeFile(path, "<Update><Version>5.6</Version>"
                         "<File><exec>1</exec><MD5>ABC</MD5><Dest>x</Dest><FileName>setup.sh</FileName></File>"
                         "<Other><FileName>data.pk3</FileName><MD5>def</MD5></Other>"
                         "</Update>");
    UpdateDescription d;
    ASSERT_TRUE(ReadUpdateDescription(path, d));
    EXPECT_EQ(d.version, "5.6");
    ASSERT_EQ(d.files.size(), 2u); // every sibling after the first File counts, whatever its name
    EXPECT_EQ(d.files[0].fileName, "setup.sh");
    EXPECT_EQ(d.files[0].md5, "ABC");
    EXPECT_EQ(d.files[0].dest, "x");
    EXPECT_EQ(d.files[0].exec, 1);
    EXPECT_EQ(d.files[1].fileName, "data.pk3");
    EXPECT_EQ(d.files[1].exec, 0);
}

TEST(UpdateDescriptionFile, ListRulesAndBrokenDocuments)
{
    // One entry more than the list takes: of f0 to f10 the first ten are kept, and the document
    // still loads.
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += FileXml("f" + std::to_string(i));
    // Loading says that the text parsed as XML, not that it describes an update, so an HTML page
    // loads with no files. The list begins at the first File and stops at the first element
    // without usable content: a, text, b gives one file, and b is never reached.
    const struct {
        const char* what;
        std::string content; // nullopt-like: "-" means no file at all
        bool loads;
        size_t files;
    } cases[] = {
        {"missing", "-", false, 0},
        {"not xml", "this is <not xml", false, 0},
        {"empty", "", false, 0},
        {"html page", "<!DOCTYPE html><html><body>404</body></html>", true, 0},
        {"eleven files", "<u>" + eleven + "</u>", true, 10},
        {"no File", "<u><Version>5.6</Version></u>", true, 0},
        {"a File of text ends the list", "<u>" + FileXml("a") + "<File>text</File>" + FileXml("b") + "</u>", true, 1},
        {"an empty File ends the list", "<u><File/>" + FileXml("a") + "</u>", true, 0},
        {"elements before the first File are no files", "<u><Version>6</Version><x><FileName>n</FileName></x>" +
                                                            FileXml("a") + "</u>",
         true, 1},
    };
    for (const auto& c : cases) {
        Sandbox sandbox;
        const std::string path = sandbox.Path("update.xml");
        if (c.content != "-")
            WriteWholeFile(path, c.content);
        UpdateDescription d;
        EXPECT_EQ(ReadUpdateDescription(path, d), c.loads) << c.what;
        // Checked after failed loads as well: the list must then be empty.
        EXPECT_EQ(d.files.size(), c.files) << c.what;
    }
}

TEST(UpdateDescriptionFile, CutsLongTexts)
{
    Sandbox sandbox;
    const std::string path = sandbox.Path("update.xml");
    // Overlong texts are cut, not refused: 60 characters of version become 49, and 300 of file
    // name become 255.
    WriteWholeFile(path, "<u><Version>" + std::string(60, '9') + "</Version>" + FileXml(std::string(300, 'n')) + "</u>");
    UpdateDescription d;
    ASSERT_TRUE(ReadUpdateDescription(path, d));
    EXPECT_EQ(d.version, std::string(49, '9'));
    ASSERT_EQ(d.files.size(), 1u);
    EXPECT_EQ(d.files[0].fileName, std::string(255, 'n'));
}

// A name must stay inside the folder it is joined to. "." and ".." are refused although they hold
// no separator, and so is a backslash, which POSIX allows in names. Leading dots alone do no harm,
// so "..setup" passes.
TEST(UpdateFileName, FolderAndDrivePartsAreRefused)
{
    for (const char* name : {"../setup.sh", "sub/setup.sh", "/tmp/setup.sh", "sub\\setup.sh", "C:setup.exe", "..", "."})
        EXPECT_TRUE(HasFolderPart(name)) << name;
    for (const char* name : {"setup.sh", "Valtorin-5.60.run", "..setup"})
        EXPECT_FALSE(HasFolderPart(name)) << name;
}

// An empty file is valid input and has a digest of its own; it must not be taken for a read
// failure.
TEST(UpdateDigest, Rfc1321VectorsAndLetterCase)
{
    Sandbox sandbox;
    const struct {
        std::string content;
        const char* md5;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "9098b617171e5464c43a69093fed6963"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const auto& v : vectors) {
        WriteWholeFile(sandbox.Path("f"), v.content);
        std::string hex;
        DigestFailure failure;
        ASSERT_TRUE(Md5File(sandbox.Path("f"), &hex, &failure));
        EXPECT_EQ(hex, v.md5);
    }
    EXPECT_TRUE(SameDigest("900150983CD24FB0D6963F7D28E17F72", "9098b617171e5464c43a69093fed6963"));
    // One digit short, 31 against 32: a matching beginning is not enough.
    EXPECT_FALSE(SameDigest("900150983cd24fb0d6963f7d28e17f7", "9098b617171e5464c43a69093fed6963"));

    std::string hex;
    DigestFailure failure;
    EXPECT_FALSE(Md5File(sandbox.Path("missing"), &hex, &failure));
    // The failure carries the system's error number beside a message with the full path, so
    // callers can tell a missing file from other read errors.
    EXPECT_EQ(failure.errorNumber, ENOENT);
    EXPECT_EQ(failure.message, "Cannot read file \"" + sandbox.Path("missing") + "\".");
}

TEST(UpdateAddresses, CheckFileAndWebSite)
{
    // The two numbers are joined as osversion=6.1, while version=5.54 is the program's own and is
    // not passed in.
    EXPECT_EQ(UpdateCheckAddress("update.example.org", 6, 1),
              "http://update.example.org/corvane/download/checkversion.php?version=5.54&osversion=6.1");
    EXPECT_EQ(UpdateFileAddress("127.0.0.1:8080", "setup.sh"), "http://127.0.0.1:8080/corvane/download/setup.sh");
    EXPECT_EQ(WebSiteAddress("www.example.net"), "https://www.example.net/");

    // Without a numeric port the whole text stays the name, colon included, and the port falls
    // back to 80: "name:http" is not split at all.
    const struct {
        const char* host;
        const char* name;
        int port;
    } hosts[] = {
        {"update.example.org", "update.example.org", 80},
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"name:", "name:", 80},
        {"name:http", "name:http", 80},
    };
    for (const auto& h : hosts) {
        std::string name;
        // Starts at 0 so that an expected 80 proves the function set it.
        int port = 0;
        SplitHostPort(h.host, &name, &port);
        EXPECT_EQ(name, h.name) << h.host;
        EXPECT_EQ(port, h.port) << h.host;
    }
}
