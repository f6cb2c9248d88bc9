#pragma once
// A file asked of its sources in turn: each address is fetched until one answers with a file the
// caller takes. A source that answers "not there" (404, a page, an empty reply, a file that is not
// the one asked for) or refuses the client sends the request to the next at once; what each said is
// kept for the log. A reply in JSON that names the file (its "link", or "filePath" + "fileActlName")
// is followed once.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunControl.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

// One address a file may come from, and how the log and the ledger name it ("nse-indices 2").
struct Candidate {
    std::string label;
    std::string address;
};

// Why a candidate gave no file.
struct Miss {
    std::string label;
    std::string reason;            // "HTTP 404", "an HTML page instead of the file", the reader's why
    TransferFailure failure = {};  // the transfer's, when it delivered nothing (kind None: a reply came)
    bool operator==(const Miss&) const = default;
};

struct FirstFile {
    std::optional<size_t> served;  // the candidate whose reply was taken
    std::string address;           // the address it came from (a JSON reply's file, when followed)
    std::vector<Miss> misses;      // the candidates asked before it (every one, when none served)
    bool stopped = false;          // Stop ended the asking
};

// Why a reply with a good status is no file: nothing, or a page of the site; empty when it may be one.
std::string NotAFile(const std::string& file);

// The address a JSON reply names for the file: "link", or "filePath" + "fileActlName", in the reply
// itself, in its first entry or in the first entry of its "data"; none for anything else.
std::optional<std::string> NamedFileAddress(std::string_view reply);

// Whether the reply in file begins as JSON does ('{' or '[' after blanks).
bool LooksLikeJson(const std::string& file);
// The http(s) address a JSON reply in file names for the file (NamedFileAddress); none when it names
// none or is no JSON.
std::optional<std::string> NamedBy(const std::string& file);

// What the caller makes of a reply in file: empty when it takes it, else why not.
using Accept = std::function<std::string(const std::string& file)>;

// Fetches the candidates in turn into file until accept takes a reply. A reply that accept refuses
// and that names a file in JSON is followed once. Stops at Stop, and at a file that cannot be written
// here. A reply not taken is not left in file.
FirstFile FetchFirst(IFileTransfer& transfer, const std::vector<Candidate>& candidates, const std::string& file,
                     const Accept& accept, const StopToken& stop);

// "HTTP 404; nse-equity 2: HTTP 404": the first miss's reason, then the others with their source.
std::string MissesText(const std::vector<Miss>& misses);
// "nse-equity 1: HTTP 404; nse-equity 2: ...": every miss with its source.
std::string SkippedText(const std::vector<Miss>& misses);

}  // namespace ledrovo
