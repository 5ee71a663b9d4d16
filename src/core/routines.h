#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>

class QPalette;
class QProgressBar;
class QWidget;

// Small routines that several windows share. None keeps state and none shows a message.

// The path of a standard folder of the current user, or "" when there is none.
QString GetSpecialFolder(QStandardPaths::StandardLocation folder);

// The current user's desktop folder followed by "/".
QString GetDesktopPath();

// The folder that holds the program file, without a trailing "/".
QString ProgramFolder();

// Where the optional files ("Splash", "x/o.cjs", "HAND-M.CUR") are looked up, in order:
// beside the program, then "tarnwick" in $XDG_DATA_HOME and in each of $XDG_DATA_DIRS.
QStringList OptionalFileFolders();

// The full path of the optional file or folder `name` in the first of `folders` that holds
// it; "" when none does.
QString FindOptionalFile(const QString& name, const QStringList& folders = OptionalFileFolders());

// Moves the window so that it is centred on its screen; its size is unchanged.
void CenterForm(QWidget* window);

// True when the path names an existing file (or folder); "" gives false.
bool FileExists(const QString& path);

// Deletes the files the path names; the last component may hold * and ? wildcards.
// Every failure is ignored.
void KillFile(const QString& path);

// True when the path names an existing folder.
bool IsDirectory(const QString& path);

// Gives the window and its option buttons, check boxes, frames and labels the
// button-face colour, with the button text colour for their captions.
void ApplyButtonFaceColors(QWidget* window);

// True when the palette's text is lighter than its windows (a dark desktop theme).
bool IsDarkPalette(const QPalette& palette);

// Under a light desktop palette, gives the window the design's white background and dark
// captions. Under a dark one the window keeps the desktop's colours: white would glare
// behind its dark fields and swallow its light texts.
void SetWhiteBackground(QWidget* window);

// Sets the bar's maximum; sets its value only when it does not exceed the maximum.
void UpdateProgress(QProgressBar* bar, int maximum, int value);

// Seconds as "hh:mm:ss" on a 24-hour clock; whole days are dropped (86400 gives 00:00:00).
QString FormatSeconds(int seconds);

// A draw from 1 to 100; the default draws from a generator seeded with the time of day.
using PercentDraw = std::function<int()>;
// Opens the maker's home page through the desktop's URL handler when the draw is 7.
// Returns whether it did.
bool MaybeOpenHomePage(const PercentDraw& draw = {});

inline constexpr const char* kHomePage = "https://quorvan.example/tarnwick";
