/*
 * A shell command sets both folders and sends standard error to a file while popen delivers
 * standard output. The file is read after pclose, when the tool has finished writing, and is then
 * removed.
 */
#include "QueryToolRun.h"

#include <gtest/gtest.h>

#include "TestPaths.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

RunResult RunQuery(const std::string& args, const std::string& userDir)
{
    return RunQuery(args, userDir, userDir);
}

RunResult RunQuery(const std::string& args, const std::string& userDir, const std::string& scratchDir)
{
    // The name is appended directly, so the folder must end in a slash: "/tmp/x/" gives
    // "/tmp/x/query-stderr.txt".
    const std::string errFile = scratchDir + "query-stderr.txt";
    std::string command = "VALTORIN_USER_DIR='" + userDir + "' VALTORIN_COMMON_DIR='" + scratchDir +
                          "common/' " VLTR_BUILD_BIN_DIR "/valtorin-query " + args + " 2>'" +
                          errFile + "'";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    // -1 stands for a shell that did not exit normally, the same value a failed popen leaves in
    // the result.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return result;
}

void ExpectBadArguments(std::initializer_list<const char*> commandLines, const std::string& userDir)
{
    for (const char* args : commandLines) {
        const RunResult run = RunQuery(args, userDir);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err, "") << args << ": no reason given";
    }
}
