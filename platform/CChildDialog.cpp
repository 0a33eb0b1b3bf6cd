#include "platform/CChildDialog.h"

#include <QKeyEvent>

namespace hw {

CChildDialog::CChildDialog(int templateId, QWidget* parent, const ControlFactory& factory)
    : QWidget(parent), CDialogData(this), m_nTemplateId(templateId)
{
    BuildDialog(this, LoadDialogTemplate(templateId), factory);
}

void CChildDialog::keyPressEvent(QKeyEvent* event)
{
    // The keys are taken here so they never travel on to the window around the
    // page, whose default button would run.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnOK();
            event->accept();
            return;
        case Qt::Key_Escape:
            OnCancel();
            event->accept();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace hw
