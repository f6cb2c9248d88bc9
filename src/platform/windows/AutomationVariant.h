#pragma once
// Values of late-bound calls as COM carries them: text as BSTR, integers as VT_I2 where they fit
// (a 16-bit argument) else VT_I4, booleans as VT_BOOL, null as VT_EMPTY.
#include <oaidl.h>

#include "platform/Automation.h"

namespace platform::windows {

// Fills out (a VARIANT already initialised and empty). Raises AutomationError for a value that
// automation cannot carry (arrays, objects).
void ToVariant(const Variant& value, VARIANT& out);

// Any VARIANT, by reference or not: text, numbers and booleans as such, currency, decimals and
// dates as numbers, empty and null as null, anything else as the text it converts to, or null.
Variant FromVariant(const VARIANT& value);

}  // namespace platform::windows
