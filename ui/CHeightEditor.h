#pragma once
// Height editing in the preview: turns the preview's mouse strokes into passes
// of the brush over the dialog's image, keeps the undo history, and saves the
// edited heights. The arithmetic is the core's (terrain/HeightEdit.h); this
// only feeds it the strokes and tells the dialog what changed.

#include "terrain/EditHistory.h"
#include "terrain/HeightEdit.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QWidget;

namespace hw {

class CHeightMapView;
class CHillwrightDlg;

// Asked at the first edit of a map whose colours choose textures or detail.
inline constexpr const char* kMsgEditedMapIsGrey =
    "The edited map is grey heights: textures and detail chosen by colour then have no "
    "colours to read, and every brush takes the face texture. Edit the map?";
// Asked before edits that are not saved are let go; %1 is the map's name.
inline constexpr const char* kMsgSaveEdits = "The heights of %1 were edited. Save them first?";

class CHeightEditor : public QObject {
    Q_OBJECT
  public:
    CHeightEditor(CHillwrightDlg& dialog, CHeightMapView& preview);
    ~CHeightEditor() override;

    const BrushSettings& Brush() const { return m_brush; }
    void SetBrush(const BrushSettings& brush);
    // Strokes in the preview change the heights while editing is on.
    void SetEditing(bool on);
    bool Editing() const { return m_bEditing; }

    // A stroke in image pixels (x from the left, y from the top, as the
    // preview reports them). The first pass lands where it begins; a drag
    // adds passes a quarter of the brush apart (Pin acts once, where it
    // begins). Flatten takes the height under the stroke's first pixel.
    void BeginStroke(QPointF point);
    void MoveStroke(QPointF point);
    void EndStroke();
    bool StrokeOpen() const { return m_bStroke; }

    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    void Undo();
    void Redo();
    const EditHistory& History() const { return m_history; }

    // The heights differ from what was loaded or last saved.
    bool Unsaved() const { return m_bUnsaved; }
    // "Save Height Map...": asks for a PNG file and saves the heights there.
    // True when they were saved.
    bool SaveAs();
    // Before the edits are let go (another map, "Close", Escape): with edits
    // not saved, asks to save them, go on without, or stay. True to go on.
    bool ConfirmDiscard();
    // Before "Done" writes the map: asks as above, once for the same edits.
    bool ConfirmBeforeExport();

    // Another image was adopted (or none): the history and the unsaved edits
    // go, and an open stroke ends.
    void Clear();

    // Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redo while owner has the keys
    // in context.
    void AddUndoKeys(QWidget& owner, Qt::ShortcutContext context);

    // The 16-bit height of the image pixel under point (x from the left, y
    // from the top), as the map has it; -1 outside the image or without one.
    int HeightUnder(QPointF point) const;

  signals:
    // Undo, redo or the unsaved state may have changed.
    void StateChanged();
    // The height under the cursor in the preview (-1: the cursor is not over
    // the picture), for the readout of the editing window.
    void PointerHeight(int height);

  private:
    // The image ready for the brush, made 16-bit at the first edit once the
    // user agrees; null when there is none or the user declined.
    PackedDib* PrepareImage();
    static std::optional<std::pair<std::uint32_t, std::uint32_t>>
    PixelUnder(QPointF point, std::uint32_t width, std::uint32_t height);
    AppSettings ShownSettings() const;
    PixelRect DabAt(PackedDib& image, QPointF point);
    void Edited(const PixelRect& rect, bool strokeDone);
    void Step(bool (EditHistory::*can)() const, PixelRect (EditHistory::*step)(PackedDib&));
    QString MapName() const;

    CHillwrightDlg& m_dialog;
    CHeightMapView& m_preview;
    BrushSettings m_brush;
    BrushSettings m_strokeBrush; // the brush of the open stroke (Flatten's height taken)
    EditHistory m_history;
    bool m_bEditing = false;
    bool m_bStroke = false;
    QPointF m_lastDab;
    bool m_bUnsaved = false;
    bool m_bExportAsked = false; // "Done" asked about these edits already
};

} // namespace hw
