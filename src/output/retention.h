#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Deletes from `folder` the shots taken before `now` less `keepDays` days. A shot is a
// regular file directly in the folder whose name ShotTimeFromName reads (in either name
// style, ".JPG" or ".BMP"), at the time it tells; nothing else is touched, links are not
// followed and no folder inside is entered. Returns how many shots were deleted.
int DeleteExpiredShots(const QString& folder, int keepDays, const QDateTime& now,
                       const QLocale& locale = QLocale());
