/*
 * Checks a file against its detached Ed25519 signature using OpenSSL. VerifyDetachedSignature
 * decodes the hexadecimal key, loads the signature and the whole file into memory, and gives all
 * three to the library in one call. Bad input of whatever kind and a wrong signature both come
 * back as false, so the caller cannot tell them apart.
 */
#include "update/UpdateSignature.h"

#include <openssl/evp.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;

// An empty file gives an empty vector; nullopt is kept for a file that cannot be opened or read.
std::optional<std::vector<unsigned char>> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::vector<unsigned char>> KeyBytes(const std::string& hex)
{
    // Fixing the length at 64 also makes `i + 1` in the loop a valid index.
    if (hex.size() != 2 * kPublicKeySize)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The pair "a3" gives 10 * 16 + 3 = 163.
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::string SignaturePathOf(const std::string& filePath)
{
    return filePath + ".sig";
}

bool VerifyDetachedSignature(const std::string& filePath, const std::string& signaturePath,
                             const std::string& publicKeyHex)
{
    const auto key = KeyBytes(publicKeyHex);
    const auto signature = ReadFileBytes(signaturePath);
    const auto data = ReadFileBytes(filePath);
    if (!key || !signature || !data || signature->size() != kSignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so OpenSSL requires the digest argument to be null here.
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means verified; a mismatch and an internal error return other values, so testing for
    // non-zero would accept errors.
    return EVP_DigestVerify(context.get(), signature->data(), signature->size(), data->data(), data->size()) == 1;
}
