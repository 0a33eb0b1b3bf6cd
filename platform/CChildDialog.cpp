#include "platform/CChildDialog.h"

#include <QKeyEvent>

namespace hw {

CChildDialog::CChildDialog(int templateId, QWidget* parent, const ControlFactory& factory)
    : QWidget(parent), CDialogData(this), m_nTemplateId(templateId) {
    BuildDialog(this, LoadDialogTemplate(templateId), factory);
}

void CChildDialog::keyPressEvent(QKeyEvent* event) {
    // Enter is taken here so it never travels on to the window around the
    // page, whose default button would run. Escape goes on to that window
    // after OnCancel: closing must work from wherever the focus is.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOK();
            event->accept();
            return;
        case Qt::Key_Escape:
            OnCancel();
            event->ignore();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace hw
