/*
 * Describes the progress window and its three controls as data, built once on the first call and
 * shared afterwards.
 */
#include "download/ProgressWindowSpec.h"

namespace ledrovo {

const WindowSpec& ProgressWindowSpec() {
    static const WindowSpec spec = [] {
        WindowSpec w;
        w.name = "frmDownloadProgress";
        w.caption = "Download Progress...";
        w.width = 5385;
        w.height = 3300;
        w.font = {"Tahoma", 8.25, false};
        w.taskbar = false;
        using K = ControlKind;
        // Label1 starts as 50 ">" marks, the full length that ProgressBarLength gives at 100%.
        w.controls = {
            {"txtDownloadProgress", K::LogBox, -1, "DownloadProgress", {}, {}, {60, 60, 5265, 2400}},
            {"Label1", K::Label, -1, std::string(50, '>'), {}, {}, {60, 2520, 5265, 255}, {"Arial", 9, false}},
            {"cmdStopDownload", K::Button, -1, "Stop Download", {}, {}, {1905, 2835, 1575, 375}},
        };
        return w;
    }();
    return spec;
}

}  // namespace ledrovo
