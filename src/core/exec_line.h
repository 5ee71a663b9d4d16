#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Splits a command line the way a desktop entry's Exec key is split: words between blanks,
// a word or part of one in double quotes keeps its blanks, and inside the quotes a backslash
// takes the next of `"`, `` ` ``, `$` and `\` as it is. Nothing is run through a shell.
// Nothing when the line has no word, a quote is not closed, or a backslash escapes
// another character.
std::optional<QStringList> SplitExecLine(const QString& line);
