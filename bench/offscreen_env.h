#pragma once
// The environment of a benchmarked window program: this one's, on Qt's offscreen platform.

#include <string>
#include <vector>

extern char** environ;

namespace qvprt::bench {

// Owns the strings; `pointers()` is the null-ended list posix_spawn takes. `platform`: another Qt
// platform than offscreen, for a program that must start as on a desktop (a bundle carries only
// the X11 one).
class OffscreenEnvironment {
  public:
    explicit OffscreenEnvironment(const std::string& platform = "offscreen") {
        strings_.emplace_back("QT_QPA_PLATFORM=" + platform);
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                strings_.emplace_back(*e);
            }
        }
        for (std::string& s : strings_) {
            pointers_.push_back(s.data());
        }
        pointers_.push_back(nullptr);
    }
    OffscreenEnvironment(const OffscreenEnvironment&) = delete;
    OffscreenEnvironment& operator=(const OffscreenEnvironment&) = delete;
    char** pointers() { return pointers_.data(); }

  private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

}  // namespace qvprt::bench
