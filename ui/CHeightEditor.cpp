/*
 * Turns brush strokes on the preview into edits of the dialog's height map, and undoes, redoes and
 * saves them. BeginStroke makes the map editable and opens a stroke in m_history, MoveStroke lays
 * dabs along the drag, and EndStroke closes it; changed areas reach the dialog through Edited. The
 * image is fetched from the dialog in each call, not kept. While m_bStroke is set, saving,
 * confirming and turning editing off close the stroke first, but undo and redo refuse to run.
 * m_bUnsaved and m_bExportAsked decide whether the user is asked about unsaved edits.
 */
#include "ui/CHeightEditor.h"

#include "image/HeightMapFile.h"
#include "platform/Platform.h"
#include "save/HeightMapSave.h"
#include "ui/CHeightMapView.h"
#include "ui/CHillwrightDlg.h"
#include "ui/CTexturesPage.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>

#include <cmath>
#include <new>

namespace hw {

CHeightEditor::CHeightEditor(CHillwrightDlg& dialog, CHeightMapView& preview)
    : QObject(&dialog), m_dialog(dialog), m_preview(preview) {
    connect(&m_preview, &CHeightMapView::StrokeBegan, this, &CHeightEditor::BeginStroke);
    connect(&m_preview, &CHeightMapView::StrokeMoved, this, &CHeightEditor::MoveStroke);
    connect(&m_preview, &CHeightMapView::StrokeEnded, this, &CHeightEditor::EndStroke);
    connect(&m_preview, &CHeightMapView::Hovered, this,
            [this](QPointF point) { emit PointerHeight(HeightUnder(point)); });
    connect(&m_preview, &CHeightMapView::HoverLeft, this, [this] { emit PointerHeight(-1); });
    // The undo keys belong to the preview while it has the focus; a text box
    // with the focus keeps its own.
    AddUndoKeys(m_preview, Qt::WidgetShortcut);
    // The preview is told of the brush only here and in SetBrush, so give it the starting outline.
    m_preview.SetBrushOutline(static_cast<int>(m_brush.radius),
                              m_brush.shape == BrushShape::Square);
}

CHeightEditor::~CHeightEditor() = default;

void CHeightEditor::AddUndoKeys(QWidget& owner, Qt::ShortcutContext context) {
    const struct {
        QKeySequence keys;
        void (CHeightEditor::*run)();
    } keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Z), &CHeightEditor::Undo},
                {QKeySequence(Qt::CTRL | Qt::Key_Y), &CHeightEditor::Redo},
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &CHeightEditor::Redo}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, &owner);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, k.run);
    }
}

// A stroke under way keeps the copy it took in m_strokeBrush; only the outline changes at once.
void CHeightEditor::SetBrush(const BrushSettings& brush) {
    m_brush = brush;
    m_preview.SetBrushOutline(static_cast<int>(brush.radius), brush.shape == BrushShape::Square);
}

void CHeightEditor::SetEditing(bool on) {
    if (!on && m_bStroke)
        EndStroke();
    m_bEditing = on;
    m_preview.SetEditing(on);
}

void CHeightEditor::Clear() {
    // An open stroke is dropped, not ended, so nothing of it is recorded in the history being
    // cleared. No question is asked here; that is ConfirmDiscard's part.
    m_bStroke = false;
    m_history.Clear();
    m_bUnsaved = false;
    m_bExportAsked = false;
    emit StateChanged();
}

// The pixel (x, row) of a width x height image under a point of the preview,
// whose y runs down the image where rows count up from its bottom.
std::optional<std::pair<std::uint32_t, std::uint32_t>>
CHeightEditor::PixelUnder(QPointF point, std::uint32_t width, std::uint32_t height) {
    // In an image 100 by 50, the point (10.7, 3.2) gives x 10 and row 50 - 1 - 3 = 46. Rounding
    // down makes -0.5 into -1, which is refused; cutting off the fraction would take it for column
    // 0.
    const double fx = std::floor(point.x());
    const double fy = std::floor(point.y());
    if (fx < 0 || fy < 0 || fx >= width || fy >= height)
        return std::nullopt;
    return std::pair{static_cast<std::uint32_t>(fx), height - 1 - static_cast<std::uint32_t>(fy)};
}

