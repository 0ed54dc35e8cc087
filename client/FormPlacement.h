#pragma once

class QWidget;

// Places a window at the centre of its screen, as every window of the program opens.
void CentreOnScreen(QWidget *Window);
