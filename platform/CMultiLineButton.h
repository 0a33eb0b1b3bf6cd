#pragma once
// A push button whose caption wraps onto several lines when it does not fit
// across, like a desktop button with the multi-line style. QPushButton keeps
// its text on one line, which a narrow button would cut off.

#include <QPushButton>

namespace hw {

class CMultiLineButton : public QPushButton {
  public:
    explicit CMultiLineButton(const QString& text, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace hw
