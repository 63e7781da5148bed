#pragma once
// The maker's signature on an update file: a detached Ed25519 signature (the
// 64 raw bytes in "<file>.sig") checked against the maker's public key (32
// bytes, written as 64 hexadecimal characters in the settings). Only a file
// that passes is ever made executable or started.
#include <string>

// True only when the key is well formed, both files can be read, the
// signature is exactly 64 bytes and it verifies over the whole file.
bool VerifyDetachedSignature(const std::string& filePath, const std::string& signaturePath,
                             const std::string& publicKeyHex);

// The signature file's path beside the file.
std::string SignaturePathOf(const std::string& filePath);
