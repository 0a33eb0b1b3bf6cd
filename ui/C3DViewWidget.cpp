/*
 * Shows a terrain mesh through OpenGL 3.3, turned, panned and zoomed by mouse and keys, with the
 * axes and a legend painted over it. SetMeshes() only keeps the full and the coarse mesh and marks
 * them pending; the next paintGL(), where the context is current, uploads them and drops the
 * vertices from main memory. Input changes m_camera and calls Moved(), which has the coarse mesh
 * drawn until a timer finds the view at rest. paintGL() draws terrain only once initializeGL() has
 * linked the shaders. Probe3DView() tells beforehand, without a widget, whether such a context can
 * be had.
 */
#include "ui/C3DViewWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hw {

namespace {

// Positions go to the card relative to the terrain's centre, where a float is
// finest; the fragment shader works in the same frame.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in uvec3 aTintFlagsShade;
uniform mat4 uMvp;
uniform vec3 uOrigin;
noperspective out vec2 vBary;
flat out uint vFace;
void main() {
    // Two of a triangle's corner weights (the third is what they leave) and
    // one word for the face: few values to interpolate keep a software
    // renderer's memory per triangle down.
    int k = gl_VertexID % 3;
    vBary = vec2(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0);
    vFace = aTintFlagsShade.x | (aTintFlagsShade.y << 8) | (aTintFlagsShade.z << 16);
    gl_Position = uMvp * vec4(aPos - uOrigin, 1.0);
}
)";

// Unpacks the face word: tint in the low byte, flags in the next, shade above. Flags 4 and 2
// choose fixed colours, 4 first, otherwise the tint does. Flag 1 without 2 or 4 is hatched; flag
// 16 turns orange while uStructure is set, replacing the hatching. A shade of 255 gives full
// brightness and 0 leaves 0.30 of it. For the wireframe, a corner weight near 0 means the edge
// opposite that corner is near, and fwidth keeps lines about equally wide on screen at any zoom.
// Setting one weight to 1 hides that edge; flag 8 tells which one is the diagonal.
const char* const kFragmentShader = R"(#version 330 core
noperspective in vec2 vBary;
flat in uint vFace;
uniform vec3 uTints[6];
uniform int uWireframe;
uniform int uStructure;
out vec4 fragColour;
void main() {
    uint tint = vFace & 255u;
    uint flags = (vFace >> 8) & 255u;
    float shade = float(vFace >> 16) / 255.0;
    vec3 base;
    if ((flags & 4u) != 0u)
        base = vec3(0.30, 0.29, 0.27);
    else if ((flags & 2u) != 0u)
        base = vec3(0.55, 0.50, 0.44);
    else
        base = uTints[min(tint, 5u)];
    vec3 colour = base * (0.30 + 0.70 * shade);
    // The top faces of detail brushes are hatched across the screen.
    if ((flags & 7u) == 1u && fract((gl_FragCoord.x + gl_FragCoord.y) / 7.0) < 0.35)
        colour *= 0.72;
    // Shown on request: the tops that stay structural for vis, in orange.
    if (uStructure != 0 && (flags & 16u) != 0u)
        colour = vec3(0.96, 0.46, 0.08) * (0.40 + 0.60 * shade);
    if (uWireframe != 0) {
        vec3 bary = vec3(vBary, 1.0 - vBary.x - vBary.y);
        vec3 b = bary;
        // The diagonal of a side or floor quad is no brush edge.
        if ((flags & 6u) != 0u) {
            if ((flags & 8u) != 0u)
                b.z = 1.0;
            else
                b.y = 1.0;
        }
        vec3 width = fwidth(bary);
        vec3 edge = smoothstep(vec3(0.0), 1.5 * width, b);
        float e = min(min(edge.x, edge.y), edge.z);
        colour = mix(vec3(0.04, 0.04, 0.05), colour, e);
    }
    fragColour = vec4(colour, 1.0);
}
)";

// A multiple of three, so a triangle's corners keep their numbers.
constexpr int kVerticesPerBatch = 3 * 32768;

// The tints by colour class: red, green, blue, and the face texture's; then
// the steep texture's and the high texture's.
const QVector3D kTints[kTintCount] = {
    {0.78f, 0.42f, 0.32f}, {0.42f, 0.66f, 0.34f}, {0.36f, 0.52f, 0.80f},
    {0.74f, 0.70f, 0.56f}, {0.50f, 0.49f, 0.50f}, {0.93f, 0.94f, 0.97f},
};

