#pragma once

#include <QString>

// A profile is one camera set-up of a user: its own settings file, its own capture and its
// own start-with-the-desktop entry. The program runs on one profile, chosen once at start;
// "" is the default one, the program as it is without profiles.

// A name a profile may have: 1 to 64 letters a-z, A-Z, digits, "-" and "_" (it becomes
// part of file names and of a unit's name).
bool IsProfileName(const QString& name);

// Chooses the profile of this run; call once, before anything reads a setting.
void UseProfile(const QString& name);

// The profile of this run; "" for the default one.
QString CurrentProfile();

// What the window and the tray call the program: "Tarnwick", or "Tarnwick (garden)".
QString ProgramTitle();
