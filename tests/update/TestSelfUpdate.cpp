// The self-update against an update site on loopback: files, digests and the
// signature gate in front of anything that runs.
#include "UpdateTestKit.h"
#include "support/Recorders.h"
#include "update/SelfUpdate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr const char* kUpdateError = "Update error";

struct Listed {
    std::string name;
    std::string md5;
    int exec = 0;
};

std::string DescriptionOf(const std::vector<Listed>& files)
{
    std::string xml = "<VLTRupdate><Version>5.60</Version>";
    for (const Listed& f : files) {
        xml += "<File><FileName>" + f.name + "</FileName><Dest>.</Dest><MD5>" + f.md5 + "</MD5>";
        if (f.exec)
            xml += "<exec>" + std::to_string(f.exec) + "</exec>";
        xml += "</File>";
    }
    return xml + "</VLTRupdate>";
}

bool Executable(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

class SelfUpdateTest : public ::testing::Test {
protected:
    SelfUpdateTest() : m_site(m_sandbox) {}

    // update.xml as the check left it in the user data folder.
    void Describe(const std::vector<Listed>& files)
    {
        WriteWholeFile(m_sandbox.UserDir() + "update.xml", DescriptionOf(files));
    }
    int Run()
    {
        EXPECT_TRUE(m_site.Start());
        return AutomaticDownloadUpdateSetUp(m_site.Site(m_maker.PublicKeyHex()), SelfUpdateTiming{std::chrono::milliseconds(0)});
    }
    std::string User(const std::string& name) const { return m_sandbox.UserDir() + name; }
    // The installer writes its marker into its working folder, the user data folder.
    std::string Installer(const std::string& marker) const { return MarkerScript(User(marker)); }

    Sandbox m_sandbox;
    TestUpdateSite m_site;
    TestSigningKey m_maker;
    RecordingEngineEvents m_events;
    ScriptedMessageBoxes m_boxes;
};

} // namespace

TEST_F(SelfUpdateTest, SignedInstallerIsStartedAndTheProgramCloses)
{
    const std::string installer = Installer("installed");
    m_site.Put("setup.sh", installer);
    m_site.Put("setup.sh.sig", m_maker.Sign(installer));
    m_site.Put("maps.pk3", "zip bytes");
    Describe({{"setup.sh", Md5Hex(installer), 1}, {"maps.pk3", Md5Hex("zip bytes")}});

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(AppearsSoon(User("installed")));
    EXPECT_TRUE(Executable(User("setup.sh")));
    EXPECT_EQ(ReadWholeFile(User("maps.pk3")), "zip bytes");
    EXPECT_FALSE(Executable(User("maps.pk3")));
    EXPECT_EQ(m_events.closeRequests, 1);
    EXPECT_EQ(m_events.downloadWindow, (std::vector<std::string>{"open", "close"}));
    ASSERT_FALSE(m_events.downloadPositions.empty());
    EXPECT_EQ(m_events.downloadPositions.back(), 100);
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(SelfUpdateTest, SignatureGate)
{
    const std::string installer = Installer("installed");
    TestSigningKey stranger;
    const struct {
        const char* what;
        std::optional<std::string> signature;
    } cases[] = {
        {"unsigned", std::nullopt},
        {"signed by another key", stranger.Sign(installer)},
        {"signature of another file", m_maker.Sign(Installer("other"))},
        {"an HTML page for a signature", "<!DOCTYPE html><html><body>Not here</body></html>"},
    };
    for (const auto& c : cases) {
        Sandbox sandbox;
        TestUpdateSite site(sandbox);
        site.Put("setup.sh", installer);
        if (c.signature)
            site.Put("setup.sh.sig", *c.signature);
        ASSERT_TRUE(site.Start());
        WriteWholeFile(sandbox.UserDir() + "update.xml", DescriptionOf({{"setup.sh", Md5Hex(installer), 1}}));
        RecordingEngineEvents events;
        ScriptedMessageBoxes boxes;
        boxes.Answer(MsgAnswer::Yes);

        EXPECT_EQ(AutomaticDownloadUpdateSetUp(site.Site(m_maker.PublicKeyHex()), {std::chrono::milliseconds(0)}),
                  2)
            << c.what;
        EXPECT_FALSE(Executable(sandbox.UserDir() + "setup.sh")) << c.what;
        EXPECT_EQ(events.closeRequests, 0) << c.what;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].caption, kUpdateError);
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(events.webPages, std::vector<std::string>{"https://www.example.net/"}) << c.what;
        EXPECT_EQ(events.downloadWindow, (std::vector<std::string>{"open", "close"})) << c.what;
        EXPECT_FALSE(FileExists(sandbox.UserDir() + "installed")) << c.what;
    }
}

