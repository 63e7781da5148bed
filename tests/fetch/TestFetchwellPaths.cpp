// Where the file goes: the download folder, names that try to leave it, folder
// texts that are too long, folders that cannot take the file; and the
// library's exported names.
#include "FetchTestKit.h"

#include "TestPaths.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

// A folder path of exactly `length` characters under `root`, created on disk.
std::string MakeFolderOfLength(const std::string& root, size_t length)
{
    std::string path = root;
    size_t remaining = length - root.size();
    while (remaining > 0) {
        size_t piece = std::min<size_t>(201, remaining); // "/" and up to 200 characters
        if (remaining - piece == 1)
            --piece; // never leave a single character over
        path += "/";
        path.append(piece - 1, 'p');
        remaining -= piece;
    }
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

TEST_F(FetchwellTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    server.Route("/payload", httpd::Text(200, "payload"));
    std::filesystem::create_directories(Local("sub"));
    for (const char* name : {"../escape.txt", "..", ".", "sub/inner.txt", "/tmp/fetchwell-absolute.txt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FWL_FAILED, Fetch("/payload", name));
    }
    EXPECT_FALSE(FileExists(sandbox.Path("escape.txt")));
    EXPECT_FALSE(FileExists(Local("sub/inner.txt")));
    EXPECT_FALSE(FileExists("/tmp/fetchwell-absolute.txt"));
    // Refused before any request goes out.
    EXPECT_EQ(0u, server.RequestCount("/payload"));

    // Dots inside a name are just part of it.
    EXPECT_EQ(FWL_OK, Fetch("/payload", "..hidden..txt"));
    EXPECT_EQ("payload", ReadWholeFile(Local("..hidden..txt")));
}

TEST_F(FetchwellTest, FolderThatCannotTakeTheFileFails)
{
    server.Route("/list", httpd::Generated(60000));
    WriteWholeFile(sandbox.Path("plain-file"), "x");
    // Folders no one can create a file in, root included: a missing one, one
    // under a regular file, and /proc.
    for (std::string target : {sandbox.Path("no/such/folder"), sandbox.Path("plain-file"), std::string("/proc")}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(FWL_SetPath(target.c_str()));
        ProgressRecorder progress;
        FWL_ProgressSink sink = progress.Sink();

        EXPECT_EQ(FWL_FAILED, Fetchwell(server.Url("/list").c_str(), "etqwservers.txt", &sink));
        EXPECT_FALSE(FileExists(target + "/etqwservers.txt"));
        EXPECT_TRUE(progress.Calls().empty());
    }
    EXPECT_FALSE(FileExists(sandbox.Path("no")));
    EXPECT_EQ("x", ReadWholeFile(sandbox.Path("plain-file")));
}

TEST_F(FetchwellTest, FolderTextsOf516CharactersAreRefused)
{
    server.Route("/f", httpd::Text(200, "data"));
    const std::string longest = MakeFolderOfLength(sandbox.Path("long"), 515);
    ASSERT_EQ(515u, longest.size());

    ASSERT_TRUE(FWL_SetPath(longest.c_str()));
    EXPECT_EQ(FWL_OK, Fetch("/f", "f.txt"));
    EXPECT_EQ("data", ReadWholeFile(longest + "/f.txt"));

    // Refusing clears the folder: the next download has nowhere to go and fails
    // instead of writing into whatever folder happens to be current.
    const std::string tooLong = longest + "/";
    EXPECT_FALSE(FWL_SetPath(tooLong.c_str()));
    std::filesystem::remove(longest + "/f.txt");
    EXPECT_EQ(FWL_FAILED, Fetch("/f", "f.txt"));
    EXPECT_FALSE(FileExists(longest + "/f.txt"));
    EXPECT_FALSE(FileExists("f.txt"));

    EXPECT_FALSE(FWL_SetPath(nullptr));
    EXPECT_EQ(FWL_FAILED, Fetch("/f", "f.txt"));

    // The same limits for the common map folder, which does not steer downloads.
    EXPECT_TRUE(FWL_SetCommonMapPath(longest.c_str()));
    EXPECT_FALSE(FWL_SetCommonMapPath(tooLong.c_str()));
    EXPECT_FALSE(FWL_SetCommonMapPath(nullptr));
    ASSERT_TRUE(FWL_SetPath(folder.c_str()));
    EXPECT_TRUE(FWL_SetCommonMapPath(sandbox.Path("maps").c_str()));
    EXPECT_EQ(FWL_OK, Fetch("/f", "f.txt"));
    EXPECT_EQ("data", ReadWholeFile(Local("f.txt")));
}

extern "C" int FetchFromC(const char* folder, const char* url, const char* file, int out[3]);

TEST_F(FetchwellTest, CallableFromCWithACSink)
{
    server.Route("/c", httpd::Generated(70000));
    int counts[3] = {};
    EXPECT_EQ(FWL_OK, FetchFromC(folder.c_str(), server.Url("/c").c_str(), "c.bin", counts));
    EXPECT_EQ(1, counts[0]);  // the range, once
    EXPECT_EQ(4, counts[1]);  // before the reads of 32000, 33024, 4976 bytes and the final empty one
    EXPECT_EQ(100, counts[2]);
    EXPECT_TRUE(ReadWholeFile(Local("c.bin")) == httpd::GeneratedBody(70000));
}

TEST(FetchwellLibrary, ExportsOnlyItsThreeEntryPoints)
{
    void* library = ::dlopen(VLTR_BUILD_BIN_DIR "/libFetchwell.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << ::dlerror();
    for (const char* name : {"Fetchwell", "FWL_SetPath", "FWL_SetCommonMapPath"})
        EXPECT_NE(nullptr, ::dlsym(library, name)) << name;
    // The helpers compiled into it stay inside.
    for (const char* name : {"_Z11DebugOutputPKc", "_Z12DebugOutputFPKcz", "_Z15SystemErrorTexti"})
        EXPECT_EQ(nullptr, ::dlsym(library, name)) << name;
    ::dlclose(library);
}
