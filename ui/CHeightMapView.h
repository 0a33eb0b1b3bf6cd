#pragma once
// The preview of the height map: the image stretched over the whole control and,
// on request, a grid over every n-th pixel row and column. While heights are
// being edited it also draws the brush under the cursor and reports the
// mouse's strokes in image pixels; otherwise it only paints.

#include "image/PackedDib.h"
#include "image/Palette.h"
#include "ui/DrawHeightImage.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace hw {

class CHeightMapView : public QWidget {
    Q_OBJECT
  public:
    explicit CHeightMapView(QWidget* parent = nullptr);
    ~CHeightMapView() override;

    // Neither is owned. The caller hands over a null pair before it frees what the
    // preview holds; the picture is converted here, once, never while painting.
    void SetImage(const PackedDib* image, const Palette* palette);
    void SetGrid(int size, bool show);

    // Editing: strokes are reported, the brush (its radius in image pixels,
    // square or round) is drawn under the cursor, and a click gives the
    // preview the focus (for the undo keys).
    void SetEditing(bool on);
    bool Editing() const { return m_bEditing; }
    void SetBrushOutline(int radius, bool square);
    // The image's heights changed in rect (picture pixels, top row 0): the
    // picture is brought up to date there from the block's rows. image is the
    // block the preview now shows (it may be a new copy of the old one).
    void ImageRowsChanged(const PackedDib* image, const QRect& rect);
    // The image pixel under a point of the control, x from the left and y
    // from the top of the picture; none outside the picture.
    std::optional<QPointF> ImagePoint(const QPointF& controlPoint) const;

    // The grid's yellow.
    static constexpr QRgb kGridColour = 0xFFFF00;
    // Lines of one direction that would fall closer together than this many
    // preview pixels are drawn see-through at kDenseGridOpacity: solid, they
    // would hide the picture, yet the tint still shows that the grid is on.
    static constexpr double kMinLineGap = 3.0;
    static constexpr double kDenseGridOpacity = 0.35;

  signals:
    // A stroke of the mouse over the picture while editing, in image pixels
    // (top row 0, fractions kept): pressed, dragged to, let go.
    void StrokeBegan(QPointF point);
    void StrokeMoved(QPointF point);
    void StrokeEnded();
    // The cursor is over image pixel point while editing (or has left it).
    void Hovered(QPointF point);
    void HoverLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void DrawGrid(QPainter& painter, int clientWidth, int clientHeight) const;
    void DrawBrush(QPainter& painter) const;
    QPointF ToImage(const QPointF& controlPoint) const;

    const PackedDib* m_pImage = nullptr;
    const Palette* m_pPalette = nullptr;
    bool m_bShowGrid = false;
    int m_nGridSize = 1;

    // Taken from the image when it is set, so painting never reads the block.
    double m_dImageWidth = 0.0;
    double m_dImageHeight = 0.0;
    QImage m_picture;
    CStretchCache m_stretched;

    bool m_bEditing = false;
    bool m_bStroking = false;
    int m_nBrushRadius = 0;
    bool m_bBrushSquare = false;
    std::optional<QPointF> m_hover; // the cursor, in control pixels
};

} // namespace hw
