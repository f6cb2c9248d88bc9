#pragma once
// The main window's controls as data.
#include "ui/forms/ControlTable.h"

namespace ledrovo {

// Rows of the main window's table.
struct MainCtl {
    enum : int {
        lblDatabase,
        lblDatabaseName,
        cmdAmiError,
        Frame1,
        cboSource,
        cboDownloadOption,
        lblFrom,
        txtFrom,
        lblTo,
        txtTo,
        cboFilter,
        chkScriptName,
        chkContract,
        chkOptionData,
        chkCreateMetastock,
        chkAllowWeekday,
        cmdDownload,
        cmdExportToAmi,
        cmdIndex,
        cmdSessions,
        cmdExit,
        kCount
    };
};

const WindowTable& MainWindowTable();

}  // namespace ledrovo