// The settings as the pages show them now, published or not.
AppSettings CHeightEditor::ShownSettings() const {
    AppSettings shown = m_dialog.Settings();
    if (const CTexturesPage* textures = m_dialog.TexturesPage())
        shown = textures->AsShown(shown);
    return shown;
}

// Gives -1 when there is no map or the point lies outside it; real heights run from 0 to 65535, so
// the two cannot be confused.
int CHeightEditor::HeightUnder(QPointF point) const {
    const PackedDib* image = m_dialog.Image();
    const Palette* palette = m_dialog.ImagePalette();
    if (!image || !palette)
        return -1;
    const DibView dib = image->View();
    const auto pixel = PixelUnder(point, ImageWidth(dib), ImageHeight(dib));
    if (!pixel)
        return -1;
    // An 8-bit map: the height its first edit would give the pixel.
    const std::optional<std::uint16_t> height =
        GreyHeightAt(*image, *palette, ColourMethodOf(ShownSettings().ColourMethod), pixel->first,
                     pixel->second);
    return height ? int{*height} : -1;
}

QString CHeightEditor::MapName() const {
    return m_dialog.ImageName().isEmpty() ? QStringLiteral("Untitled") : m_dialog.ImageName();
}

// Returns the map ready to be changed, or null when there is none, it may not be edited now, the
// user declines or memory runs out. A map without editable heights is converted and replaced in
// the dialog, so later strokes find it ready and return early.
PackedDib* CHeightEditor::PrepareImage() {
    const PackedDib* image = m_dialog.Image();
    const Palette* palette = m_dialog.ImagePalette();
    if (!image || !palette || !m_dialog.CanEditImage())
        return nullptr;
    if (HasEditableHeights(*image))
        return m_dialog.EditableImage();
    const AppSettings shown = ShownSettings();
    if (ColoursChooseTextures(*image, *palette, shown) &&
        AfxMessageBox(&m_dialog, QString::fromLatin1(kMsgEditedMapIsGrey), MessageIcon::Question,
                      MessageButtons::OkCancel) != MessageResult::Ok)
        return nullptr;
    try {
        const CWaitCursor wait;
        m_dialog.ReplaceImageForEditing(
            GreyHeightsOf(*image, *palette, ColourMethodOf(shown.ColourMethod)));
    } catch (const std::bad_alloc&) {
        AfxMessageBox(&m_dialog, QStringLiteral("Out of memory."), MessageIcon::Exclamation);
        return nullptr;
    }
    // Ask the dialog again, because the pointer above was to the map that has just been replaced.
    return m_dialog.EditableImage();
}

void CHeightEditor::BeginStroke(QPointF point) {
    if (m_bStroke)
        EndStroke();
    if (!m_bEditing)
        return;
    PackedDib* image = PrepareImage();
    if (!image)
        return;
    const DibView dib = image->View();
    const std::uint32_t width = ImageWidth(dib);
    const std::uint32_t height = ImageHeight(dib);
    const auto pixel = PixelUnder(point, width, height);
    if (!pixel)
        return;
    // Fix the brush for the whole stroke. Flatten levels to the height under the first click, so
    // that is read before the first dab can change the pixel.
    m_strokeBrush = m_brush;
    if (m_strokeBrush.tool == EditTool::Flatten)
        m_strokeBrush.height = HeightAt(*image, pixel->first, pixel->second);
    // The history opens only after the checks above, so a refused click leaves no stroke open, and
    // before DabAt, which hands it to ApplyDab.
    m_history.BeginStroke(width, height);
    m_bStroke = true;
    m_lastDab = point;
    Edited(DabAt(*image, point), false);
}

