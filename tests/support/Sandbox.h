#pragma once
// A throw-away home for one test: a fresh temporary folder that stands in for
// $HOME, the XDG folders, the Wine prefix and the program's three folders, so
// no test reads or writes the real user's files. Restores the environment and
// removes the folder when it goes out of scope.
#include <map>
#include <optional>
#include <string>

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Root() const { return m_root; }     // no trailing slash
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    std::string UserDir() const { return Path("user/"); }
    std::string ExeDir() const { return Path("exe"); }
    std::string CommonDir() const { return Path("common/"); }
    std::string WinePrefix() const { return Path("wine"); }

    // Sets an environment variable for the life of the sandbox.
    void SetEnv(const std::string& name, const std::string& value);

private:
    std::string m_root;
    std::map<std::string, std::optional<std::string>> m_savedEnv;
};

// Whole-file helpers for assertions.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
