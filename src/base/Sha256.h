#pragma once
// SHA-256 of a file or of bytes, as lower-case hexadecimal: the fingerprint the ledger keeps of
// every file a run fetched, so a later look can tell whether a file is the one that was imported.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ledrovo {

class Sha256 {
public:
    // Best: the processor's SHA instructions when it has them; Portable: plain C++ on any.
    enum class Engine { Best, Portable };
    explicit Sha256(Engine engine = Engine::Best);
    // Whether Best is the processor's instructions.
    static bool Accelerated();
    void Add(const void* data, std::size_t size);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    // The digest of everything added; the object is spent afterwards.
    std::string Hex();

private:
    std::uint32_t m_state[8];
    void (*m_blocks)(std::uint32_t* state, const unsigned char* blocks, std::size_t count);
    unsigned char m_buffer[64];
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;  // bytes added
};

std::string Sha256Hex(std::string_view bytes);

// The digest and size of a file; none when it cannot be read.
struct FileFingerprint {
    std::uint64_t size = 0;
    std::string sha256;
};
std::optional<FileFingerprint> FingerprintOf(const std::filesystem::path& file);

}  // namespace ledrovo
