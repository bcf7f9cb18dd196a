// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/DialogUnits.h"

#include <QFontMetrics>

namespace {

int Scale(int value, int baseUnit, int divisor)
{
    return (value * baseUnit + divisor / 2) / divisor;
}

}  // namespace

// The average is taken over the 52 Latin letters and rounded, as dialog units are defined.
DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units)
{
    return QRect(Scale(x, units.width, 4), Scale(y, units.height, 8),
                 Scale(width, units.width, 4), Scale(height, units.height, 8));
}