PixelRect CHeightEditor::DabAt(PackedDib& image, QPointF point) {
    const auto height = static_cast<std::int64_t>(ImageHeight(image.View()));
    const auto x = static_cast<std::int64_t>(std::floor(point.x()));
    const auto y = static_cast<std::int64_t>(std::floor(point.y()));
    // A drag may leave the map, hence the signed numbers: y 60 on a map 50 high gives row 50 - 1 -
    // 60 = -11.
    return ApplyDab(image, m_strokeBrush, x, height - 1 - y, m_history);
}

void CHeightEditor::MoveStroke(QPointF point) {
    if (!m_bStroke || m_strokeBrush.tool == EditTool::Pin)
        return;
    PackedDib* image = m_dialog.EditableImage();
    if (!image)
        return;
    // Passes a quarter of the brush apart, so a quick drag leaves no gaps.
    const double spacing = std::max(1.0, m_strokeBrush.radius / 4.0);
    const QPointF delta = point - m_lastDab;
    const double distance = std::hypot(delta.x(), delta.y());
    // With radius 16 the passes are 4 apart: a drag of 10 pixels gives 2, at 4 and 8, and the 2
    // pixels left over count towards the next move, since m_lastDab stops at 8. A move shorter
    // than the spacing gives no pass, so the division by distance below never meets a zero.
    const auto passes = static_cast<int>(distance / spacing);
    PixelRect changed;
    for (int i = 1; i <= passes; ++i) {
        const QPointF at = m_lastDab + delta * (i * spacing / distance);
        changed.Unite(DabAt(*image, at));
        // Moved only after the last pass, because the points above are measured from it.
        if (i == passes)
            m_lastDab = at;
    }
    if (!changed.Empty())
        Edited(changed, false);
}

void CHeightEditor::EndStroke() {
    if (!m_bStroke)
        return;
    // Cleared first, so a second call, even one made from inside Edited, does nothing.
    m_bStroke = false;
    const PackedDib* image = m_dialog.Image();
    if (!image)
        return;
    if (m_history.EndStroke(*image)) {
        m_bUnsaved = true;
        m_bExportAsked = false;
    }
    // The rest of the dialog follows once the stroke is whole.
    Edited({}, true);
    emit StateChanged();
}

void CHeightEditor::Undo() {
    Step(&EditHistory::CanUndo, &EditHistory::Undo);
}

void CHeightEditor::Redo() {
    Step(&EditHistory::CanRedo, &EditHistory::Redo);
}

// One step back or forward through the history, outside a stroke.
void CHeightEditor::Step(bool (EditHistory::*can)() const,
                         PixelRect (EditHistory::*step)(PackedDib&)) {
    if (m_bStroke || !(m_history.*can)())
        return;
    if (PackedDib* image = m_dialog.EditableImage()) {
        Edited((m_history.*step)(*image), true);
        // Undo counts as a change too: after a save and one undo, the file no longer matches the
        // map.
        m_bUnsaved = true;
        m_bExportAsked = false;
        emit StateChanged();
    }
}

void CHeightEditor::Edited(const PixelRect& rect, bool strokeDone) {
    m_dialog.HeightsEdited(rect, strokeDone);
}

