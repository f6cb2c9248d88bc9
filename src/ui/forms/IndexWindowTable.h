#pragma once
// The indices dialog's controls as data.
#include "ui/forms/ControlTable.h"

namespace ledrovo {

struct IndexCtl {
    enum : int {
        Frame1,
        lblFilter,
        txtFilter,
        lblIndex,
        lblAlias,
        lstIndex,
        lstAlias,
        chkAll,
        lblCount,
        cmdSave,
        cmdCancel,
        kCount
    };
};

const WindowTable& IndexWindowTable();

}  // namespace ledrovo
