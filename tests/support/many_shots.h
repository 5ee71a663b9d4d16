#pragma once

#include <QSize>
#include <QString>

// A folder of `count` shots with sortable names a second apart, all of one picture of noise
// of `size` (links to one file, so a long film costs little disk): a film of them takes a
// while to make, long enough to be caught in the middle.
bool WriteManyShots(const QString& folder, int count, QSize size);
