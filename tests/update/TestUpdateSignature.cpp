// The signature gate on its own: only the maker's signature over exactly this file passes.
#include "UpdateTestKit.h"
#include "update/UpdateSignature.h"

#include <gtest/gtest.h>

TEST(UpdateSignature, OnlyTheMakersSignatureOverThisFilePasses)
{
    Sandbox sandbox;
    TestSigningKey maker;
    // A second, freshly generated pair: its signatures are well formed and of full length, so they
    // can fail on the key alone.
    TestSigningKey stranger;
    const std::string installer = "#!/bin/sh\necho installing\n";
    const std::string path = sandbox.Path("setup.sh");
    WriteWholeFile(path, installer);

    // Each row changes one thing against the good one. A signature is exactly 64 bytes, so 63 and
    // 65 both fail. A key is 64 hex digits for 32 bytes; dropping two digits leaves 31 bytes, and
    // 64 times 'g' has the right length but no hex digits.
    const struct {
        const char* what;
        std::optional<std::string> signature; // nullopt: no signature file
        std::string key;
        bool passes;
    } cases[] = {
        {"good", maker.Sign(installer), maker.PublicKeyHex(), true},
        {"upper-case key", maker.Sign(installer), [&] {
             std::string k = maker.PublicKeyHex();
             for (char& c : k)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return k;
         }(), true},
        {"missing", std::nullopt, maker.PublicKeyHex(), false},
        {"empty", std::string(), maker.PublicKeyHex(), false},
        {"another key", stranger.Sign(installer), maker.PublicKeyHex(), false},
        {"another file", maker.Sign("#!/bin/sh\necho other\n"), maker.PublicKeyHex(), false},
        {"cut short", maker.Sign(installer).substr(0, 63), maker.PublicKeyHex(), false},
        {"trailing byte", maker.Sign(installer) + "\n", maker.PublicKeyHex(), false},
        {"no key set", maker.Sign(installer), "", false},
        {"key not hex", maker.Sign(installer), std::string(64, 'g'), false},
        {"key too short", maker.Sign(installer), maker.PublicKeyHex().substr(2), false},
    };
    for (const auto& c : cases) {
        // The cases share one sandbox, so the previous signature must go first; otherwise
        // "missing" would find the one written before it.
        std::remove(SignaturePathOf(path).c_str());
        if (c.signature)
            WriteWholeFile(SignaturePathOf(path), *c.signature);
        EXPECT_EQ(VerifyDetachedSignature(path, SignaturePathOf(path), c.key), c.passes) << c.what;
    }
}

TEST(UpdateSignature, AChangedFileFails)
{
    Sandbox sandbox;
    TestSigningKey maker;
    const std::string path = sandbox.Path("setup.sh");
    WriteWholeFile(path, "#!/bin/sh\necho installing\n");
    WriteWholeFile(SignaturePathOf(path), maker.Sign("#!/bin/sh\necho installing\n"));
    // Passing first shows that key, path and signature belong together, so the failure below can
    // come from the changed bytes alone.
    ASSERT_TRUE(VerifyDetachedSignature(path, SignaturePathOf(path), maker.PublicKeyHex()));
    WriteWholeFile(path, "#!/bin/sh\necho installing; rm -rf ~\n");
    EXPECT_FALSE(VerifyDetachedSignature(path, SignaturePathOf(path), maker.PublicKeyHex()));
    // With the installer gone the answer is a plain false, even though a signature file is still
    // there.
    EXPECT_FALSE(VerifyDetachedSignature(sandbox.Path("gone"), SignaturePathOf(path), maker.PublicKeyHex()));
}
