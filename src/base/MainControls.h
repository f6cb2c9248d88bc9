#pragma once
// The main window's choices as core code reads them, at the moment it needs them.
#include <string>

#include "base/Dates.h"

namespace ledrovo {

// Entries of cboFilter.
enum FilterEntry { kFilterAll = 0, kFilterEQ = 1, kFilterBE = 2 };

class IMainControls {
public:
    virtual ~IMainControls() = default;
    virtual Date FromDate() const = 0;                     // txtFrom
    virtual Date ToDate() const = 0;                       // txtTo
    virtual bool AllowWeekday() const = 0;                 // chkAllowWeekday
    virtual bool CreateMetastock() const = 0;              // chkCreateMetastock
    virtual bool ScriptName() const = 0;                   // chkScriptName
    virtual bool OptionData() const = 0;                   // chkOptionData
    virtual bool Contract() const = 0;                     // chkContract
    virtual bool FilterSelected(FilterEntry e) const = 0;  // cboFilter
    virtual int DownloadOption() const = 0;                // cboDownloadOption list index
    virtual std::string IndexCaption() const = 0;          // cmdIndex caption
};

// Plain fields, for tests and for callers that hold the values already.
struct FixedControls : IMainControls {
    Date from{}, to{};
    bool allowWeekday = false, createMetastock = false, scriptName = false, optionData = false, contract = false;
    bool filter[3] = {false, true, true};
    int downloadOption = 0;
    std::string indexCaption = "&Indices\rALL";

    Date FromDate() const override { return from; }
    Date ToDate() const override { return to; }
    bool AllowWeekday() const override { return allowWeekday; }
    bool CreateMetastock() const override { return createMetastock; }
    bool ScriptName() const override { return scriptName; }
    bool OptionData() const override { return optionData; }
    bool Contract() const override { return contract; }
    bool FilterSelected(FilterEntry e) const override { return filter[e]; }
    int DownloadOption() const override { return downloadOption; }
    std::string IndexCaption() const override { return indexCaption; }
};

// "OK" when the range from..to holds a day to fetch (a weekday, or any day when weekends are
// allowed), otherwise "Weekday". A range that ends before it starts gives "Weekday".
std::string CheckWeekday(const IMainControls& controls);

}  // namespace ledrovo
