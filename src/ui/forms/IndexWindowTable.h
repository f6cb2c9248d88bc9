#pragma once
// The indices dialog's controls as data.
#include "ui/forms/ControlTable.h"

namespace ledrovo {

struct IndexCtl {
    enum : int { Frame1, lblIndex, lblAlias, lstIndex, lstAlias, chkAll, cmdSave, cmdCancel, kCount };
};

const WindowTable& IndexWindowTable();

}  // namespace ledrovo
