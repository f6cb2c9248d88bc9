#pragma once
// The progress window's controls as data.
#include "ui/forms/ControlTable.h"

namespace ledrovo {

struct ProgressCtl {
    enum : int { txtDownloadProgress, Label1, cmdStopDownload, kCount };
};

const WindowTable& ProgressWindowTable();

}  // namespace ledrovo
