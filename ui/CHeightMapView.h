#pragma once
// The preview of the height map: the image stretched over the whole control and,
// on request, a grid over every n-th pixel row and column. It only paints.

#include "image/PackedDib.h"
#include "image/Palette.h"
#include "ui/DrawHeightImage.h"

#include <QImage>
#include <QWidget>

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

    // The grid's yellow.
    static constexpr QRgb kGridColour = 0xFFFF00;
    // Lines of one direction that would fall closer together than this many
    // preview pixels are drawn see-through at kDenseGridOpacity: solid, they
    // would hide the picture, yet the tint still shows that the grid is on.
    static constexpr double kMinLineGap = 3.0;
    static constexpr double kDenseGridOpacity = 0.35;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawGrid(QPainter& painter, int clientWidth, int clientHeight) const;

    const PackedDib* m_pImage = nullptr;
    const Palette* m_pPalette = nullptr;
    bool m_bShowGrid = false;
    int m_nGridSize = 1;

    // Taken from the image when it is set, so painting never reads the block.
    double m_dImageWidth = 0.0;
    double m_dImageHeight = 0.0;
    QImage m_picture;
    CStretchCache m_stretched;
};

} // namespace hw
