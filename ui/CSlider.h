#pragma once
// The grid size slider: a horizontal slider whose value is the grid size in image
// pixels. The dialog listens only to MouseUp and KeyUp, so the grid size box, the
// preview and the figures follow the slider when a button or key is released,
// not while the thumb is dragged.

#include <QWidget>

class QSlider;

namespace hw {

class CSliderBar;

class CSlider : public QWidget {
    Q_OBJECT
  public:
    explicit CSlider(QWidget* parent = nullptr);
    ~CSlider() override;

    // The maximum answers what was set, also 0 or less; the slider itself then
    // keeps a range of 1..1, so its value never drops below 1.
    long GetMax() const;
    void SetMax(long max);
    // Clamped to 1..max(1, GetMax()).
    long GetValue() const;
    void SetValue(long value);

    QSlider* slider() const;

  signals:
    // A mouse button released over the slider (after a drag or a click).
    void MouseUp();
    // A key released while the slider has the focus.
    void KeyUp();

  private:
    CSliderBar* m_pBar = nullptr;
    long m_nMax = 10;
};

} // namespace hw
