// The main window's links to the other windows and to the charting program.
#include "ui/main/frmLedrovo.h"

namespace ledrovo {

void frmLedrovo::ProbeAmiBroker() {}
void frmLedrovo::ReleaseAmiBroker() {}
void frmLedrovo::ReloadIndexWindow() {}
void frmLedrovo::UnloadIndexWindow() {}
void frmLedrovo::ShowIndexWindow() {}
void frmLedrovo::RunDownloadWindow() {}
void frmLedrovo::IndexOptions() {}
void frmLedrovo::cmdExportToAmi_Click() {}
void frmLedrovo::cmdAmiError_Click() {}

}  // namespace ledrovo
