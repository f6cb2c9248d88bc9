#pragma once
// The last closes of an exchange as the ledger keeps them: one text, a line per symbol and series in
// their order, "symbol<TAB>series<TAB>close<TAB>yyyy-mm-dd<TAB>isin". A converted day writes one row
// however many rows its file has, so keeping the closes costs about as much as writing them out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "ledger/Ledger.h"

namespace ledrovo {

// The closes of lines; a line that cannot be read (written by hand) is passed over.
std::vector<KeptClose> ReadCloseLines(std::string_view lines);

// lines with each of closes kept over them in turn: a close replaces the one of its symbol and
// series unless that is of a later session, and an ISIN kept stays when the close gives none.
// Refused, naming the first, when a close is no positive finite number or a text holds a tab or a
// line end.
Result<std::string> MergeCloseLines(std::string_view lines, const std::vector<const CloseTexts*>& closes);

}  // namespace ledrovo
