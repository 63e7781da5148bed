#include "ui/Transparency.h"

#include <QWidget>

int ApplyTransparency(QWidget* window, int percent)
{
    if (percent < kMinimumOpacity)
        percent = kMinimumOpacity;
    // Opacity goes in whole steps of 1/255, like an alpha byte.
    window->setWindowOpacity((percent * 255 / 100) / 255.0);
    return percent;
}
