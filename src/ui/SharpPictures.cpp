/*
 * Scales small pictures up for dense screens. EnlargedFor does the work and CachedEnlargedFor
 * keeps its results by picture and ratio.
 */
#include "ui/SharpPictures.h"

#include <cmath>
#include <map>
#include <utility>

QPixmap EnlargedFor(const QPixmap& source, qreal ratio)
{
    if (source.isNull() || ratio <= 1.0)
        return source;
    const bool whole = std::abs(ratio - std::round(ratio)) < 1e-6;
    // An 18 by 12 picture becomes 36 by 24 at ratio 2 and 27 by 18 at 1.5; the ratio set below
    // keeps its drawn size at 18 by 12.
    QPixmap enlarged = source.scaled(source.size() * ratio, Qt::IgnoreAspectRatio,
                                     whole ? Qt::FastTransformation : Qt::SmoothTransformation);
    enlarged.setDevicePixelRatio(ratio);
    return enlarged;
}

QPixmap CachedEnlargedFor(const QPixmap& source, qreal ratio)
{
    if (source.isNull() || ratio <= 1.0)
        return source;
    // Entries stay until the program ends, and no lock guards the map.
    static std::map<std::pair<qint64, qreal>, QPixmap> made;
    const auto key = std::make_pair(source.cacheKey(), ratio);
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, EnlargedFor(source, ratio)).first;
    return found->second;
}