// True only when the file was written. ConfirmDiscard and ConfirmBeforeExport pass the result on,
// so a cancelled or failed save also stops what they guard.
bool CHeightEditor::SaveAs() {
    if (m_bStroke)
        EndStroke();
    const PackedDib* image = m_dialog.Image();
    const Palette* palette = m_dialog.ImagePalette();
    if (image && !m_dialog.CanEditImage())
        return false; // an export is running
    if (!image || !palette) {
        AfxMessageBox(&m_dialog, QStringLiteral("Bitmap not loaded"), MessageIcon::Exclamation);
        return false;
    }
    if (!PngSupported()) {
        AfxMessageBox(&m_dialog, QStringLiteral("This build of the program writes no PNG files."),
                      MessageIcon::Exclamation);
        return false;
    }
    FileDialogRequest request;
    request.save = true;
    request.filterName = QStringLiteral("PNG image");
    request.filterPattern = QStringLiteral("*.png");
    request.defaultExtension = QStringLiteral("png");
    request.overwritePrompt = true;
    const QString folder = QString::fromStdString(m_dialog.Settings().ImageFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        request.directory = folder;
    // The map's own name as a PNG: "Untitled.png" for made ground, "hills.png" for
    // hills.bmp. A loaded PNG's own name is asked about before it is written over.
    const QString base = QFileInfo(m_dialog.ImageName()).completeBaseName();
    // Only the last suffix is dropped: hills.v2.bmp is offered as hills.v2.png.
    if (!base.isEmpty())
        request.fileName = base + QStringLiteral(".png");
    const QString path = FileDialogs().Choose(&m_dialog, request);
    if (path.isEmpty())
        return false;

    // A map that was never edited is saved as the heights it stands for.
    std::optional<LoadedImage> converted;
    // The converted copy is only for the file; the dialog keeps its own map as it was.
    if (!HasEditableHeights(*image))
        converted = GreyHeightsOf(*image, *palette, ColourMethodOf(ShownSettings().ColourMethod));
    HeightMapSaveResult result;
    {
        const CWaitCursor wait;
        result = SaveHeightMap(
            CoreFileName(path), converted ? converted->dib : *image, m_dialog.HeightMapFile(), [&] {
                Desktop().EndWaitCursor();
                const MessageResult answer =
                    AfxMessageBox(&m_dialog,
                                  QString::fromLatin1(kMsgReplaceLoadedHeightMap)
                                      .replace(QStringLiteral("%1"), QFileInfo(path).fileName()),
                                  MessageIcon::Question, MessageButtons::OkCancel);
                Desktop().BeginWaitCursor();
                return answer == MessageResult::Ok;
            });
    }
    for (const UserMessage& message : result.messages)
        AfxMessageBox(&m_dialog, QString::fromStdString(message.text), message.icon);
    if (result.status != HeightMapSaveStatus::Saved)
        return false;
    // The history stays, so strokes made before the save can still be undone.
    m_bUnsaved = false;
    m_bExportAsked = false;
    m_dialog.HeightMapSaved(QFileInfo(path).fileName());
    emit StateChanged();
    return true;
}

// True lets the caller go on and drop the map. Discard leaves m_bUnsaved set; Clear or a save
// resets it.
bool CHeightEditor::ConfirmDiscard() {
    if (m_bStroke)
        EndStroke();
    if (!m_bUnsaved)
        return true;
    switch (AfxMessageBox(&m_dialog, QString::fromLatin1(kMsgSaveEdits).arg(MapName()),
                          MessageIcon::Question, MessageButtons::SaveDiscardCancel)) {
    case MessageResult::Save:
        return SaveAs();
    case MessageResult::Discard:
        return true;
    default:
        return false;
    }
}

// Like ConfirmDiscard, but a Discard answer holds for later exports: a second export does not ask,
// while one after another stroke does.
bool CHeightEditor::ConfirmBeforeExport() {
    if (m_bStroke)
        EndStroke();
    if (!m_bUnsaved || m_bExportAsked)
        return true;
    switch (AfxMessageBox(&m_dialog, QString::fromLatin1(kMsgSaveEdits).arg(MapName()),
                          MessageIcon::Question, MessageButtons::SaveDiscardCancel)) {
    case MessageResult::Save:
        return SaveAs();
    case MessageResult::Discard:
        // The map is written from the edits as they are; the question comes
        // again after the next change, and before they are let go.
        m_bExportAsked = true;
        return true;
    default:
        return false;
    }
}

} // namespace hw
