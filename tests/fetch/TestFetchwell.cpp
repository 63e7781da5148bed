// Downloads against the loopback server: data, progress, HTML pages, HTTP
// errors, redirects, broken transfers, the proxy setting and parallel calls.
#include "FetchTestKit.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

using httpd::Framing;
using httpd::GeneratedBody;
using httpd::Response;

namespace {

// 100000 bytes arrive in reads of 32000, 33024, 34048 and the last 904 bytes;
// a report comes before each read and one more before the final empty read.
const std::vector<std::string> kProgressOf100000 = {
    "range 0 100",
    "text Downloaded 0 of 100 KBytes\n",   "pos 0",
    "text Downloaded 32 of 100 KBytes\n",  "pos 32",
    "text Downloaded 65 of 100 KBytes\n",  "pos 65",
    "text Downloaded 99 of 100 KBytes\n",  "pos 99",
    "text Downloaded 100 of 100 KBytes\n", "pos 100",
};

// The same without a length: the total shows as 0, the bar as empty until data arrives, then full.
const std::vector<std::string> kProgressOf100000WithoutLength = {
    "range 0 100",
    "text Downloaded 0 of 0 KBytes\n",   "pos 0",
    "text Downloaded 32 of 0 KBytes\n",  "pos 100",
    "text Downloaded 65 of 0 KBytes\n",  "pos 100",
    "text Downloaded 99 of 0 KBytes\n",  "pos 100",
    "text Downloaded 100 of 0 KBytes\n", "pos 100",
};

// The expected calls are held by pointer because cases that differ only in transport share one
// list.
struct ProgressCase {
    const char* name;
    Response response;
    const std::vector<std::string>* expected;
};

// Changes its own copy of the response. A block of 7001 bytes does not divide the read sizes: four
// blocks give 28004 bytes, so the first read of 32000 ends inside the fifth.
Response Paced(Response response)
{
    // Small, slow blocks: the reads are assembled from many pieces.
    response.sendBlock = 7001;
    response.blockDelay = std::chrono::milliseconds(3);
    return response;
}

} // namespace

