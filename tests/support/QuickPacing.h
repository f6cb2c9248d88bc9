#pragma once
// The loopback server's requests without the exchange's spacing: none between them, and a refused
// one tried again after a hundredth of a second instead of three.
#include <chrono>

#include "transfer/Pacing.h"

namespace testsupport {

inline ledrovo::Politeness QuickPoliteness() {
    return {std::chrono::milliseconds(0), std::chrono::milliseconds(10), false};
}

}  // namespace testsupport
