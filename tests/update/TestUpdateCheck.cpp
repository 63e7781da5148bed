// The update check against an update site on loopback.
#include "UpdateTestKit.h"
#include "support/Recorders.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

// Has to equal the file name in the address UpdateCheckAddress builds, because the site serves it
// from disk under that name.
const char* kCheckFile = "checkversion.php";

std::string Description(const std::string& version)
{
    return "<VLTRupdate><Version>" + version + "</Version></VLTRupdate>";
}

} // namespace

TEST(UpdateCheck, OffersOnlyANewerVersion)
{
    Sandbox sandbox;
    TestUpdateSite site(sandbox);
    site.Put(kCheckFile, "");
    ASSERT_TRUE(site.Start());
    // Versions compare as bytes against our 5.54, not as numbers: "5.540" is newer because it goes
    // on after an equal start, while "10.0" is older because '1' sorts before '5'.
    const struct {
        const char* version;
        bool offered;
    } cases[] = {{"5.6", true}, {"5.540", true}, {"10.0", false}, {"5.54", false}};
    for (const auto& c : cases) {
        // A new recorder for each version starts the counts at zero, so one offer cannot carry
        // over into the next case.
        RecordingEngineEvents events;
        site.Put(kCheckFile, Description(c.version));
        // The result is 0 with or without an offer; it reports that the check went through, not
        // that something newer exists.
        EXPECT_EQ(CheckForUpdates(site.Site("")), 0) << c.version;
        EXPECT_EQ(events.newVersionOffers, c.offered ? 1 : 0) << c.version;
        EXPECT_EQ(events.StatusTexts(), std::vector<std::string>{c.offered ? "*** New version detected! ***"
                                                                           : "No new version detected!"})
            << c.version;
        EXPECT_TRUE(events.downloadTexts.empty()) << "no progress without the progress window";
    }
}

TEST(UpdateCheck, BrokenOrMissingDescriptionsChangeNothing)
{
    const struct {
        const char* what;
        std::optional<std::string> served; // nullopt: the site answers 404
        int result;
    } cases[] = {
        {"not served, a stale newer update.xml is left from before", std::nullopt, 0},
        {"not xml", "Version 9.0", 1},
        {"html page", "<html><body><h1>Maintenance</h1></body></html>", 0},
        {"no Version", "<u><File><FileName>a</FileName></File></u>", 0},
        {"empty Version", "<u><Version></Version></u>", 0},
    };
    // Sandbox and site are rebuilt for each case, so a description served earlier cannot reach a
    // later one. The site refers to the sandbox and must be declared after it.
    for (const auto& c : cases) {
        Sandbox sandbox;
        TestUpdateSite site(sandbox);
        if (c.served)
            site.Put(kCheckFile, *c.served);
        ASSERT_TRUE(site.Start());
        // Version 9.0 would count as newer than 5.54, so an offer here would show that the
        // leftover file was read in place of the download.
        WriteWholeFile(sandbox.UserDir() + "update.xml", Description("9.0"));
        RecordingEngineEvents events;
        const int result = CheckForUpdates(site.Site(""));
        // For the 404 case the result is not compared; what counts there is that no offer and no
        // status text appear.
        if (c.served) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        EXPECT_EQ(events.newVersionOffers, 0) << c.what;
        EXPECT_TRUE(events.StatusTexts().empty()) << c.what;
    }
}