// Holds the probe set for tests; empty means the real one is used. Being a local static, it is
// built on first use.
std::function<bool(QString*)>& ProbeOverride() {
    static std::function<bool(QString*)> probe;
    return probe;
}

// Tries out a context on an offscreen surface, so no window is needed. Each failure writes its
// reason and returns false; on success the reason is left alone.
bool RealProbe(QString* reason) {
    QOpenGLContext context;
    context.setFormat(ViewSurfaceFormat());
    if (!context.create()) {
        *reason = QStringLiteral("No OpenGL context could be created.");
        return false;
    }
    QOffscreenSurface surface;
    // The surface takes the format the context really got, not the one asked for, since the two
    // must match for makeCurrent().
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        *reason = QStringLiteral("An OpenGL context could not be made current.");
        return false;
    }
    const QSurfaceFormat got = context.format();
    context.doneCurrent();
    // The driver may hand out another version than requested, so the result is checked. Pairs
    // compare the major number first: 4.0 passes, 3.2 does not.
    if (got.version() < qMakePair(3, 3)) {
        *reason = QStringLiteral("OpenGL %1.%2 is too old: the 3D view needs OpenGL 3.3.")
                      .arg(got.majorVersion())
                      .arg(got.minorVersion());
        return false;
    }
    return true;
}

} // namespace

// Used by both the probe and the widget, so that the probe tests the very format the widget will
// ask for.
QSurfaceFormat ViewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

// A null reason is allowed. An override is asked anew on each call, while the real probe runs once
// and its answer is kept for the rest of the run. When that answer is true, the caller's string is
// set to empty.
bool Probe3DView(QString* reason) {
    QString ignored;
    QString& why = reason ? *reason : ignored;
    if (ProbeOverride())
        return ProbeOverride()(&why);
    // Has to be declared before cached, whose initialiser writes into it.
    static QString cachedReason;
    static const bool cached = RealProbe(&cachedReason);
    why = cachedReason;
    return cached;
}

// An empty function brings the real probe back. The cached answer is kept apart and is not touched
// by an override.
void SetProbe3DViewForTesting(std::function<bool(QString*)> probe) {
    ProbeOverride() = std::move(probe);
}

C3DViewWidget::C3DViewWidget(QWidget* parent) : QOpenGLWidget(parent) {
    // The format must be set before the widget creates its context, which happens when it is first
    // shown.
    setFormat(ViewSurfaceFormat());
    // Lets both a click and the Tab key give focus, without which keyPressEvent() would hear
    // nothing.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    m_stillTimer.setSingleShot(true);
    m_stillTimer.setInterval(250);
    connect(&m_stillTimer, &QTimer::timeout, this, [this] { SetMoving(false); });
    m_camera.Home();
}

C3DViewWidget::~C3DViewWidget() {
    // The base class lets the context go after this part of the object is
    // gone: it must not call back into it.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    // Deleting the buffers and the program needs their context current. If there is no valid
    // context, there is nothing on the card to release.
    if (context() && isValid()) {
        makeCurrent();
        ReleaseGl();
        doneCurrent();
    }
}

// The caller must have made the context current. Clearing m_bReady makes paintGL() stop after
// clearing the background until initializeGL() has run again. A second call finds nothing left to
// free.
void C3DViewWidget::ReleaseGl() {
    for (GpuMesh* gpu : {&m_gpuFull, &m_gpuCoarse}) {
        gpu->vao.destroy();
        gpu->buffer.destroy();
        gpu->vertexCount = 0;
    }
    m_pProgram.reset();
    m_bReady = false;
}

void C3DViewWidget::SetMeshes(TerrainMesh full, TerrainMesh coarse, QStringList legend,
                              bool resetCamera) {
    // The bounds and the test for emptiness are taken here because full is moved from further
    // down.
    const MapBounds b = full.bounds;
    m_bounds = b;
    m_bHasTerrain = !full.Empty();
    // The middle of the map in x and y, with z left at 0. For x from -512 to 1536 it is 512, so a
    // vertex at 1536 reaches the card's arithmetic as 1024.
    m_origin = QVector3D(0.5f * static_cast<float>(b.minX + b.maxX),
                         0.5f * static_cast<float>(b.minY + b.maxY), 0.0f);
    const QVector3D lo(static_cast<float>(b.minX), static_cast<float>(b.minY), 0);
    const QVector3D hi(static_cast<float>(b.maxX), static_cast<float>(b.maxY),
                       static_cast<float>(b.maxZ));
    if (resetCamera) {
        m_camera.SetBounds(lo, hi);
        m_camera.Home();
    } else {
        // Without a reset the new bounds go to Refit(), and Home() is not called.
        m_camera.Refit(lo, hi);
    }
    m_full = std::move(full);
    m_coarse = std::move(coarse);
    m_legend = std::move(legend);
    // No OpenGL call is made here, as the context need not be current; update() asks for the paint
    // that does the upload.
    m_bUploadPending = true;
    update();
}

