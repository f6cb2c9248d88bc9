#pragma once
// The indices the user keeps and the names their quotes are written under.
#include <string>
#include <vector>

#include "base/Exchanges.h"
#include "settings/SettingsStore.h"

namespace ledrovo {

// One entry of the indices dialog: the index name, its tick and its alias (empty when unticked).
struct IndexEntry {
    std::string name;
    bool ticked = false;
    std::string alias;
    bool operator==(const IndexEntry&) const = default;
};
using IndexSelection = std::vector<IndexEntry>;

// Every index name, in list order. A name with "^" belongs to BSE, every other one to NSE.
const std::vector<std::string>& AllIndexNames();

// The names the dialog keeps for an exchange: NSE's eight, BSE's one, all nine otherwise; for NSE and
// BSE then every other index of the exchange's daily file (DailyFileIndexNames of dataFolder), in
// the file's order.
std::vector<std::string> IndexNamesFor(Exchange exchange, const std::string& dataFolder = {});

// The stored selection of an exchange's indices: an entry is ticked exactly when it has an alias.
IndexSelection LoadIndexSelection(const SettingsStore& settings, Exchange exchange, const std::string& dataFolder = {});

// Writes every entry's alias (empty when unticked) under its name; false when any write failed.
bool SaveIndexSelection(const SettingsStore& settings, const IndexSelection& entries);

// The Indices button's caption: "&Indices", a carriage return, then "ALL", "None" or "Selected".
std::string IndexOptionsCaption(const IndexSelection& entries);

// Whether a run's index step does anything at all: not when no entry is ticked, nor for end-of-day
// files only.
bool IndexStepWanted(const IndexSelection& entries, int downloadOption);

}  // namespace ledrovo
