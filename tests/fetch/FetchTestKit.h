#pragma once
// Shared pieces of the download tests: a fixture with a sandbox, a download
// folder and a loopback HTTP server; a progress sink that records every call;
// and a capture of the debugger output.
#include "fetch/Fetchwell.h"
#include "support/Sandbox.h"
#include "tools/httpd/HttpServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// Records the calls as lines: "range 0 100", "text Downloaded 0 of 1 KBytes\n", "pos 0".
class ProgressRecorder {
public:
    FWL_ProgressSink Sink()
    {
        FWL_ProgressSink sink{};
        sink.context = this;
        sink.setRange = [](void* self, int low, int high) {
            static_cast<ProgressRecorder*>(self)->Add("range " + std::to_string(low) + " " + std::to_string(high));
        };
        sink.setText = [](void* self, const char* text) {
            static_cast<ProgressRecorder*>(self)->Add(std::string("text ") + text);
        };
        sink.setPosition = [](void* self, int position) {
            static_cast<ProgressRecorder*>(self)->Add("pos " + std::to_string(position));
        };
        return sink;
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    std::vector<int> Positions() const;
    std::vector<std::string> Texts() const;

private:
    void Add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// Sends standard error to a file while it lives, with VALTORIN_DEBUG set.
class DebugCapture {
public:
    explicit DebugCapture(Sandbox& sandbox);
    ~DebugCapture();
    std::string Text(); // what was written so far (restores standard error first)

private:
    Sandbox& m_sandbox;
    std::string m_path;
    int m_savedStderr = -1;
};

class FetchwellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { server.Stop(); }

    // The names in the download folder, sorted.
    std::vector<std::string> FolderNames() const;
    // The full path of a name in the download folder.
    std::string Local(const std::string& name) const { return folder + "/" + name; }
    int Fetch(const std::string& path, const std::string& name, const FWL_ProgressSink* sink = nullptr)
    {
        return Fetchwell(server.Url(path).c_str(), name.c_str(), sink);
    }

    Sandbox sandbox;
    httpd::HttpServer server;
    std::string folder;
};

// A loopback TCP port with nobody listening on it (bound once, then closed).
uint16_t ClosedLoopbackPort();
