#pragma once

#include <QChar>
#include <QList>
#include <QString>

class QAction;

// Menu entries are reached with Alt and one letter: "&Options..." is Alt+O.

// A text shown as it is in a menu: a camera named "R&D Cam" keeps its "&".
QString PlainMenuText(const QString& text);

// The letter after the single "&" of an entry's text, upper case; a null QChar when none.
QChar MnemonicOf(const QString& text);

// Gives each of a menu's entries that has no mnemonic a letter that no other entry of the
// menu has: the first free one that starts a word, else any free letter or digit of its text. An
// entry without a free letter is left as it is.
void AssignMnemonics(const QList<QAction*>& entries);
