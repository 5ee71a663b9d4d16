#pragma once

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// What waits to be published, kept in a journal on disk so that a kill at any moment loses
// no entry: each change is one line appended and synced before the call returns, and opening
// rewrites the journal without what is done (into a temporary file, synced, renamed over it,
// the folder synced). A last line that a kill cut short is left out. Safe to use from
// several threads.
class PublishQueue {
 public:
  // A shot under its own name, a shot as the latest picture, or a film under its own name.
  enum class Kind { Shot, Latest, Film };
  struct Entry {
    Kind kind;
    QString path;
    bool operator==(const Entry&) const = default;
  };

  // The journal of this user and profile: $XDG_STATE_HOME/tarnwick/publish-queue (or
  // publish-queue-NAME), $XDG_STATE_HOME defaulting to ~/.local/state.
  static QString defaultJournal();

  // Reads the journal (a missing one is an empty queue); `error` says why it could not be
  // read or rewritten, "" when it could.
  explicit PublishQueue(QString journal, QString* error = nullptr);

  // Appends an entry; a new latest picture replaces the one that waits. "" or why the
  // journal could not be written (the entry then waits in memory only).
  QString add(const Entry& entry);
  // Removes the entry that was published or given up; "" or why the journal could not be written.
  QString remove(const Entry& entry);

  std::optional<Entry> oldest() const;
  int size() const;

 private:
  QString append(const QByteArray& lines);
  QString rewrite();

  QString journal_;
  mutable std::mutex mutex_;
  QList<Entry> entries_;
};
