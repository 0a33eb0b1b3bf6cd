#include "ui/CHeightMapView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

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
    // A stroke over an image that goes ends with it.
    if (image == nullptr)
        m_bStroking = false;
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
    if (m_bEditing && m_pImage != nullptr && m_hover) {
        DrawBrush(painter);
    }
}

void CHeightMapView::SetEditing(bool on) {
    m_bEditing = on;
    m_bStroking = false;
    setMouseTracking(on);
    setFocusPolicy(on ? Qt::ClickFocus : Qt::NoFocus);
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    update();
}

void CHeightMapView::SetBrushOutline(int radius, bool square) {
    m_nBrushRadius = std::max(0, radius);
    m_bBrushSquare = square;
    update();
}

void CHeightMapView::ImageRowsChanged(const PackedDib* image, const QRect& rect) {
    m_pImage = image;
    if (m_pImage == nullptr || m_picture.format() != QImage::Format_Indexed8) {
        SetImage(image, m_pPalette);
        return;
    }
    const DibView dib = m_pImage->View();
    const auto width = static_cast<int>(ImageWidth(dib));
    const auto height = static_cast<int>(ImageHeight(dib));
    if (width != m_picture.width() || height != m_picture.height()) {
        SetImage(image, m_pPalette);
        return;
    }
    const QRect area = rect.intersected(m_picture.rect());
    const DibView bits = ImageBits(dib);
    const std::uint64_t stride = RowStride8(ImageWidth(dib));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint64_t start = static_cast<std::uint64_t>(height - 1 - y) * stride +
                                    static_cast<std::uint64_t>(area.left());
        if (start + static_cast<std::uint64_t>(area.width()) > bits.size())
            continue;
        std::copy_n(bits.data() + start, area.width(), m_picture.scanLine(y) + area.left());
    }
    m_stretched.Clear();
    update();
}

QPointF CHeightMapView::ToImage(const QPointF& p) const {
    return {p.x() * m_dImageWidth / width(), p.y() * m_dImageHeight / height()};
}

std::optional<QPointF> CHeightMapView::ImagePoint(const QPointF& controlPoint) const {
    if (m_pImage == nullptr || width() <= 0 || height() <= 0)
        return std::nullopt;
    const QPointF p = ToImage(controlPoint);
    if (p.x() < 0 || p.y() < 0 || p.x() >= m_dImageWidth || p.y() >= m_dImageHeight)
        return std::nullopt;
    return p;
}

void CHeightMapView::DrawBrush(QPainter& painter) const {
    // The brush's pixels from the centre pixel's middle, radius + 1/2 out.
    const double sx = width() / m_dImageWidth;
    const double sy = height() / m_dImageHeight;
    const QPointF image = ToImage(*m_hover);
    const QPointF centre((std::floor(image.x()) + 0.5) * sx, (std::floor(image.y()) + 0.5) * sy);
    const double rx = std::max(2.0, (m_nBrushRadius + 0.5) * sx);
    const double ry = std::max(2.0, (m_nBrushRadius + 0.5) * sy);
    const QRectF outline(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Black under white, so the outline shows on dark and light ground alike.
    for (const auto& [colour, widthPx] :
         {std::pair{QColor(Qt::black), 3.0}, {QColor(Qt::white), 1.0}}) {
        painter.setPen(QPen(colour, widthPx));
        if (m_bBrushSquare)
            painter.drawRect(outline);
        else
            painter.drawEllipse(outline);
    }
    painter.restore();
}

void CHeightMapView::mousePressEvent(QMouseEvent* event) {
    if (!m_bEditing || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const std::optional<QPointF> point = ImagePoint(event->position());
    if (!point)
        return;
    m_bStroking = true;
    emit StrokeBegan(*point);
}

void CHeightMapView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bEditing) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_hover = event->position();
    update();
    if (const std::optional<QPointF> point = ImagePoint(event->position()))
        emit Hovered(*point);
    else
        emit HoverLeft();
    if (m_bStroking && m_pImage != nullptr)
        emit StrokeMoved(ToImage(event->position()));
}

void CHeightMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bEditing || event->button() != Qt::LeftButton || !m_bStroking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_bStroking = false;
    emit StrokeEnded();
}

void CHeightMapView::leaveEvent(QEvent* event) {
    m_hover.reset();
    if (m_bEditing)
        emit HoverLeft();
    update();
    QWidget::leaveEvent(event);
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
