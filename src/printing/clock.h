#pragma once
// Blocking waits go through a clock so that tests can record them instead of sleeping.

#include <cstdint>

namespace qvprt::printing {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual void Sleep(int ms) = 0;
    // Milliseconds since some start: what a simulated printer times its work by.
    virtual std::int64_t NowMs() const = 0;
};

// The real clock: blocks the calling thread.
Clock& system_clock();

// Time that passes only when someone waits on it (or moves it on), at once: for tests and for a
// simulated printer that should not keep a script waiting.
class VirtualClock : public Clock {
  public:
    void Sleep(int ms) override { Advance(ms); }
    std::int64_t NowMs() const override { return now_; }
    void Advance(std::int64_t ms) { now_ += ms > 0 ? ms : 0; }

  private:
    std::int64_t now_ = 0;
};

}  // namespace qvprt::printing
