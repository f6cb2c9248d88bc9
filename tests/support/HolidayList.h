#pragma once
// A trading holiday list in the form the exchange answers with, made for a test: the given dates
// ("26-Jan-2024") under the segments CM and FO, beside a segment the program passes over.
#include <string>
#include <vector>

namespace testsupport {

inline std::string HolidayListReply(const std::vector<std::string>& cm, const std::vector<std::string>& fo) {
    auto segment = [](const std::vector<std::string>& dates) {
        std::string text = "[";
        for (size_t i = 0; i < dates.size(); ++i)
            text += std::string(i ? "," : "") + "{\"tradingDate\":\"" + dates[i] +
                    "\",\"weekDay\":\"Friday\",\"description\":\"Holiday\",\"Sr_no\":" + std::to_string(i + 1) + "}";
        return text + "]";
    };
    return "{\"CBM\":[],\"CM\":" + segment(cm) + ",\"FO\":" + segment(fo) + "}";
}

inline std::string HolidayListReply(const std::vector<std::string>& both) {
    return HolidayListReply(both, both);
}

}  // namespace testsupport
