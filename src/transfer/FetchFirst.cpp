/*
 * Tries a list of candidate addresses in turn, fetching each into one local file and passing it to
 * the caller's accept check until one is taken. When accept refuses a reply that is JSON naming an
 * http(s) address, that address gets one more fetch before the candidate counts as missed. Each
 * miss is kept with its label, its reason and the transfer's failure. MissesText and SkippedText
 * turn these records into log text.
 */
#include "transfer/FetchFirst.h"

#include <cstdio>
#include <filesystem>

#include "base/Json.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "platform/System.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

// The longest JSON reply read for the file it names: such a reply is a few hundred bytes.
constexpr std::uintmax_t kMaxNamingReply = 1 << 20;

// Errors are ignored, so a file already gone counts as removed.
void Remove(const std::string& file) {
    std::error_code ec;
    fs::remove(PathOf(file), ec);
}

// A member that is missing or not a string gives the empty text, which NamedIn treats as absent.
std::string Text(const nlohmann::json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> NamedIn(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    // When both are present, "link" wins over the path pair.
    if (const std::string link = Text(value, "link"); !link.empty()) return link;
    const std::string path = Text(value, "filePath"), name = Text(value, "fileActlName");
    if (!path.empty() && !name.empty()) return path + (path.back() == '/' ? "" : "/") + name;
    return std::nullopt;
}

}  // namespace

bool LooksLikeJson(const std::string& file) {
    std::FILE* f = platform::OpenForReading(PathOf(file));
    if (!f) return false;
    int c = 0;
    // An empty or all-blank file reaches EOF here and counts as no JSON.
    while ((c = std::fgetc(f)) == ' ' || c == '\t' || c == '\r' || c == '\n') {
    }
    std::fclose(f);
    return c == '{' || c == '[';
}

std::optional<std::string> NamedBy(const std::string& file) {
    std::error_code ec;
    // The first-character check comes before the size check and the full read; a reply over 1 MiB,
    // or one whose size cannot be had, is not parsed.
    if (!LooksLikeJson(file) || fs::file_size(PathOf(file), ec) > kMaxNamingReply || ec) return std::nullopt;
    const auto named = NamedFileAddress(ReadWholeFile(PathOf(file)));
    // The prefix check is case-sensitive, so an address in upper case is not followed.
    if (!named || (named->rfind("http://", 0) != 0 && named->rfind("https://", 0) != 0)) return std::nullopt;
    return named;
}

std::string NotAFile(const std::string& file) {
    std::FILE* f = platform::OpenForReading(PathOf(file));
    // A file that cannot be opened is not objected to here.
    if (!f) return "";
    char head[64];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == 0) return "an empty reply instead of the file";
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    // Any reply whose first non-blank character is '<' counts as a page.
    if (i < n && head[i] == '<') return "an HTML page instead of the file";
    return "";
}

std::optional<std::string> NamedFileAddress(std::string_view reply) {
    const auto value = ParseJson(reply);
    if (!value) return std::nullopt;
    if (auto named = NamedIn(*value)) return named;
    // The list is either a top-level array or an object's "data" array; only its first entry is
    // read.
    const nlohmann::json* list = value->is_array() ? &*value : nullptr;
    if (value->is_object())
        if (const auto data = value->find("data"); data != value->end() && data->is_array()) list = &*data;
    if (list && !list->empty()) return NamedIn(list->front());
    return std::nullopt;
}

FirstFile FetchFirst(IFileTransfer& transfer, const std::vector<Candidate>& candidates, const std::string& file,
                     const Accept& accept, const StopToken& stop) {
    FirstFile result;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (stop.StopRequested()) {
            result.stopped = true;
            return result;
        }
        const Candidate& c = candidates[i];
        std::string address = c.address;
        std::string why;
        TransferFailure failure;
        // The address asked, then the one its JSON reply names.
        for (int follow = 0; follow < 2; ++follow) {
            if (const FetchResult fetched = transfer.Fetch(address, file); !fetched) {
                failure = fetched.error();
                // Ended early without Stop: the watchdog's time ran out.
                why = failure.kind == TransferFailure::Kind::Aborted ? "no answer in time" : failure.Text();
                break;
            }
            why = accept(file);
            if (why.empty()) {
                result.served = i;
                result.address = address;
                return result;
            }
            // NamedBy has to read the file before Remove deletes it. In the second round nothing
            // is followed, so a candidate is fetched at most twice.
            const auto named = follow == 0 ? NamedBy(file) : std::nullopt;
            Remove(file);
            if (!named) break;
            address = *named;
        }
        // A stop during this candidate returns without recording its miss.
        if (stop.StopRequested()) {
            result.stopped = true;
            return result;
        }
        // failure keeps kind None when a reply came but accept refused it.
        result.misses.push_back({c.label, why, failure});
        // Nothing can be written here: no other source helps.
        if (failure.kind == TransferFailure::Kind::Local) return result;
    }
    return result;
}

// The first miss gives its reason alone, and each later one adds its label: misses A, B and C give
// "rA; B: rB; C: rC".
std::string MissesText(const std::vector<Miss>& misses) {
    std::string text;
    for (size_t i = 0; i < misses.size(); ++i)
        text += i == 0 ? misses[i].reason : "; " + misses[i].label + ": " + misses[i].reason;
    return text;
}

// Every miss carries its label here; an empty list gives the empty text.
std::string SkippedText(const std::vector<Miss>& misses) {
    std::string text;
    for (const Miss& m : misses) text += (text.empty() ? "" : "; ") + m.label + ": " + m.reason;
    return text;
}

}  // namespace ledrovo
