#pragma once
// The progress window's controls as data.
#include "base/ControlTable.h"

namespace ledrovo {

struct ProgressCtl {
    enum : int { txtDownloadProgress, Label1, cmdStopDownload, kCount };
};

const WindowTable& ProgressWindowTable();

}  // namespace ledrovo