TEST_F(SelfUpdateTest, OnlyTheFirstMarkedFileIsStarted)
{
    const std::string first = Installer("first");
    const std::string second = Installer("second");
    m_site.Put("first.sh", first);
    m_site.Put("first.sh.sig", m_maker.Sign(first));
    m_site.Put("second.sh", second);
    m_site.Put("second.sh.sig", m_maker.Sign(second));
    Describe({{"first.sh", Md5Hex(first), 1}, {"second.sh", Md5Hex(second), 1}});

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(AppearsSoon(User("first")));
    EXPECT_FALSE(Executable(User("second.sh")));
    EXPECT_EQ(m_events.closeRequests, 1);
}

TEST_F(SelfUpdateTest, DescriptionsAndDownloadsThatEndInTheErrorBox)
{
    const struct {
        const char* what;
        std::optional<std::string> description; // nullopt: no update.xml
        bool servesHtml;                        // the file's address answers with a page
    } cases[] = {
        {"no update.xml", std::nullopt, false},
        {"update.xml not XML", "<VLTRupdate><Version>5.6", false},
        {"a folder part in the name", DescriptionOf({{"../data.pk3", Md5Hex("data")}}), false},
        {"a wrong digest", DescriptionOf({{"data.pk3", Md5Hex("other data")}}), false},
        {"an HTML page instead of the file", DescriptionOf({{"data.pk3", Md5Hex("data")}}), true},
    };
    for (const auto& c : cases) {
        Sandbox sandbox;
        TestUpdateSite site(sandbox);
        site.Put("data.pk3", c.servesHtml ? "<!DOCTYPE html><html><body>Moved</body></html>" : "data");
        ASSERT_TRUE(site.Start());
        if (c.description)
            WriteWholeFile(sandbox.UserDir() + "update.xml", *c.description);
        RecordingEngineEvents events;
        ScriptedMessageBoxes boxes;
        boxes.Answer(MsgAnswer::No);

        EXPECT_EQ(AutomaticDownloadUpdateSetUp(site.Site(m_maker.PublicKeyHex()), {std::chrono::milliseconds(0)}),
                  2)
            << c.what;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].caption, kUpdateError) << c.what;
        EXPECT_TRUE(events.webPages.empty()) << c.what << ": the user said No";
        EXPECT_FALSE(FileExists(sandbox.Path("data.pk3"))) << c.what << ": nothing is written outside the folder";
    }
}

TEST_F(SelfUpdateTest, UpperCaseDigestMatches)
{
    m_site.Put("data.pk3", "data");
    std::string upper = Md5Hex("data");
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Describe({{"data.pk3", upper}});
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(ReadWholeFile(User("data.pk3")), "data");
}

TEST_F(SelfUpdateTest, NoFilesClosesTheWindowAndEnds)
{
    Describe({});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_events.downloadWindow, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(m_events.closeRequests, 0);
}

TEST_F(SelfUpdateTest, AFileThatNeverArrivesIsSkipped)
{
    // Not on the site: no file, a hashing error in the log, and the next file is still fetched.
    m_site.Put("second.pk3", "second");
    Describe({{"first.pk3", Md5Hex("first")}, {"second.pk3", Md5Hex("second")}});
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(m_boxes.shown.empty());
    EXPECT_EQ(ReadWholeFile(User("second.pk3")), "second");
}

TEST_F(SelfUpdateTest, AtMostTenFilesAreFetched)
{
    std::vector<Listed> files;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "f" + std::to_string(i) + ".pk3";
        m_site.Put(name, name);
        files.push_back({name, Md5Hex(name)});
    }
    Describe(files);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(FileExists(User("f9.pk3")));
    EXPECT_FALSE(FileExists(User("f10.pk3")));
}
