#pragma once
// Split- and bonus-adjusted quotes from the import files kept in an exchange's data folder: the kept
// files stay as the exchange's data gave them; the adjusted quotes go to files of their own, which
// the export imports over the raw ones.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"

namespace ledrovo {

inline constexpr const char* kNseImportHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI";
inline constexpr const char* kBseImportHeader = "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN";

// Where an exchange's import files hold what an adjustment changes; the symbol is always first.
struct ImportLayout {
    std::string_view header;
    int open;  // open, high, low and close, one after the other
    int volume;
    int openInterest;  // -1: none
    int fields;
};
// SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI (NSE, F&O).
const ImportLayout& NseImportLayout();
// SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN (BSE).
const ImportLayout& BseImportLayout();
// The layout of the exchange's import files; none for an exchange without day files.
const ImportLayout* ImportLayoutOf(Exchange exchange);

// What the quotes of a day are adjusted by: prices divided, volume and open interest multiplied.
struct Adjustment {
    double prices = 1, volume = 1;
    bool None() const { return prices == 1 && volume == 1; }
    Adjustment& operator*=(const Adjustment& other) {
        prices *= other.prices;
        volume *= other.volume;
        return *this;
    }
};

// The factors of the adjusting actions of each symbol, by ex-date.
class PriceFactors {
public:
    // A factor that is no positive finite number is a fault of the caller; it is not added. Without
    // volumeToo the action changes prices alone (a demerger).
    void Add(const std::string& symbol, Date exDate, double factor, bool volumeToo = true);
    // What a quote of symbol on day is divided by: the product of the factors of its actions with an
    // ex-date after day; 1 when there is none.
    double At(std::string_view symbol, Date day) const { return AdjustmentAt(symbol, day).prices; }
    // The same for prices and volume.
    Adjustment AdjustmentAt(std::string_view symbol, Date day) const;
    // Whether some quote of day is adjusted.
    bool AnyAfter(Date day) const { return m_latest && *m_latest > day; }
    bool Empty() const { return m_actions.empty(); }

private:
    struct Action {
        Date exDate;
        Adjustment by;
    };
    std::map<std::string, std::vector<Action>, std::less<>> m_actions;
    std::optional<Date> m_latest;
};

// One row of an import file (SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI) with the prices divided by
// factor, two decimals, and the volume and open interest multiplied, whole numbers. None when the row
// has not those eight fields with numbers where they belong, or when factor or a result is no number
// a file may hold (not finite, a volume beyond a whole number's range).
std::optional<std::string> AdjustImportRow(std::string_view row, double factor);
// The same in any layout, with the symbol written as `as` when it is given (a renamed symbol's row).
std::optional<std::string> AdjustImportRow(std::string_view row, Adjustment by, const ImportLayout& layout,
                                           std::string_view as = {});

// The close of an import-file row; none when the row has no number there.
std::optional<double> CloseOfRow(std::string_view row, const ImportLayout& layout);

// The import files kept in a data folder ("YYYYMMDD.txt"), in date order.
std::vector<std::pair<Date, std::string>> KeptImportFiles(const std::string& dataFolder);

// Writes to out the import file of day with every row whose symbol has a factor on that day adjusted.
// Fails when a file cannot be read or written.
Result<> WriteAdjustedDay(const std::string& importFile, Date day, const PriceFactors& factors, const std::string& out,
                          const ImportLayout& layout = NseImportLayout());

// A symbol's close on its last quote before an ex-date and on its first quote from it, both adjusted.
struct CloseJump {
    std::string symbol;
    Date before{}, from{};
    double closeBefore = 0, closeFrom = 0;
};

struct HistoryRewrite {
    long rows = 0;                       // quotes written
    std::map<std::string, long> rowsAs;  // of them, by the symbol written
    std::vector<CloseJump> jumps;        // closes still apart by more than the ratio across an ex-date
};

// Some quotes of one symbol in the kept files: those dated before `until`, written under `as` and
// adjusted by the factors of every symbol of factorsOf on their day. A part that checks the jump
// names its symbol's closes either side of `until` that are still apart.
struct HistoryPart {
    std::string symbol;  // as the kept files write it
    Date until{};
    std::string as;                      // the symbol written: the same, or the new one of a rename
    std::vector<std::string> factorsOf;  // its own symbol and the later names of a renamed one
    bool checkJump = true;
};

// The quotes of each part from every kept import file, adjusted, as one import file in out (the
// layout's header line first). Fails when a file cannot be read or written.
Result<HistoryRewrite> WriteHistoryParts(const std::string& dataFolder, const std::vector<HistoryPart>& parts,
                                         const PriceFactors& factors, const ImportLayout& layout,
                                         const std::string& out, double jumpRatio = 1.5);

// The quotes of each symbol of exDates from every kept import file dated before its ex-date, adjusted
// by factors, as one import file in out (its header line first). A symbol's closes either side of its
// ex-date that are still more than jumpRatio apart are named in jumps. Fails when a file cannot be
// read or written.
Result<HistoryRewrite> WriteAdjustedHistory(const std::string& dataFolder, const std::map<std::string, Date>& exDates,
                                            const PriceFactors& factors, const std::string& out,
                                            double jumpRatio = 1.5);

}  // namespace ledrovo
