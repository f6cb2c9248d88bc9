#pragma once
// The charting program's automation interface: an object obtained by class name, called
// late-bound by member name. Every failing call raises AutomationError.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// What a late-bound call passes and returns: null, boolean, number or text.
using Variant = nlohmann::json;

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An automation object; calls are synchronous and return when the server has done the work.
class IAutomationObject {
public:
    virtual ~IAutomationObject() = default;
    virtual Variant Invoke(const std::string& member, const std::vector<Variant>& args = {}) = 0;
};

inline constexpr const char* kBrokerClass = "Broker.Application";

// Obtains the automation object of a class: the running server's, or a new server's. Raises
// AutomationError when the class is unknown or no server can be reached or started.
using Activator = std::function<std::shared_ptr<IAutomationObject>(const std::string& className)>;

// This platform's activation; programFolder is where the program (and a stand-in server) lies.
Activator SystemActivator(const std::string& programFolder);

}  // namespace platform