void C3DViewWidget::SetWireframe(bool on) {
    // The signal goes out only on a real change, so a check box connected in both directions does
    // not set off an endless exchange.
    if (m_bWireframe == on)
        return;
    m_bWireframe = on;
    emit WireframeToggled(on);
    update();
}

void C3DViewWidget::SetLegend(QStringList legend) {
    m_legend = std::move(legend);
    update();
}

void C3DViewWidget::SetShowStructure(bool on) {
    if (m_bShowStructure == on)
        return;
    m_bShowStructure = on;
    emit ShowStructureToggled(on);
    update();
}

void C3DViewWidget::HomeView() {
    m_camera.Home();
    update();
}

void C3DViewWidget::SetMoving(bool moving) {
    if (m_bMoving == moving)
        return;
    m_bMoving = moving;
    update();
}

void C3DViewWidget::Moved() {
    // Starting a running timer begins its 250 ms again, so the full mesh returns that long after
    // the last input: with events at 0, 100 and 200 ms, at about 450 ms.
    SetMoving(true);
    m_stillTimer.start();
    update();
}

void C3DViewWidget::initializeGL() {
    // Looks up the OpenGL entry points for this context; no gl call in this class may come before
    // it.
    initializeOpenGLFunctions();
    m_pProgram = std::make_unique<QOpenGLShaderProgram>();
    if (!m_pProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !m_pProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
        !m_pProgram->link()) {
        // The log is read before the program is dropped. m_bReady is not set on this path, so
        // paintGL() shows the plain background.
        qWarning("3D view: %s", qPrintable(m_pProgram->log()));
        m_pProgram.reset();
        return;
    }
    for (GpuMesh* gpu : {&m_gpuFull, &m_gpuCoarse}) {
        gpu->vao.create();
        gpu->buffer.create();
        gpu->buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString() may return null, which becomes an empty name and counts as hardware. Lower
    // case lets the names below match however the driver spells them.
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    m_bSoftwareRenderer = name.contains("llvmpipe") || name.contains("softpipe") ||
                          name.contains("software") || name.contains("swiftshader");
    m_bReady = true;
    m_bUploadPending = true;
    // A context that goes (the widget moved to another screen) takes the
    // buffers with it; the next one builds them again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        ReleaseGl();
        doneCurrent();
    });
}

// Needs a current context and a created vertex array and buffer. The array object is bound first
// because it records the attribute setup that follows, so paintGL() later binds only the array. It
// is also released before the buffer.
void C3DViewWidget::Upload(GpuMesh& gpu, TerrainMesh& mesh) {
    gpu.vao.bind();
    gpu.buffer.bind();
    gpu.buffer.allocate(mesh.vertices.data(),
                        static_cast<int>(mesh.vertices.size() * sizeof(ViewVertex)));
    glEnableVertexAttribArray(0);
    // Three floats from the very start of each vertex: the position must stay the first member of
    // ViewVertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ViewVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribIPointer(1, 3, GL_UNSIGNED_BYTE, sizeof(ViewVertex),
                           reinterpret_cast<const void*>(offsetof(ViewVertex, tint)));
    gpu.vao.release();
    gpu.buffer.release();
    // Counted before the swap below empties the vector.
    gpu.vertexCount = static_cast<int>(mesh.vertices.size());
    gpu.prisms = mesh.prismCount;
    // The card holds the vertices now; the view keeps only their counts.
    std::vector<ViewVertex>().swap(mesh.vertices);
}

void C3DViewWidget::resizeGL(int, int) {}

