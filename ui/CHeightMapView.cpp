#include "ui/CHeightMapView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hw {

CHeightMapView::CHeightMapView(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole control (face colour or picture), so nothing
    // needs erasing first and a repaint does not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CHeightMapView::~CHeightMapView() = default;

void CHeightMapView::SetImage(const PackedDib* image, const Palette* palette) {
    m_pImage = image;
    m_pPalette = palette;
    m_stretched.Clear();
    m_picture = QImage();
    m_dImageWidth = 0.0;
    m_dImageHeight = 0.0;
    if (m_pImage != nullptr) {
        const DibView view = m_pImage->View();
        m_dImageWidth = static_cast<double>(ImageWidth(view));
        m_dImageHeight = static_cast<double>(ImageHeight(view));
        if (m_pPalette != nullptr) {
            m_picture = HeightImageToQImage(*m_pImage, *m_pPalette);
        }
    }
    update();
}

void CHeightMapView::SetGrid(int size, bool show) {
    m_nGridSize = size;
    m_bShowGrid = show;
    update();
}

void CHeightMapView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect client(0, 0, width(), height());
    const QRect source = m_picture.rect();
    // A picture that could not be converted (empty, or too big for memory) shows
    // the face colour rather than whatever the screen held before.
    if (m_pImage == nullptr || m_pPalette == nullptr ||
        DrawHeightImage(painter, client, m_picture, source, &m_stretched) == 0) {
        painter.fillRect(client, palette().color(QPalette::Button));
    }
    if (m_bShowGrid && m_pImage != nullptr) {
        DrawGrid(painter, client.width(), client.height());
    }
}

// The lines run through the centres of the stretched pixels: the horizontal ones
// from the bottom row up, the vertical ones from the left column on. When the
// image's pixels are smaller than a preview pixel, a line every n preview pixels
// stands for them. Each line covers its first point and stops short of its
// second, like the platform's lines. Lines closer than kMinLineGap are drawn
// see-through.
void CHeightMapView::DrawGrid(QPainter& painter, int clientWidth, int clientHeight) const {
    // A grid size below 1 would never advance the loops.
    const double n = static_cast<double>(std::max(1, m_nGridSize));
    const double cw = static_cast<double>(clientWidth);
    const double ch = static_cast<double>(clientHeight);
    const double sx = cw / m_dImageWidth;
    const double sy = ch / m_dImageHeight;
    double stepX = n * sx;
    double stepY = n * sy;
    const double offX = 0.5 * sx;
    const double offY = 0.5 * sy;
    if (stepX < 1.0) {
        stepX = n;
    }
    if (stepY < 1.0) {
        stepY = n;
    }
    // An image of width or height 0 gives infinite (or undefined) offsets: the
    // loop conditions then fail at once and no line is drawn in that direction.
    const QColor yellow(kGridColour);
    const bool denseRows = stepY < kMinLineGap;
    const bool denseColumns = stepX < kMinLineGap;
    auto drawRows = [&](QPainter& on) {
        for (double y = ch - offY; y > 0.0; y -= stepY) {
            on.fillRect(QRect(0, static_cast<int>(std::ceil(y)), clientWidth, 1), yellow);
        }
    };
    auto drawColumns = [&](QPainter& on) {
        for (double x = offX; x < cw; x += stepX) {
            on.fillRect(QRect(static_cast<int>(std::ceil(x)), 0, 1, clientHeight), yellow);
        }
    };
    if (denseRows || denseColumns) {
        // The close lines go onto a layer of their own first, so that where
        // two of them cross the picture is tinted once, not twice.
        QImage layer(clientWidth, clientHeight, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter onLayer(&layer);
            if (denseRows) {
                drawRows(onLayer);
            }
            if (denseColumns) {
                drawColumns(onLayer);
            }
        }
        painter.save();
        painter.setOpacity(kDenseGridOpacity);
        painter.drawImage(0, 0, layer);
        painter.restore();
    }
    if (!denseRows) {
        drawRows(painter);
    }
    if (!denseColumns) {
        drawColumns(painter);
    }
}

} // namespace hw
