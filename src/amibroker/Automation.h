#pragma once
// The charting program's automation interface: an object obtained by class name, called
// late-bound by member name. Every failing call raises AutomationError.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace amibroker {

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

// Obtains the automation object of a class; starts the server when none answers. Raises
// AutomationError when the class is unknown or the server cannot be reached or started.
std::shared_ptr<IAutomationObject> CreateObject(const std::string& className);

// Tests put another activation in place (nullptr restores the real one).
using Activator = std::function<std::shared_ptr<IAutomationObject>(const std::string& className)>;
void SetActivatorForTesting(Activator activator);

// The object the program holds from its first successful connection until it exits.
inline std::shared_ptr<IAutomationObject> gAmiBroker;

// Releases gAmiBroker (the Exit button and the window's closing do this).
void ReleaseAmiBroker();

}  // namespace amibroker