void C3DViewWidget::paintGL() {
    glClearColor(0.55f, 0.66f, 0.78f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Stays 0 when nothing is drawn, also on the early return, which leaves out the legend too.
    m_nDrawnPrisms = 0;
    if (!m_bReady || !m_pProgram)
        return;
    if (m_bUploadPending) {
        Upload(m_gpuFull, m_full);
        Upload(m_gpuCoarse, m_coarse);
        m_bUploadPending = false;
    }

    // While the view moves the coarse mesh stands in, unless it has no vertices; then the full one
    // is drawn throughout.
    GpuMesh* gpu = &m_gpuFull;
    if (m_bMoving && m_gpuCoarse.vertexCount > 0)
        gpu = &m_gpuCoarse;
    if (m_bHasTerrain && gpu->vertexCount > 0) {
        glEnable(GL_DEPTH_TEST);
        // Faces turned away cost a software renderer as much as the others.
        glEnable(GL_CULL_FACE);
        // The mesh's outer faces run clockwise as seen from outside, the reverse of OpenGL's
        // default. Without this line culling would remove the near faces and show the far ones.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        // The height is held to at least 1 so that a flattened widget does not divide by zero.
        const float aspect =
            static_cast<float>(width()) / static_cast<float>(std::max(1, height()));
        QMatrix4x4 model;
        // Puts back the origin that the vertex shader subtracts, so the camera can work in map
        // coordinates. The product applies from right to left: model, view, projection.
        model.translate(m_origin);
        const QMatrix4x4 mvp = m_camera.ProjectionMatrix(aspect) * m_camera.ViewMatrix() * model;
        m_pProgram->bind();
        m_pProgram->setUniformValue("uMvp", mvp);
        m_pProgram->setUniformValue("uOrigin", m_origin);
        m_pProgram->setUniformValueArray("uTints", kTints, static_cast<int>(kTintCount));
        m_pProgram->setUniformValue("uWireframe", m_bWireframe ? 1 : 0);
        m_pProgram->setUniformValue("uStructure", m_bShowStructure ? 1 : 0);
        gpu->vao.bind();
        if (m_bSoftwareRenderer) {
            // In slices, each handed on at once, and no more than two of them
            // under way: a software renderer keeps every triangle of a batch
            // until it has drawn it, some hundreds of bytes each, so the whole
            // terrain in one batch would hold a hundred megabytes at a time.
            int batch = 0;
            // Of 300000 vertices, three slices have 98304 and the last has 5088, with a wait after
            // the second and the fourth. Slices start at multiples of three, which the shader's
            // gl_VertexID % 3 relies on.
            for (int first = 0; first < gpu->vertexCount; first += kVerticesPerBatch) {
                glDrawArrays(GL_TRIANGLES, first,
                             std::min(kVerticesPerBatch, gpu->vertexCount - first));
                // glFinish() waits until everything handed over is drawn; glFlush() only sends it
                // on its way.
                if (++batch % 2 == 0)
                    glFinish();
                else
                    glFlush();
            }
        } else {
            glDrawArrays(GL_TRIANGLES, 0, gpu->vertexCount);
        }
        gpu->vao.release();
        m_pProgram->release();
        // Depth test, culling and winding go back to their defaults, because QPainter draws the
        // legend through the same context next.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        m_nDrawnPrisms = gpu->prisms;
    }
    // Also reached without terrain, so the axes and the legend then stand on the plain background.
    DrawLegend();
}

void C3DViewWidget::DrawLegend() {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = painter.fontMetrics();
    const int line = fm.height();
    const int lines = static_cast<int>(m_legend.size());

    // The map's axes as the camera sees them, from one corner.
    const int axisLength = 28;
    // Leaves room for the axes above the legend. With a height of 400 and three lines of 16
    // pixels, the origin is at (40, 312).
    const QPoint origin(12 + axisLength, height() - 12 - axisLength - line * lines);
    const QMatrix4x4 view = m_camera.ViewMatrix();
    struct Axis {
        QVector3D direction;
        QColor colour;
        const char* name;
    };
    const Axis axes[] = {{{1, 0, 0}, QColor(220, 50, 40), "X"},
                         {{0, 1, 0}, QColor(40, 170, 50), "Y"},
                         {{0, 0, 1}, QColor(40, 80, 220), "Z"}};
    for (const Axis& a : axes) {
        // mapVector() applies the rotation but not the camera's position. Only x and y are used,
        // so an axis pointing at the viewer shrinks to a dot; y is negated because it grows
        // downwards in the widget.
        const QVector3D d = view.mapVector(a.direction);
        const QPoint tip = origin + QPoint(qRound(d.x() * axisLength), qRound(-d.y() * axisLength));
        painter.setPen(QPen(a.colour, 2));
        painter.drawLine(origin, tip);
        // The letter goes beyond the tip: to the right of an axis that points right, and moved
        // left by its own width for one that points left.
        painter.drawText(
            tip + QPoint(d.x() >= 0 ? 3 : -fm.horizontalAdvance(QLatin1String(a.name)) - 3,
                         d.y() >= 0 ? -2 : line - 2),
            QLatin1String(a.name));
    }
    // The legend's lines below the axes, on a light box for contrast.
    int widest = 0;
    for (const QString& text : m_legend)
        widest = std::max(widest, fm.horizontalAdvance(text));
    if (!m_legend.isEmpty()) {
        // With a height of 400 and three lines of 16 pixels, the box runs from 344 to 396 and the
        // first line of text has its top at 344.
        const QRect box(6, height() - 8 - line * lines, widest + 12, line * lines + 4);
        painter.fillRect(box, QColor(255, 255, 255, 170));
        painter.setPen(Qt::black);
        for (int n = 0; n < lines; ++n)
            painter.drawText(12, height() - 8 - line * (lines - n) + fm.ascent(), m_legend[n]);
    }
}

void C3DViewWidget::mousePressEvent(QMouseEvent* event) {
    // The first button pressed owns the drag; another one pressed meanwhile changes nothing.
    if (m_dragButton == Qt::NoButton) {
        m_dragButton = event->button();
        m_lastMouse = event->position().toPoint();
    }
    event->accept();
}

void C3DViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragButton == Qt::NoButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint delta = pos - m_lastMouse;
    // Kept up to date at each event, so the camera gets only the step since the last one.
    m_lastMouse = pos;
    // Left turns the view; whichever other button began the drag pans it.
    if (m_dragButton == Qt::LeftButton)
        m_camera.Orbit(static_cast<float>(delta.x()), static_cast<float>(delta.y()));
    else
        m_camera.Pan(static_cast<float>(delta.x()), static_cast<float>(delta.y()),
                     static_cast<float>(height()));
    Moved();
}

