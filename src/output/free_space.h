#pragma once

#include <QString>

#include <optional>

// How much room is left where shots are written.
class FreeSpaceProbe {
 public:
  virtual ~FreeSpaceProbe() = default;
  // The bytes that may still be written to the file system that holds `folder`; nothing
  // when that cannot be told (a folder that is not there).
  virtual std::optional<qint64> freeBytes(const QString& folder) = 0;
};

// The file system's own count, as `df` shows it.
class SystemFreeSpace : public FreeSpaceProbe {
 public:
  std::optional<qint64> freeBytes(const QString& folder) override;
};
