#pragma once
// The program's own table of sources as it ships (src/sources/sources.ini), and the addresses it
// gives: tests serve files where the program asks for them.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Exchanges.h"
#include "base/SourceSections.h"
#include "sources/SourceTable.h"
#include "support/TempDir.h"

namespace testsupport {

inline constexpr char kNseHome[] = "https://www.nseindia.com/";

inline std::filesystem::path ShippedSourcesFile() {
    return std::filesystem::path(LEDROVO_SOURCE_DIR) / "src/sources/sources.ini";
}

// The program folder as installed: the shipped table beside the program.
inline void InstallShippedSources(const std::filesystem::path& programFolder) {
    std::filesystem::copy_file(ShippedSourcesFile(), programFolder / "sources.ini",
                               std::filesystem::copy_options::overwrite_existing);
}

inline const ledrovo::SourceTable& ShippedSources() {
    static const ledrovo::SourceTable table = [] {
        auto parsed = ledrovo::SourceTable::Parse(ReadFile(ShippedSourcesFile()), false);
        if (!parsed) throw std::runtime_error("sources.ini: " + parsed.error());
        return std::move(*parsed);
    }();
    return table;
}

inline const ledrovo::Source& ShippedSource(std::string_view section, int number = 1) {
    for (const auto& s : ShippedSources().Section(section))
        if (s.number == number) return s;
    throw std::runtime_error("no source " + std::to_string(number) + " of " + std::string(section));
}

// The address source number of section gives for d.
inline std::string ShippedAddress(std::string_view section, ledrovo::Date d, int number = 1) {
    return ledrovo::AddressOf(ShippedSource(section, number), d);
}

inline std::string DeliveryAddress(ledrovo::Date d) {
    return ShippedAddress(ledrovo::section::kNseDelivery, d);
}

inline std::string LotFileAddress() {
    return ShippedAddress(ledrovo::section::kNseFoLots, ledrovo::Date{});
}

inline std::string IndexFileAddress(ledrovo::Exchange exchange, ledrovo::Date d) {
    return ShippedAddress(ledrovo::Profile(exchange).indexSection, d);
}

inline std::string CorporateActionsAddress(ledrovo::Date from, ledrovo::Date to) {
    return ledrovo::AddressOf(ShippedSource(ledrovo::section::kNseCorporateActions),
                              ledrovo::AddressDates{from, from, to, ledrovo::Year(from), {}});
}

}  // namespace testsupport

namespace testsupport {

// The shipped table with only the first source of each section: a run that asks one source for each
// file, as before there were second sources.
inline std::string FirstSourcesOnly() {
    std::string text;
    for (const std::string& name : ShippedSources().Sections()) {
        text += "[" + name + "]\n";
        const auto& sources = ShippedSources().Section(name);
        if (!sources.empty()) text += "1=" + sources.front().Written() + "\n";
    }
    return text;
}

inline ledrovo::SourceTable FirstSourcesTable() {
    return *ledrovo::SourceTable::Parse(FirstSourcesOnly(), false);
}

}  // namespace testsupport
