/*
 * Supplies the process-wide real clock: one SystemClock, built on the first call, that sleeps the
 * calling thread and reads a steady clock.
 */
#include "printing/clock.h"

#include <chrono>
#include <thread>

namespace qvprt::printing {

namespace {

class SystemClock final : public Clock {
  public:
    void Sleep(int ms) override {
        // A zero or negative wait returns at once.
        if (ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    // steady_clock never jumps with wall-time changes; its epoch is arbitrary, so only differences
    // between readings mean anything.
    std::int64_t NowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

Clock& system_clock() {
    // A function-local static is built once, even when the first calls race.
    static SystemClock clock;
    return clock;
}

}  // namespace qvprt::printing
