/*
 * Describes the progress window as data: its name, caption, size, font and three controls, listed
 * in the order of ProgressCtl's values (log box, bar label, Stop button).
 */
#include "ui/forms/ProgressWindowTable.h"

namespace ledrovo {

const WindowTable& ProgressWindowTable() {
    // The lambda builds the table on the first call only, and every later call returns the same
    // object.
    static const WindowTable table = [] {
        WindowTable w;
        w.name = "frmDownloadProgress";
        w.caption = "Download Progress...";
        w.width = 5385;
        w.height = 3300;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        using K = ControlKind;
        // The label starts as fifty '>', the bar at 100%, because ProgressBarLength(100, 100) =
        // floor(100) / 2 = 50.
        w.controls = {
            {.name = "txtDownloadProgress",
             .kind = K::LogBox,
             .caption = "DownloadProgress",
             .place = {60, 60, 5265, 2400}},
            {.name = "Label1",
             .kind = K::Label,
             .caption = std::string(50, '>'),
             .place = {60, 2520, 5265, 255},
             .font = {"Arial", 9, false}},
            {.name = "cmdStopDownload",
             .kind = K::Button,
             .caption = "Stop Download",
             .place = {1905, 2835, 1575, 375}},
        };
        return w;
    }();
    return table;
}

}  // namespace ledrovo
