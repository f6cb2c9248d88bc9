// SHA-256 against the standard's test vectors, in one piece and fed in parts, by the portable code
// and by the processor's instructions where it has them.
#include "base/Sha256.h"

#include <gtest/gtest.h>

#include <random>

#include "support/TempDir.h"

using ledrovo::Sha256;

namespace {

std::string Digest(Sha256::Engine engine, std::string_view bytes) {
    Sha256 sha(engine);
    sha.Add(bytes);
    return sha.Hex();
}

}  // namespace

TEST(Sha256, StandardVectors) {
    for (const Sha256::Engine engine : {Sha256::Engine::Best, Sha256::Engine::Portable}) {
        EXPECT_EQ(Digest(engine, ""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ(Digest(engine, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(Digest(engine, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        // A million "a", added in pieces of uneven lengths that straddle the blocks.
        Sha256 million(engine);
        const std::string as(1000, 'a');
        size_t added = 0;
        for (size_t piece = 1; added < 1000000; piece = piece % 997 + 1) {
            const size_t n = std::min(piece, 1000000 - added);
            million.Add(as.data(), n);
            added += n;
        }
        EXPECT_EQ(million.Hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    EXPECT_EQ(ledrovo::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Bytes of every value at every length around the block's edges: both engines give one digest.
TEST(Sha256, TheEnginesAgree) {
    if (!Sha256::Accelerated()) GTEST_SKIP() << "no SHA instructions on this processor";
    std::mt19937 random(7);
    std::string bytes(4096 + 70, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (size_t size = 0; size < bytes.size(); size += size < 200 ? 1 : 61) {
        const std::string_view part(bytes.data(), size);
        EXPECT_EQ(Digest(Sha256::Engine::Best, part), Digest(Sha256::Engine::Portable, part)) << size;
    }
}

TEST(Sha256, FileFingerprint) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "f", "abc");
    const auto print = ledrovo::FingerprintOf(dir / "f");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->size, 3u);
    EXPECT_EQ(print->sha256, ledrovo::Sha256Hex("abc"));
    EXPECT_FALSE(ledrovo::FingerprintOf(dir / "none"));
}
