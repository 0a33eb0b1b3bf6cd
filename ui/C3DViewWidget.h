#pragma once
// The OpenGL drawing of the 3D view: the terrain's vertex data in two buffers
// (full detail, and a coarser mesh drawn while the camera moves when the full
// one is large), lit by a fixed sun, the wireframe drawn by the fragment shader
// from each triangle's corner numbers, and a legend in the lower left corner.
// Create it only after Probe3DView answered true.

#include "ui/CViewCamera.h"
#include "ui/view3d/TerrainMesh.h"

#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <QStringList>
#include <QSurfaceFormat>
#include <QTimer>

// Qt's OpenGL headers include <windows.h> on Windows.
#include "platform/NoWindowsMacros.h"

#include <memory>

namespace hw {

// The context the view asks for: OpenGL 3.3, core profile, with a depth buffer.
QSurfaceFormat ViewSurfaceFormat();
// Whether such a context can be made and made current on this system; why not
// in *reason otherwise. Asked once and remembered (tests may override it).
bool Probe3DView(QString* reason = nullptr);
// Replaces the probe's answer, for tests; an empty function restores the real one.
void SetProbe3DViewForTesting(std::function<bool(QString*)> probe);

class C3DViewWidget : public QOpenGLWidget, protected QOpenGLExtraFunctions {
    Q_OBJECT
  public:
    // Above this many brushes a coarser mesh stands in while the camera moves.
    static constexpr std::uint64_t kCoarseAbove = 150000;
    static constexpr std::uint64_t kCoarseBudget = 60000;

    explicit C3DViewWidget(QWidget* parent = nullptr);
    ~C3DViewWidget() override;

    // The meshes to draw from now on (coarse may be empty). The camera goes
    // home for a new terrain (resetCamera), else keeps its view of this one.
    void SetMeshes(TerrainMesh full, TerrainMesh coarse, QStringList legend, bool resetCamera);
    void SetWireframe(bool on);
    void SetLegend(QStringList legend);
    bool Wireframe() const { return m_bWireframe; }
    // The tops of the brushes that stay structural for vis drawn in orange.
    void SetShowStructure(bool on);
    bool ShowStructure() const { return m_bShowStructure; }
    void HomeView();

    CViewCamera& Camera() { return m_camera; }
    // The camera is moving (a drag, a key held): the coarse mesh is drawn.
    bool Moving() const { return m_bMoving; }
    void SetMoving(bool moving);
    // The brushes of the mesh the last frame drew.
    std::uint64_t DrawnPrisms() const { return m_nDrawnPrisms; }
    // Whether the GL side came up (shaders compiled, buffers made).
    bool Ready() const { return m_bReady; }
    const QStringList& Legend() const { return m_legend; }

  signals:
    void WireframeToggled(bool on);
    void ShowStructureToggled(bool on);

  protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct GpuMesh {
        QOpenGLBuffer buffer{QOpenGLBuffer::VertexBuffer};
        QOpenGLVertexArrayObject vao;
        int vertexCount = 0;
        std::uint64_t prisms = 0;
    };
    void Upload(GpuMesh& gpu, TerrainMesh& mesh);
    void ReleaseGl();
    void DrawLegend();
    void Moved();

    CViewCamera m_camera;
    TerrainMesh m_full;
    TerrainMesh m_coarse;
    bool m_bUploadPending = false;
    GpuMesh m_gpuFull;
    GpuMesh m_gpuCoarse;
    std::unique_ptr<QOpenGLShaderProgram> m_pProgram;
    QVector3D m_origin;
    QStringList m_legend;
    bool m_bWireframe = false;
    bool m_bShowStructure = false;
    bool m_bReady = false;
    bool m_bSoftwareRenderer = false; // drawn by the processor (Mesa's llvmpipe and the like)
    bool m_bHasTerrain = false;
    bool m_bMoving = false;
    QTimer m_stillTimer;
    QPoint m_lastMouse;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    std::uint64_t m_nDrawnPrisms = 0;
    MapBounds m_bounds;
};

} // namespace hw
