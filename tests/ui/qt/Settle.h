#pragma once
// Lets the Qt event loop run for a while, so that what a test did is laid out and painted.
#include <QApplication>
#include <chrono>
#include <thread>

namespace qttest {

inline void Settle(int ms = 100) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace qttest
