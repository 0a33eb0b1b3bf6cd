#pragma once
// Painting the height map: the Qt side of the image code. The packed DIB is
// turned into a QImage once; painting then only copies or stretches that.

#include "image/PackedDib.h"
#include "image/Palette.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace hw {

// The picture of an 8-bit packed DIB as a top-down Format_Indexed8 image whose
// colour table is the palette, padded with black to 256 entries (an index past
// the palette paints black). Pixels a short block does not hold read as index 0,
// so no row is ever read past the block's end. A null image when the block holds
// no 8-bit picture of a size QImage can hold, or when memory runs out.
QImage HeightImageToQImage(DibView dib, const Palette& palette);
// The same for a loaded image: one with a colour per pixel is painted in those
// colours (Format_RGB888), every other one from its 8-bit rows as above.
QImage HeightImageToQImage(const PackedDib& image, const Palette& palette);

// Where a source rectangle lands: the destination itself when both have the same
// width and height (a one-to-one copy), otherwise one pixel wider and taller than
// the destination (the stretch the preview has always painted with).
QRect StretchTarget(const QRect& destination, const QRect& source);

// The source rectangle of image scaled to size by nearest neighbour, no smoothing
// (each colour stays one of the palette's): target pixel i takes source pixel
// left + floor((i + 0.5) * sourceWidth / size.width()), rows alike. Format_RGB32.
// A null image when the rectangle lies outside the image or size is empty.
QImage StretchNearest(const QImage& image, const QRect& source, QSize size);

// Keeps the last stretched picture, so repainting at an unchanged size copies a
// small image instead of scaling the whole height map again.
class CStretchCache {
  public:
    const QImage& Get(const QImage& image, const QRect& source, QSize size);
    void Clear();

  private:
    QImage m_scaled;
    qint64 m_nImageKey = 0;
    QRect m_source;
    QSize m_size;
};

// Paints the source rectangle of image (top-down picture coordinates) into
// destination: copied one to one when the sizes match, otherwise stretched by
// nearest neighbour into StretchTarget. Returns the number of source rows
// painted; 0, with nothing drawn, when there is no image or nothing of the source
// lies in it. With a cache the stretched picture is kept between paints.
int DrawHeightImage(QPainter& painter, const QRect& destination, const QImage& image,
                    const QRect& source, CStretchCache* cache = nullptr);

} // namespace hw
