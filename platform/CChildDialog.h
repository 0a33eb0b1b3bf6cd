#pragma once
// A dialog that lives inside another window, such as a page of a tab control:
// built from its template, with data exchange, and deaf to Enter, which
// belongs to the window around it only when the focus is outside the page.
// Escape reaches that window from anywhere, so it always closes.

#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"

#include <QWidget>

namespace hw {

class CChildDialog : public QWidget, public CDialogData {
  public:
    // Builds template templateId onto the new widget. Derived classes run their
    // own initialisation from their constructor, once their members exist.
    CChildDialog(int templateId, QWidget* parent, const ControlFactory& factory = {});

    int TemplateId() const { return m_nTemplateId; }

  protected:
    // Enter and Escape pressed inside the dialog; both do nothing here unless a
    // derived dialog says otherwise, and Escape then goes on to the window.
    virtual void OnOK() {}
    virtual void OnCancel() {}

    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_nTemplateId;
};

} // namespace hw
