/*
 * Computes SHA-256 digests as lowercase hex from bytes fed in pieces. Add keeps a partial block in
 * m_buffer and hands each whole block to a block function. Hex pads the message and reads the
 * digest out of the state. The block function is either portable C++ or, on x86 built with GCC or
 * Clang and on a processor that has them, the SHA instructions, chosen once per process.
 * FingerprintOf streams a file through the same class to get its size and digest.
 */
#include "base/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Defined only where the compiler can emit the SHA intrinsics; elsewhere PortableBlocks is the
// only block function built.
#define LEDROVO_SHA_INSTRUCTIONS 1
#endif

#include "platform/System.h"

namespace ledrovo {
namespace {

// Both block functions add one of these in each of the 64 rounds, in order; the instruction path
// loads them four at a time.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Every call here passes n between 1 and 31, where both shifts are defined.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Compresses count consecutive 64-byte blocks into state, which carries the hash words a to h from
// one block to the next.
void PortableBlocks(std::uint32_t state[8], const unsigned char* block, std::size_t count) {
    for (; count > 0; --count, block += 64) {
        std::uint32_t w[64];
        // The first 16 schedule words are the block's bytes, four at a time, most significant
        // first.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
                   std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
                      h = state[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
            const std::uint32_t t1 = h + s1 + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
            const std::uint32_t t2 = s0 + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, h};
        // The block's result is added to the state it started from, word by word with 32-bit
        // wraparound.
        for (int i = 0; i < 8; ++i) state[i] += add[i];
    }
}

#ifdef LEDROVO_SHA_INSTRUCTIONS
// The processor's SHA instructions, where it has them: a 53 MB day file is hashed in a few
// hundredths of a second instead of a quarter of one.
bool HasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    // The SHA flag is reported in leaf 7, subleaf 0. All three features named in
    // InstructionBlocks' target attribute must be present.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// This is reached only through ChosenBlocks after HasShaInstructions, because the target attribute
// lets the compiler use instructions that older processors lack.
__attribute__((target("sha,ssse3,sse4.1"))) void InstructionBlocks(std::uint32_t state[8], const unsigned char* block,
                                                                   std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    // The eight words are put into the ABEF and CDGH layout once here and back after the last
    // block, not for each block.
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8(t, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, t, 0xF0);
    for (; count > 0; --count, block += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[16];
        // Each pass does four rounds, two by each sha256rnds2, so 16 passes make 64. The first
        // four passes load the block; later passes build four schedule words from the sixteen
        // before them.
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
            } else {
                const __m128i partial =
                    _mm_add_epi32(_mm_sha256msg1_epu32(w[i - 4], w[i - 3]), _mm_alignr_epi8(w[i - 1], w[i - 2], 4));
                w[i] = _mm_sha256msg2_epu32(partial, w[i - 1]);
            }
            __m128i message = _mm_add_epi32(w[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * i])));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // sha256rnds2 takes the low two words of message; the shuffle moves the other two down
            // for the second pair of rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    t = _mm_shuffle_epi32(abef, 0x1B);
    cdgh = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(t, cdgh, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(cdgh, t, 8));
}
#endif

using BlocksFunction = void (*)(std::uint32_t*, const unsigned char*, std::size_t);

BlocksFunction ChosenBlocks() {
#ifdef LEDROVO_SHA_INSTRUCTIONS
    if (HasShaInstructions()) return InstructionBlocks;
#endif
    return PortableBlocks;
}

// Chosen on first use, so that a digest made while the program starts finds it chosen.
BlocksFunction BestBlocks() {
    // The static is initialised once, even when several threads start hashing together.
    static const BlocksFunction best = ChosenBlocks();
    return best;
}

}  // namespace

bool Sha256::Accelerated() {
    return BestBlocks() != PortableBlocks;
}

// Engine::Portable forces the portable block function whatever the processor has.
Sha256::Sha256(Engine engine)
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      m_blocks(engine == Engine::Portable ? PortableBlocks : BestBlocks()) {}

void Sha256::Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    m_length += size;
    // A partial block is filled first. With 60 bytes buffered and 10 added, 4 complete the block,
    // which is compressed, and the other 6 start the buffer again.
    if (m_buffered > 0) {
        const std::size_t take = std::min(size, sizeof m_buffer - m_buffered);
        std::memcpy(m_buffer + m_buffered, p, take);
        m_buffered += take;
        p += take;
        size -= take;
        if (m_buffered < sizeof m_buffer) return;
        m_blocks(m_state, m_buffer, 1);
        m_buffered = 0;
    }
    // Whole blocks straight from the bytes given.
    const std::size_t blocks = size / sizeof m_buffer;
    if (blocks > 0) m_blocks(m_state, p, blocks);
    p += blocks * sizeof m_buffer;
    size -= blocks * sizeof m_buffer;
    // The tail shorter than a block waits in the buffer; m_buffered is set even when it is 0.
    if (size > 0) std::memcpy(m_buffer, p, size);
    m_buffered = size;
}

// Padding goes through Add and changes the state, so this is called once, after the last Add.
std::string Sha256::Hex() {
    // Taken before the padding, because Add counts the padding bytes into m_length too.
    const std::uint64_t bits = m_length * 8;
    const unsigned char one = 0x80, zero = 0;
    Add(&one, 1);
    while (m_buffered != 56) Add(&zero, 1);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Add(length, 8);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Each state word gives eight hex digits, highest nibble first: 64 digits in all.
    for (const std::uint32_t word : m_state)
        for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 0xf];
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return sha.Hex();
}

// Returns nothing when the file cannot be opened or a read fails. An empty file gives size 0 and
// the digest of no bytes.
std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& file) {
    std::FILE* f = platform::OpenForReading(file);
    if (!f) return std::nullopt;
    Sha256 sha;
    FileFingerprint print;
    char buffer[65536];
    // Read in 64 KiB pieces, so a large day file is never held whole; size counts only the bytes
    // actually read.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        sha.Add(buffer, n);
        print.size += n;
    }
    const bool read = !std::ferror(f);
    std::fclose(f);
    if (!read) return std::nullopt;
    print.sha256 = sha.Hex();
    return print;
}

}  // namespace ledrovo
