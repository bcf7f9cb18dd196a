// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog units, in which dialog templates place their controls: a quarter of the dialog
// font's average character width across, an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int width;    // average width of the font's Latin letters, in pixels
    int height;   // height of the font, in pixels
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// Each of x, y, width and height converted on its own, rounded to the nearest pixel.
QRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units);
