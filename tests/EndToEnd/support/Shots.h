// Pictures of the screen at the moments a test chooses, for a person to look
// at: taken only when ZAV_SHOT_DIR names a folder (a run on a real display
// server), else nothing happens.
#pragma once

#include <QString>

class QWidget;

// The whole screen as DIR/NAME.png.
void Shot(const QString& name);
// The same with a box of that text shown over `owner` as the program shows
// its messages (the tests record them instead of showing them).
void ShotWithBox(const QString& name, QWidget* owner, const QString& text, const QString& caption);
