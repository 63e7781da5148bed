#pragma once
// What the update tests share: a key pair of their own standing in for the
// maker's, and an update site on loopback (the simulator's HTTP side) that
// serves update.xml, the files and their signatures from a temporary folder.
#include "support/Sandbox.h"
#include "tools/sim/HttpSite.h"
#include "update/UpdateSite.h"

#include <memory>
#include <string>

class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string PublicKeyHex() const;
    // The 64-byte detached signature of `data`.
    std::string Sign(const std::string& data) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

// MD5 of `data` as 32 lower-case hexadecimal characters.
std::string Md5Hex(const std::string& data);

// A shell script that writes `marker` into its working folder when it runs.
std::string MarkerScript(const std::string& marker);

// Waits up to a few seconds for `path` to appear (a started child writes it).
bool AppearsSoon(const std::string& path);

// The update site: files are put in place first, then Start() serves them.
class TestUpdateSite {
public:
    explicit TestUpdateSite(const Sandbox& sandbox);
    ~TestUpdateSite();

    // A file below /corvane/download/ (may be replaced after Start()).
    void Put(const std::string& name, const std::string& bytes);
    bool Start();
    // Where the program stands: our host, the key's public half, the sandbox's folders.
    UpdateSite Site(const std::string& publicKeyHex) const;

private:
    const Sandbox& m_sandbox;
    std::string m_root;
    sim::HttpSite m_http;
};
