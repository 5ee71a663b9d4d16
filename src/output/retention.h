#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Deletes from `folder` the shots taken before `now` less `keepDays` days. A shot is a
// regular file directly in the folder whose name ShotTimeFromName reads (in either name
// style, ".JPG" or ".BMP"); it goes only when both the time its name tells and its
// modification time are before that limit. Nothing else is touched, links are not
// followed and no folder inside is entered. Returns how many shots were deleted.
int DeleteExpiredShots(const QString& folder, int keepDays, const QDateTime& now,
                       const QLocale& locale = QLocale());
