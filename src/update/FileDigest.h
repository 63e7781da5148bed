#pragma once
// MD5 (RFC 1321) of a file, as the update description lists it.
#include <string>

struct DigestFailure {
    int errorNumber = 0;
    std::string message; // Cannot read file "<path>".
};

// 32 lower-case hexadecimal characters in *hex; false (and *failure filled)
// when the file cannot be read.
bool Md5File(const std::string& path, std::string* hex, DigestFailure* failure);

// Two digests are the same, whatever the letter case of either.
bool SameDigest(const std::string& a, const std::string& b);
