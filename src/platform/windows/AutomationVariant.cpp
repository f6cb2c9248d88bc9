/*
 * Converts argument and result values between the program's Variant type and COM VARIANTs for
 * late-bound automation calls. ToVariant picks the narrowest integer type that holds a number
 * (VT_I2, then VT_I4, else VT_R8). Text becomes a newly allocated BSTR, which the target VARIANT
 * then owns until it is cleared. FromVariant works on a dereferenced copy. It maps the common
 * types directly, tries any other type as a double and then as text, and clears every copy it
 * made, leaving its input untouched.
 */
#include "platform/windows/AutomationVariant.h"

#include <oleauto.h>
#include <windows.h>

#include <cstdint>
#include <limits>

#include "platform/windows/WindowsBoundary.h"

namespace platform::windows {
namespace {
// The length comes from SysStringLen, so embedded NUL characters are kept; a null BSTR reads as
// empty text.
std::string BstrText(BSTR text) {
    return text ? WideToUtf8(std::wstring_view(text, SysStringLen(text))) : std::string();
}
}  // namespace

void ToVariant(const Variant& value, VARIANT& v) {
    using T = Variant::value_t;
    switch (value.type()) {
        case T::null:
            return;  // VT_EMPTY
        case T::boolean:
            V_VT(&v) = VT_BOOL;
            V_BOOL(&v) = value.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
            return;
        case T::number_integer:
        case T::number_unsigned: {
            // Negative values and those up to INT32_MAX are tried as integers. e.g. 40000 becomes
            // VT_I4. -5000000000 fails the VT_I4 range check, and 3000000000 fails the first test,
            // so both become VT_R8.
            const bool negative = value.is_number_integer() && value.get<std::int64_t>() < 0;
            if (negative || value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max())) {
                const std::int64_t n = value.get<std::int64_t>();
                if (n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max()) {
                    V_VT(&v) = VT_I2;
                    V_I2(&v) = static_cast<SHORT>(n);
                    return;
                }
                if (n >= std::numeric_limits<std::int32_t>::min()) {
                    V_VT(&v) = VT_I4;
                    V_I4(&v) = static_cast<LONG>(n);
                    return;
                }
            }
            V_VT(&v) = VT_R8;  // beyond 32 bits: automation servers rarely take VT_I8
            V_R8(&v) = value.get<double>();
            return;
        }
        case T::number_float:
            V_VT(&v) = VT_R8;
            V_R8(&v) = value.get<double>();
            return;
        case T::string: {
            const std::wstring text = Utf8ToWide(value.get_ref<const std::string&>());
            // The length counts UTF-16 units of the converted text, not UTF-8 bytes.
            BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            if (!b) throw AutomationError("out of memory for a text argument");
            V_VT(&v) = VT_BSTR;
            V_BSTR(&v) = b;
            return;
        }
        default:
            throw AutomationError("a value that automation cannot carry: " + value.dump());
    }
}

Variant FromVariant(const VARIANT& value) {
    VARIANT v;
    VariantInit(&v);
    // VariantCopyInd follows a by-reference VARIANT to its value; if the copy fails, the result is
    // null.
    if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&value)))) return nullptr;
    Variant out;
    switch (V_VT(&v)) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_BOOL:
            out = V_BOOL(&v) != VARIANT_FALSE;
            break;
        case VT_BSTR:
            out = BstrText(V_BSTR(&v));
            break;
        case VT_I1:
            out = std::int64_t(V_I1(&v));
            break;
        case VT_I2:
            out = std::int64_t(V_I2(&v));
            break;
        case VT_I4:
            out = std::int64_t(V_I4(&v));
            break;
        case VT_INT:
            out = std::int64_t(V_INT(&v));
            break;
        case VT_I8:
            out = std::int64_t(V_I8(&v));
            break;
        case VT_UI1:
            out = std::uint64_t(V_UI1(&v));
            break;
        case VT_UI2:
            out = std::uint64_t(V_UI2(&v));
            break;
        case VT_UI4:
            out = std::uint64_t(V_UI4(&v));
            break;
        case VT_UINT:
            out = std::uint64_t(V_UINT(&v));
            break;
        case VT_UI8:
            out = std::uint64_t(V_UI8(&v));
            break;
        case VT_R4:
            out = double(V_R4(&v));
            break;
        case VT_R8:
            out = V_R8(&v);
            break;
        // Other types, such as currency, dates and decimals, are tried as VT_R8, then as VT_BSTR;
        // a value that converts to neither leaves out null.
        default: {
            VARIANT c;
            VariantInit(&c);
            if (SUCCEEDED(VariantChangeType(&c, &v, 0, VT_R8)))
                out = V_R8(&c);
            else if (SUCCEEDED(VariantChangeType(&c, &v, 0, VT_BSTR)))
                out = BstrText(V_BSTR(&c));
            VariantClear(&c);
        }
    }
    // Frees the copy, including any BSTR whose text was copied into out above.
    VariantClear(&v);
    return out;
}

}  // namespace platform::windows
