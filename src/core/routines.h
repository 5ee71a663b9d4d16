#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>

// Small routines that several parts share. None keeps state, none shows a message and none
// touches a widget (those are in desktop/window_routines.h).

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

// True when the path names an existing file (or folder); "" gives false.
bool FileExists(const QString& path);

// Deletes the files the path names; the last component may hold * and ? wildcards.
// Every failure is ignored.
void KillFile(const QString& path);

// True when the path names an existing folder.
bool IsDirectory(const QString& path);

// Seconds as "hh:mm:ss" on a 24-hour clock; whole days are dropped (86400 gives 00:00:00).
QString FormatSeconds(int seconds);

// A draw from 1 to 100; the default draws from a generator seeded with the time of day.
using PercentDraw = std::function<int()>;
// Opens the maker's home page through the desktop's URL handler when the draw is 7.
// Returns whether it did.
bool MaybeOpenHomePage(const PercentDraw& draw = {});

inline constexpr const char* kHomePage = "https://quorvan.example/tarnwick";
