/*
 * Makes Ed25519 keys and signatures with OpenSSL and serves files over HTTP on loopback, so update
 * tests need no outside server. A test puts files into the sandbox's site folder, starts the
 * server and hands the resulting UpdateSite to the code under test. The sandbox is held by
 * reference and has to outlive the site.
 */
#include "UpdateTestKit.h"

#include "platform/Folders.h"

#include <openssl/evp.h>

#include <chrono>
#include <stdexcept>
#include <thread>

// Defined here to keep OpenSSL out of the header; the destructor must stay in this file too,
// because unique_ptr needs the complete type to delete it.
struct TestSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

TestSigningKey::TestSigningKey() : m_key(std::make_unique<Key>())
{
    // Key generation allocates the key because pkey starts as null. The key outlives this context
    // and belongs to the object until its destructor.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &m_key->pkey) != 1)
        throw std::runtime_error("Ed25519 key generation failed");
    EVP_PKEY_CTX_free(context);
}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(m_key->pkey);
}

std::string TestSigningKey::PublicKeyHex() const
{
    unsigned char raw[32];
    // Goes in as the room available and comes back as the bytes written, 32 for Ed25519.
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(m_key->pkey, raw, &length);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        // High half first, so byte 0x5c becomes "5c".
        hex.push_back(kDigits[raw[i] >> 4]);
        hex.push_back(kDigits[raw[i] & 15]);
    }
    return hex;
}

std::string TestSigningKey::Sign(const std::string& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    size_t length = signature.size();
    // Ed25519 does its own hashing, so the digest argument must be null and the data is signed in
    // one call, not in pieces.
    if (EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->pkey) != 1 ||
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        throw std::runtime_error("Ed25519 signing failed");
    EVP_MD_CTX_free(context);
    return signature;
}

std::string Md5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 15]);
    }
    return hex;
}

std::string MarkerScript(const std::string& marker)
{
    // The quotes let the marker contain spaces; a relative name lands in the folder the script is
    // started in.
    return "#!/bin/sh\necho started > \"" + marker + "\"\n";
}

bool AppearsSoon(const std::string& path)
{
    // 100 looks 50 ms apart, about five seconds before giving up.
    for (int i = 0; i < 100; ++i) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TestUpdateSite::TestUpdateSite(const Sandbox& sandbox) : m_sandbox(sandbox), m_root(sandbox.Path("site"))
{
    CreateFolderWithParents(m_root + "/corvane/download");
    CreateFolderWithParents(sandbox.UserDir());
}

TestUpdateSite::~TestUpdateSite()
{
    m_http.Stop();
}

void TestUpdateSite::Put(const std::string& name, const std::string& bytes)
{
    WriteWholeFile(m_root + "/corvane/download/" + name, bytes);
}

bool TestUpdateSite::Start()
{
    std::string error;
    return m_http.Start("", m_root, &error);
}

UpdateSite TestUpdateSite::Site(const std::string& publicKeyHex) const
{
    UpdateSite site;
    // The port comes from the HTTP server, so call this after Start().
    site.host = "127.0.0.1:" + std::to_string(m_http.Port());
    site.webSite = "www.example.net";
    site.publicKeyHex = publicKeyHex;
    site.userFolder = m_sandbox.UserDir();
    site.programFolder = m_sandbox.ExeDir();
    return site;
}
