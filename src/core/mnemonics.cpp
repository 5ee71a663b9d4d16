/*
 * Reads, escapes and assigns Alt-key mnemonics in menu texts. AssignMnemonics first collects the
 * letters every entry already marks, using MnemonicOf. Then, for each unmarked entry, it strips
 * the "&" escapes to get the shown text and asks FreeLetter for a free letter, preferring one that
 * starts a word. It inserts "&" at the matching position of the written text.
 */
#include "core/mnemonics.h"

#include <QAction>
#include <QList>
#include <QSet>

namespace {

// Where in `text` a free letter sits: word starts first. -1 when none is free.
qsizetype FreeLetter(const QString& text, const QSet<QChar>& taken) {
  // The candidate is upper-cased before the lookup because taken holds only upper-case letters, so
  // "o" counts as taken once "O" is.
  const auto usable = [&](qsizetype i) {
    const QChar c = text[i];
    return c.isLetterOrNumber() && !taken.contains(c.toUpper());
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool startsWord = i == 0 || !text[i - 1].isLetterOrNumber();
    if (startsWord && usable(i)) return i;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (usable(i)) return i;
  }
  return -1;
}

}  // namespace

QString PlainMenuText(const QString& text) {
  QString plain = text;
  return plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
    ++i;  // "&&" is an "&" shown
  }
  return {};
}

void AssignMnemonics(const QList<QAction*>& entries) {
  QSet<QChar> taken;
  for (const QAction* action : entries) {
    const QChar mnemonic = MnemonicOf(action->text());
    if (!mnemonic.isNull()) taken.insert(mnemonic);
  }
  for (QAction* action : entries) {
    const QString text = action->text();
    if (action->isSeparator() || !MnemonicOf(text).isNull()) continue;
    // Letters are looked for in the text as shown, then placed in the text as written.
    QString shown;
    QList<qsizetype> written;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // For "R&&D", i jumps to the second "&", so shown becomes "R&D" and written becomes 0, 2, 3:
      // each shown character's index in the text.
      if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
      shown += text[i];
      written.append(i);
    }
    const qsizetype letter = FreeLetter(shown, taken);
    if (letter < 0) continue;
    taken.insert(shown[letter].toUpper());
    action->setText(QString(text).insert(written[letter], QLatin1Char('&')));
  }
}
