#pragma once
// The flags and Silk icons exist only at their small size. On a screen with a
// device pixel ratio above 1 they are enlarged once, not at every paint: a
// whole-number ratio repeats each pixel so the edges stay sharp, any other
// ratio scales smoothly.
#include <QPixmap>

// `source` (a picture of ratio 1) holding `ratio` device pixels per pixel,
// with that device pixel ratio; the source itself at ratio 1.
QPixmap EnlargedFor(const QPixmap& source, qreal ratio);

// As EnlargedFor, made on the first request for this source and ratio and
// shared after (GUI thread).
QPixmap CachedEnlargedFor(const QPixmap& source, qreal ratio);