void C3DViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of a button that did not begin the drag leaves it running.
    if (event->button() == m_dragButton)
        m_dragButton = Qt::NoButton;
}

void C3DViewWidget::wheelEvent(QWheelEvent* event) {
    // An ordinary wheel notch reports 120, so it zooms by 1; finer devices send less, and 60 zooms
    // by 0.5.
    m_camera.Zoom(static_cast<float>(event->angleDelta().y()) / 120.0f);
    Moved();
    event->accept();
}

void C3DViewWidget::keyPressEvent(QKeyEvent* event) {
    const bool pan = event->modifiers() & Qt::ShiftModifier;
    // An arrow key acts like a mouse drag of 20 pixels.
    const float step = 20.0f;
    const float h = static_cast<float>(height());
    switch (event->key()) {
    case Qt::Key_Left:
        // Panning and turning take opposite signs for the same key: Left drags the map to the
        // right, but turns as a drag to the left would.
        pan ? m_camera.Pan(step, 0, h) : m_camera.Orbit(-step, 0);
        break;
    case Qt::Key_Right:
        pan ? m_camera.Pan(-step, 0, h) : m_camera.Orbit(step, 0);
        break;
    case Qt::Key_Up:
        pan ? m_camera.Pan(0, step, h) : m_camera.Orbit(0, step);
        break;
    case Qt::Key_Down:
        pan ? m_camera.Pan(0, -step, h) : m_camera.Orbit(0, -step);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the bare key zooms in as well.
    case Qt::Key_Equal:
    case Qt::Key_PageUp:
        m_camera.Zoom(1);
        break;
    case Qt::Key_Minus:
    case Qt::Key_PageDown:
        m_camera.Zoom(-1);
        break;
    case Qt::Key_Home:
        HomeView();
        // Home, W and S return early because they ask for their own repaint; going through Moved()
        // would show the coarse mesh for a moment.
        return;
    case Qt::Key_W:
        SetWireframe(!m_bWireframe);
        return;
    case Qt::Key_S:
        SetShowStructure(!m_bShowStructure);
        return;
    default:
        // The base class ignores keys it does not know, so they go on to the parent, which can act
        // on them.
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    Moved();
}

} // namespace hw
