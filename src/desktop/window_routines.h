#pragma once

class QPalette;
class QProgressBar;
class QWidget;

// Small routines on the windows that several of them share. None keeps state.

// Moves the window so that it is centred on its screen; its size is unchanged.
void CenterForm(QWidget* window);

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
