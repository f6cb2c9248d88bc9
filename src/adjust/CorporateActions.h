#pragma once
// The exchange's list of corporate actions (bonus issues, splits, dividends ...), as its API gives it
// and as a run keeps it in the data folder, one file a month.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

struct CorporateAction {
    std::string symbol;
    std::string series;
    std::string subject;
    Date exDate{};
    bool operator==(const CorporateAction&) const = default;
};

// A JSON array of objects with "symbol", "series", "subject" and "exDate" ("17-Oct-2023"), or the
// same array under "data". An entry without a symbol, a subject or a readable ex-date ("-") is
// passed over. Fails, with why, when the text is no such list.
Result<std::vector<CorporateAction>> ReadCorporateActions(std::string_view text);

// The month's list as the data folder keeps it: {"fetched": "dd-mm-yyyy", "data": [...]}, the entries
// as the exchange gave them. None when the text is no list.
std::optional<std::string> KeptCorporateActions(std::string_view reply, Date fetched);
// The day a kept list was fetched; none when it does not say.
std::optional<Date> FetchedOn(std::string_view kept);

// <dataFolder>/corporate-actions-YYYY-MM.json
std::string CorporateActionsPath(const std::string& dataFolder, int year, int month);

// The kept lists' actions with an ex-date from..to, in ex-date order; months without a kept list
// add nothing.
std::vector<CorporateAction> KeptActions(const std::string& dataFolder, Date from, Date to);

// The address of a source of corporate actions (its {from:...} and {to:...} forms) for from..to.
std::string CorporateActionsAddress(const Source& source, Date from, Date to);

// Keeps in dataFolder the list of corporate actions of every month from..to touches: one request a
// month (its sources asked in turn until one answers with a list), for a month whose kept list is
// missing or was fetched before the month ended and before today. The transfer visits the site's home
// page for its cookies before the first request of the site's API. Fails, with why, when a list could
// not be had or read (the months before it are kept).
Result<> FetchCorporateActions(IFileTransfer& transfer, const std::vector<Source>& sources,
                               const std::string& dataFolder, Date from, Date to, Date today);

}  // namespace ledrovo
