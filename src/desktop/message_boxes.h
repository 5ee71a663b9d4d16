#pragma once

// Makes the desktop's message boxes and pickers the standard user messages. Needs a
// QApplication; the boxes live as long as the program.
void InstallMessageBoxes();
