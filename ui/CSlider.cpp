#include "ui/CSlider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <functional>

namespace hw {

namespace {

constexpr int kMinimum = 1;

int ToSliderRange(long value) {
    return static_cast<int>(std::clamp<long>(value, kMinimum, INT_MAX));
}

} // namespace

// The slider itself; it reports releases once it has handled them, so the value
// read in a handler is the one the release left.
class CSliderBar : public QSlider {
  public:
    explicit CSliderBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

    std::function<void()> onMouseUp;
    std::function<void()> onKeyUp;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QSlider::mouseReleaseEvent(event);
        if (onMouseUp) {
            onMouseUp();
        }
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        QSlider::keyReleaseEvent(event);
        // A held key repeats its presses; it is released once.
        if (!event->isAutoRepeat() && onKeyUp) {
            onKeyUp();
        }
    }

    // The wheel would move the value without a release to follow, leaving the
    // grid size box and the preview behind; the slider leaves the wheel alone.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

CSlider::CSlider(QWidget* parent) : QWidget(parent), m_pBar(new CSliderBar(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBar);
    setFocusProxy(m_pBar);

    m_pBar->setRange(kMinimum, ToSliderRange(m_nMax));
    m_pBar->setValue(kMinimum);
    m_pBar->setSingleStep(1);
    m_pBar->setPageStep(5);
    m_pBar->onMouseUp = [this] { emit MouseUp(); };
    m_pBar->onKeyUp = [this] { emit KeyUp(); };
}

CSlider::~CSlider() = default;

long CSlider::GetMax() const {
    return m_nMax;
}

void CSlider::SetMax(long max) {
    m_nMax = max;
    // QSlider lowers its minimum to a maximum below it; the range stays 1..1 instead.
    m_pBar->setMaximum(ToSliderRange(max));
}

long CSlider::GetValue() const {
    return m_pBar->value();
}

void CSlider::SetValue(long value) {
    m_pBar->setValue(ToSliderRange(value));
}

QSlider* CSlider::slider() const {
    return m_pBar;
}

} // namespace hw
