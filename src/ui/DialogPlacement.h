#pragma once
class QWidget;

// Moves a dialog to the middle of the primary screen.
void CenterOnScreen(QWidget* dialog);
