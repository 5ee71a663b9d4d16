/*
 * Splits the line with a small state machine. inWord marks that a word has begun, even an empty
 * one made by "", and quoted marks text inside double quotes.
 */
#include "core/exec_line.h"

#include <utility>

std::optional<QStringList> SplitExecLine(const QString& line) {
  QStringList words;
  QString word;
  bool inWord = false;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (quoted) {
      if (c == QLatin1Char('"')) {
        quoted = false;
      } else if (c == QLatin1Char('\\')) {
        // Inside quotes, "a\"b" yields a"b; a trailing backslash, or one before any other
        // character, fails the whole line.
        if (++i == line.size() || !QStringLiteral("\"`$\\").contains(line.at(i))) return std::nullopt;
        word += line.at(i);
      } else {
        word += c;
      }
    } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      if (inWord) words << std::exchange(word, QString());
      inWord = false;
    } else {
      inWord = true;
      if (c == QLatin1Char('"')) {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words << word;
  if (words.isEmpty()) return std::nullopt;
  return words;
}
