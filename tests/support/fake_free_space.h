#pragma once

#include <atomic>
#include <functional>

#include "output/free_space.h"

// A free-space probe that answers what the test's function says about the folder, and
// counts the questions. The function may be called from the capture thread.
class FakeFreeSpace : public FreeSpaceProbe {
 public:
  using Answer = std::function<std::optional<qint64>(const QString& folder)>;

  explicit FakeFreeSpace(Answer answer) : answer_(std::move(answer)) {}

  std::optional<qint64> freeBytes(const QString& folder) override {
    ++asked;
    return answer_(folder);
  }

  std::atomic<int> asked{0};

 private:
  Answer answer_;
};
