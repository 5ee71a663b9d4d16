#pragma once

class QLineEdit;

// However the box gets the focus (Tab or a click), its whole text is selected, so that
// typing replaces it.
void SelectAllOnFocus(QLineEdit* box);
