#pragma once

#include <QDateTime>
#include <QImage>
#include <QLocale>

// The picture with the date and time written into its lower right corner in the locale's
// format (DateTimeText): white letters with a dark outline, so that they read on light and
// dark scenes, their height following the picture's and shrunk to fit its width.
// Needs a QGuiApplication (fonts).
QImage StampDateTime(const QImage& picture, const QDateTime& when, const QLocale& locale);
