#pragma once
// The "Edit Heights" window: the brush's tool, shape, radius and strength,
// Pin's height, undo, redo and "Save Height Map...". While it is open the
// preview of the main dialog takes strokes of the brush.

#include "terrain/HeightEdit.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QSpinBox;

namespace hw {

class CHeightEditor;

class CEditPanel : public QWidget {
    Q_OBJECT
  public:
    CEditPanel(CHeightEditor& editor, QWidget* dialog);
    ~CEditPanel() override;

    // The largest radius and strength the boxes take.
    static constexpr int kMaxRadius = 1024;
    static constexpr int kMaxStrength = 65535;

    // The brush as the controls show it.
    BrushSettings Brush() const;
    QAbstractButton* ToolButton(EditTool tool) const;
    QAbstractButton* ShapeButton(BrushShape shape) const;
    QSpinBox* RadiusBox() const { return m_pRadius; }
    QSpinBox* StrengthBox() const { return m_pStrength; }
    QSpinBox* HeightBox() const { return m_pHeight; }
    QPushButton* UndoButton() const { return m_pUndo; }
    QPushButton* RedoButton() const { return m_pRedo; }
    QLabel* StateLine() const { return m_pState; }
    // "Under the cursor: 23130 (level 90)" while the cursor is over the preview.
    QLabel* PointerLine() const { return m_pPointer; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BrushChanged();
    void ShowState();

    CHeightEditor& m_editor;
    QButtonGroup* m_pTools = nullptr;
    QButtonGroup* m_pShapes = nullptr;
    QSpinBox* m_pRadius = nullptr;
    QSpinBox* m_pStrength = nullptr;
    QSpinBox* m_pHeight = nullptr;
    QLabel* m_pHint = nullptr;
    QPushButton* m_pUndo = nullptr;
    QPushButton* m_pRedo = nullptr;
    QPushButton* m_pSave = nullptr;
    QLabel* m_pState = nullptr;
    QLabel* m_pPointer = nullptr;
};

} // namespace hw