TEST_F(FetchwellTest, DownloadsTheBodyAndReportsProgressBeforeEveryRead)
{
    // The slow cases expect the same lists as the fast ones, so reports must follow filled reads
    // and not the pieces that happen to arrive. Neither close-delimited nor chunked framing
    // announces a length, hence the list with a total of 0.
    const ProgressCase cases[] = {
        {"length", httpd::Generated(100000), &kProgressOf100000},
        {"length, slow server", Paced(httpd::Generated(100000)), &kProgressOf100000},
        {"close-delimited", httpd::Generated(100000, Framing::CloseDelimited), &kProgressOf100000WithoutLength},
        {"chunked", Paced(httpd::Generated(100000, Framing::Chunked)), &kProgressOf100000WithoutLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass routes the same path again and relies on the newest response being served.
        server.Route("/file.bin", c.response);
        ProgressRecorder progress;
        // The sink points back at the recorder, so the recorder has to outlive the download.
        FWL_ProgressSink sink = progress.Sink();

        EXPECT_EQ(FWL_OK, Fetch("/file.bin", "file.bin", &sink));
        EXPECT_EQ(GeneratedBody(100000), ReadWholeFile(Local("file.bin")));
        // Compares the whole list in order, so an extra, missing or swapped call fails as well as
        // a wrong number.
        EXPECT_EQ(*c.expected, progress.Calls());
    }
}

TEST_F(FetchwellTest, AsksTheOriginServerWithTheLibrarysAgent)
{
    server.Route("/list.txt", httpd::Text(200, "192.0.2.1:27733\n"));
    ASSERT_EQ(FWL_OK, Fetch("/list.txt", "list.txt"));

    auto requests = server.Requests();
    // Stops the test here if the count is wrong, because the lines below index the first request.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // The fallback text keeps a header that was not sent apart from one sent with an empty value.
    EXPECT_EQ("Fetchwell", requests[0].Header("User-Agent").value_or("<none>"));
    EXPECT_EQ("no-cache", requests[0].Header("Cache-Control").value_or("<none>"));
    EXPECT_EQ("no-cache", requests[0].Header("Pragma").value_or("<none>"));
}

TEST_F(FetchwellTest, EmptyBodyGivesAnEmptyFileAndOneReport)
{
    // Old contents show that an empty body still replaces the file and is not taken as nothing to
    // do.
    WriteWholeFile(Local("empty.txt"), "old contents");
    server.Route("/empty", httpd::Text(200, ""));
    ProgressRecorder progress;
    FWL_ProgressSink sink = progress.Sink();

    EXPECT_EQ(FWL_OK, Fetch("/empty", "empty.txt", &sink));
    EXPECT_TRUE(FileExists(Local("empty.txt")));
    EXPECT_EQ("", ReadWholeFile(Local("empty.txt")));
    // The first read is already the empty final one, so there is a single report. The position
    // stays at 0 because no data arrived, even though the download succeeds.
    EXPECT_EQ((std::vector<std::string>{"range 0 100", "text Downloaded 0 of 0 KBytes\n", "pos 0"}), progress.Calls());
}

TEST_F(FetchwellTest, ReplacesAnOlderLongerFile)
{
    // Far longer than the new body, so writing over the start without dropping the rest would
    // leave a tail of x characters.
    WriteWholeFile(Local("update.xml"), std::string(50000, 'x'));
    server.Route("/update.xml", httpd::Text(200, "<?xml version=\"1.0\"?><update/>\n", "text/xml"));

    EXPECT_EQ(FWL_OK, Fetch("/update.xml", "update.xml"));
    EXPECT_EQ("<?xml version=\"1.0\"?><update/>\n", ReadWholeFile(Local("update.xml")));
}

TEST_F(FetchwellTest, LargeDownloadReadsAtMost128000BytesAtATime)
{
    // Reads grow by 1024 from 32000 and stop growing at 128000: 94 growing
    // reads (7483904 bytes), four of 128000 and one of 4096; 100 reports.
    const uint64_t size = 8000000;
    server.Route("/big", httpd::Generated(size));
    ProgressRecorder progress;
    FWL_ProgressSink sink = progress.Sink();

    ASSERT_EQ(FWL_OK, Fetch("/big", "big.bin", &sink));
    // Compared inside EXPECT_TRUE so that a failure prints a short message and not two bodies of 8
    // million bytes.
    EXPECT_TRUE(ReadWholeFile(Local("big.bin")) == GeneratedBody(size)) << "file differs";
    auto texts = progress.Texts();
    ASSERT_EQ(100u, texts.size());
    // Report 94 comes after the 94 growing reads: 7483904 bytes, cut to 7483. One read of 128000
    // later it is 7611904, shown as 7611. The last report, index 99, precedes the empty read and
    // shows the full size.
    EXPECT_EQ("Downloaded 7483 of 8000 KBytes\n", texts[94]);
    EXPECT_EQ("Downloaded 7611 of 8000 KBytes\n", texts[95]);
    EXPECT_EQ("Downloaded 8000 of 8000 KBytes\n", texts[99]);
    EXPECT_EQ(100, progress.Positions().back());
}

TEST_F(FetchwellTest, HtmlAtTheStartOfAReadGives100AndTheDataIsKept)
{
    // As long as the first read, so whatever is appended to it begins the second read.
    const std::string binary = GeneratedBody(32000);
    // The cases mark the edges of the check: "<htm" is enough, but "<!DOCTYP" is one character
    // short, and tags in mixed case or a lower-case doctype do not count. In the case inside a
    // read, 31998 letters leave only "<h" for the end of the first read and "tml>" opens the
    // second, so neither read starts with the tag.
    struct Case {
        const char* name;
        std::string body;
        int expected;
    } cases[] = {
        {"error page served with 200", httpd::ErrorPage(404), FWL_HTML},
        {"<!DOCTYPE", "<!DOCTYPE html>\n<html><body>portal</body></html>\n", FWL_HTML},
        {"<HTML", "<HTML><BODY>x</BODY></HTML>", FWL_HTML},
        {"<htm, exactly four bytes", "<htm", FWL_HTML},
        {"<html in the second read", binary + "<html><body>late</body></html>", FWL_HTML},
        {"lower-case doctype", "<!doctype html><p>x</p>", FWL_OK},
        {"mixed case <Html", "<Html><p>x</p></Html>", FWL_OK},
        {"leading blank", " <html></html>", FWL_OK},
        {"<!DOCTYP, eight bytes", "<!DOCTYP", FWL_OK},
        {"<html inside a read", std::string(31998, 'a') + "<html></html>", FWL_OK},
        {"a server list", "192.0.2.1:27733 192.0.2.2:27733/x\n", FWL_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All bodies go out through the same kind of response, so the differing results can come
        // only from their bytes.
        server.Route("/page", httpd::Html(200, c.body));
        EXPECT_EQ(c.expected, Fetch("/page", "page.htm"));
        EXPECT_TRUE(ReadWholeFile(Local("page.htm")) == c.body) << "file differs";
    }
}

TEST_F(FetchwellTest, HttpErrorStatusFailsAndLeavesTheFileAlone)
{
    struct Case {
        const char* name;
        Response response;
    } cases[] = {
        {"404 with an error page", httpd::Html(404, httpd::ErrorPage(404))},
        {"403 with plain text", httpd::Text(403, "forbidden")},
        {"500 with no body", httpd::Text(500, "")},
        {"503 with a large body", [] {
             // Takes a generated body and turns it into an error answer, so that a failing status
             // arrives together with plenty of data.
             Response r = httpd::Generated(300000);
             r.status = 503;
             return r;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so damage done by one case cannot show up in the next.
        WriteWholeFile(Local("etqwservers.txt"), "previous list");
        server.Route("/servers", c.response);
        ProgressRecorder progress;
        FWL_ProgressSink sink = progress.Sink();

        EXPECT_EQ(FWL_FAILED, Fetch("/servers", "etqwservers.txt", &sink));
        EXPECT_EQ("previous list", ReadWholeFile(Local("etqwservers.txt")));
        // Not even the range call is made: the status is judged before progress starts.
        EXPECT_TRUE(progress.Calls().empty());
    }
    // A missing route answers 404 too, and no file is created.
    EXPECT_EQ(FWL_FAILED, Fetch("/nowhere", "nowhere.txt"));
    EXPECT_FALSE(FileExists(Local("nowhere.txt")));
}

TEST_F(FetchwellTest, FollowsRedirectsToTheFile)
{
    server.Route("/file", httpd::Generated(70000));
    server.Route("/hop3", httpd::Redirect("/file", 307));
    server.Route("/hop2", httpd::Redirect(server.Url("/hop3"), 301)); // absolute address
    // Resolved against /hop1, this leads to /hop2. The chain is then three redirects long, with a
    // different status at each hop.
    server.Route("/hop1", httpd::Redirect("hop2", 302));               // relative address

    EXPECT_EQ(FWL_OK, Fetch("/hop1", "file.bin"));
    // The redirect answers' own bodies are not part of the file.
    EXPECT_TRUE(ReadWholeFile(Local("file.bin")) == GeneratedBody(70000)) << "file differs";
    // A count of one shows that following the chain does not request a hop twice.
    EXPECT_EQ(1u, server.RequestCount("/hop2"));
    EXPECT_EQ(1u, server.RequestCount("/file"));

    // A redirect to a missing file is the missing file's failure.
    server.Route("/moved", httpd::Redirect("/gone"));
    EXPECT_EQ(FWL_FAILED, Fetch("/moved", "gone.bin"));
    EXPECT_FALSE(FileExists(Local("gone.bin")));
}

TEST_F(FetchwellTest, RedirectLoopFailsAfterABoundedNumberOfRequests)
{
    server.Route("/ping", httpd::Redirect("/pong"));
    server.Route("/pong", httpd::Redirect("/ping"));
    server.Route("/self", httpd::Redirect("/self"));

    for (const char* path : {"/ping", "/self"}) {
        SCOPED_TRACE(path);
        // The server's list also holds the requests of the earlier pass, so only the difference
        // belongs to this path.
        size_t before = server.Requests().size();
        EXPECT_EQ(FWL_FAILED, Fetch(path, "loop.txt"));
        size_t requests = server.Requests().size() - before;
        // Two requests prove that a redirect was followed at all; eleven are the first request
        // plus ten redirects.
        EXPECT_GE(requests, 2u);
        EXPECT_LE(requests, 11u);
        EXPECT_FALSE(FileExists(Local("loop.txt")));
    }
}

TEST_F(FetchwellTest, OnlyHttpAndHttpsAreFetched)
{
    // The file exists and has contents, so a failure to fetch it comes from its scheme and not
    // from a missing file. It is tried both directly and through a redirect.
    const std::string secret = sandbox.Path("secret.txt");
    WriteWholeFile(secret, "not for the web");
    server.Route("/to-file", httpd::Redirect("file://" + secret));

    EXPECT_EQ(FWL_FAILED, Fetch("/to-file", "redirected.txt"));
    EXPECT_EQ(FWL_FAILED, Fetchwell(("file://" + secret).c_str(), "direct.txt", nullptr));
    // Aims at a port that is listening, so a refused connection cannot be the reason for the
    // failure.
    EXPECT_EQ(FWL_FAILED, Fetchwell(("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x").c_str(), "ftp.txt", nullptr));
    for (const char* name : {"redirected.txt", "direct.txt", "ftp.txt"})
        EXPECT_FALSE(FileExists(Local(name))) << name;
}

TEST_F(FetchwellTest, UnreachableServerFails)
{
    ProgressRecorder progress;
    FWL_ProgressSink sink = progress.Sink();
    std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/etqwservers.txt";

    EXPECT_EQ(FWL_FAILED, Fetchwell(refused.c_str(), "etqwservers.txt", &sink));
    EXPECT_EQ(FWL_FAILED, Fetchwell("http://[::1", "bad.txt", &sink)); // not an address
    EXPECT_FALSE(FileExists(Local("etqwservers.txt")));
    // One recorder serves both failures, the refused connection and the malformed address; neither
    // may report anything.
    EXPECT_TRUE(progress.Calls().empty());
}

TEST_F(FetchwellTest, TransferCutOffFailsAndLeavesThePreviousFileWhole)
{
    // The answer announces 100000 bytes but the connection closes halfway, so the missing rest can
    // be noticed.
    Response cut = httpd::Generated(100000);
    cut.closeAfter = 50000; // the first read (32000) completes, the second does not
    server.Route("/cut", cut);
    for (bool previous : {true, false}) {
        SCOPED_TRACE(previous ? "over an older file" : "no file before");
        // Clears what the earlier pass left; removing a file that is not there is no error.
        std::filesystem::remove(Local("cut.bin"));
        if (previous)
            WriteWholeFile(Local("cut.bin"), "previous list");
        ProgressRecorder progress;
        FWL_ProgressSink sink = progress.Sink();

        EXPECT_EQ(FWL_FAILED, Fetch("/cut", "cut.bin", &sink));
        // One report comes before each of the two reads. The 18000 bytes of the unfinished second
        // read never show up as progress.
        EXPECT_EQ((std::vector<int>{0, 32}), progress.Positions());
        if (previous)
            EXPECT_EQ("previous list", ReadWholeFile(Local("cut.bin")));
        // No half file, under its own name or a temporary one.
        EXPECT_EQ(previous ? std::vector<std::string>{"cut.bin"} : std::vector<std::string>{}, FolderNames());
    }
}

TEST_F(FetchwellTest, WriteFailureFailsAndLeavesThePreviousFileWhole)
{
    server.Route("/big", httpd::Generated(300000));
    WriteWholeFile(Local("big.bin"), "previous list");
    // A file size limit makes the write fail for real, as a full disk does,
    // whoever runs the test.
    struct rlimit saved {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // By default SIGXFSZ ends the process. With the signal ignored, the write over the limit
    // returns an error that the library can handle.
    struct sigaction ignore {}, savedAction {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &savedAction);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The first
    // three reads total 99072 bytes and fit; the fourth, of 35072, crosses the limit.
    small.rlim_cur = 100000;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));

    // The result is kept and checked only after the limit and the signal action are restored,
    // since both apply to the whole test process.
    const int result = Fetch("/big", "big.bin");

    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &savedAction, nullptr);
    EXPECT_EQ(FWL_FAILED, result);
    EXPECT_EQ("previous list", ReadWholeFile(Local("big.bin")));
    EXPECT_EQ(std::vector<std::string>{"big.bin"}, FolderNames());
}

TEST_F(FetchwellTest, WithoutASinkTheDownloadStillWorks)
{
    server.Route("/file", httpd::Generated(40000));
    EXPECT_EQ(FWL_OK, Fetch("/file", "file.bin", nullptr));
    EXPECT_TRUE(ReadWholeFile(Local("file.bin")) == GeneratedBody(40000));

    // A sink may leave any callback out.
    FWL_ProgressSink empty{};
    // Its callbacks are all null, so each has to be tested before it is called.
    EXPECT_EQ(FWL_OK, Fetch("/file", "file2.bin", &empty));
    EXPECT_TRUE(ReadWholeFile(Local("file2.bin")) == GeneratedBody(40000));
}

TEST_F(FetchwellTest, HonoursTheProxyFromTheEnvironment)
{
    // The loopback server plays the proxy: the request names a host that does
    // not exist, so only a proxied request can succeed.
    server.Route("/etqw/servers.txt", httpd::Text(200, "192.0.2.7:27733\n"));
    // Set after SetUp has removed the proxy variables, so this is the only one in force.
    sandbox.SetEnv("http_proxy", server.Url(""));

    EXPECT_EQ(FWL_OK, Fetchwell("http://list.fetchwell.invalid/etqw/servers.txt", "servers.txt", nullptr));
    EXPECT_EQ("192.0.2.7:27733\n", ReadWholeFile(Local("servers.txt")));
    auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // A proxy is asked with the full address, while a direct request would carry just the path.
    EXPECT_EQ("http://list.fetchwell.invalid/etqw/servers.txt", requests[0].target);
}

TEST_F(FetchwellTest, ParallelDownloadsKeepTheirOwnFilesAndProgress)
{
    constexpr int kThreads = 8;
    for (int i = 0; i < kThreads; ++i) {
        // Sizes run from 50000 to 214192 bytes and odd numbers are chunked, so a file or progress
        // list that got mixed up with another thread's would not match.
        Response response = httpd::Generated(50000 + 23456 * i, i % 2 ? Framing::Chunked : Framing::ContentLength);
        response.sendBlock = 4096 + 1000 * i;
        server.Route("/file" + std::to_string(i), response);
    }
    // Each thread writes only its own element of the results and recorders, so the arrays need no
    // lock of their own.
    int results[kThreads];
    ProgressRecorder progress[kThreads];
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            // As the program's callers do: set the folder right before each download.
            FWL_SetPath(folder.c_str());
            FWL_ProgressSink sink = progress[i].Sink();
            results[i] = Fetch("/file" + std::to_string(i), "file" + std::to_string(i) + ".bin", &sink);
        });
    }
    // Joining comes before any check: until then the results may be unset and the files
    // incomplete.
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FWL_OK, results[i]);
        EXPECT_TRUE(ReadWholeFile(Local("file" + std::to_string(i) + ".bin")) == GeneratedBody(50000 + 23456 * i));
        auto positions = progress[i].Positions();
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(0, positions.front());
        EXPECT_EQ(100, positions.back());
        // This holds for chunked bodies too: without a length the positions are 0 and then 100
        // each time.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    }
}

