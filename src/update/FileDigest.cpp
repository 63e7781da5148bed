/*
 * Hashes a file in blocks with OpenSSL, so its size does not matter for memory, and compares
 * digests as text. Failures of opening, hashing setup and reading all share one message and differ
 * only in the error number.
 */
#include "update/FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <strings.h>

bool Md5File(const std::string& path, std::string* hex, DigestFailure* failure)
{
    auto fail = [&](int error) {
        failure->errorNumber = error;
        failure->message = "Cannot read file \"" + path + "\".";
        return false;
    };
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // errno is passed by value, so building the message cannot change the number reported.
    if (!file)
        return fail(errno);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return fail(ENOMEM);
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        EVP_DigestUpdate(context.get(), buffer, got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get()))
        return fail(EIO);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char kDigits[] = "0123456789abcdef";
    hex->clear();
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 175 (0xAF) gives 10 and 15, hence "af".
        hex->push_back(kDigits[digest[i] >> 4]);
        hex->push_back(kDigits[digest[i] & 15]);
    }
    return true;
}

bool SameDigest(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}
