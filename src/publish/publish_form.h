#pragma once

#include <QString>

#include <optional>

#include <QUrl>

// The publishing settings as the dialog's fields show them, all text.
struct PublishFields {
  QString to;
  QString what = QStringLiteral("Shots");  // "Shots", "Latest" or "Both"
  QString latestName;
  QString every;
  QString passwordFile;
  QString keyFile;
  QString command;

  static PublishFields FromSettings();
  // Stores every field; they must have passed Check().
  void store() const;

  enum class Field { To, LatestName, Every, Command };
  struct Refusal {
    Field field;
    QString text;
  };
  // The first field that would not be read back as typed, and what to type instead.
  std::optional<Refusal> check() const;

  // The destination as publishing uses it: a folder URL ending in "/"; empty for none.
  QUrl folder() const;
};