TEST_F(FetchwellTest, DebugOutputTellsTheSizeTheProgressAndTheFailingStep)
{
    server.Route("/sized", httpd::Generated(2500));
    server.Route("/unsized", httpd::Generated(2500, Framing::CloseDelimited));
    // Each line only has to occur somewhere in the output; order and extra lines are not checked.
    struct Case {
        std::string url;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {server.Url("/sized"), FWL_OK,
         {"Size to download 2500\n", "Downloaded 0 of 2 KBytes\n", "Downloaded 2 of 2 KBytes\n"}},
        {server.Url("/unsized"), FWL_OK,
         {"HttpQueryInfo Error\n", "Size to download 0\n", "Downloaded 2 of 0 KBytes\n"}},
        {server.Url("/missing"), FWL_FAILED, {"InternetOpenUrl Error: 16\n", "HTTP status 404\n"}},
        {"http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/", FWL_FAILED,
         {"InternetOpenUrl Error: 7\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new capture for each case empties the file, so a line from an earlier case cannot
        // satisfy a later one.
        DebugCapture capture(sandbox);
        EXPECT_EQ(c.result, Fetchwell(c.url.c_str(), "debug.txt", nullptr));
        std::string text = capture.Text();
        for (const auto& line : c.lines)
            EXPECT_NE(std::string::npos, text.find(line)) << "missing " << line << "in:\n" << text;
    }

    // Without VALTORIN_DEBUG nothing is written.
    DebugCapture quiet(sandbox);
    // Has to follow the capture, whose constructor switches the variable on. An empty value counts
    // as off.
    sandbox.SetEnv("VALTORIN_DEBUG", "");
    EXPECT_EQ(FWL_OK, Fetch("/sized", "debug.txt"));
    EXPECT_EQ("", quiet.Text());
}
