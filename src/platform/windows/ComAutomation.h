#pragma once
// Automation through COM: the HRESULT of a failed call, for callers and tests that look closer.
#include <string>

#include "platform/Automation.h"

namespace platform::windows {

class ComError : public AutomationError {
public:
    ComError(const std::string& what, long hresult) : AutomationError(what), m_hresult(hresult) {}
    long Result() const { return m_hresult; }

private:
    long m_hresult;
};

// "DISP_E_UNKNOWNNAME (0x80020006)" for the codes automation calls meet; the hex code otherwise.
std::string DescribeResult(long hresult);

}  // namespace platform::windows
