/*
 * Carries values between edit boxes and variables, in the direction the exchange object holds, and
 * checks them when reading. UpdateData runs one pass by handing a fresh CDataExchange to the
 * dialog's DoDataExchange. DDX_Text records its box as the latest control and the DDV checks
 * report against that control, so a check has to follow directly the exchange of the box it
 * judges. The first failure marks the pass as failed, and the remaining exchanges and checks
 * return at once.
 */
#include "platform/DataExchange.h"

#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "settings/WholeNumber.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace hw {

namespace {

// The rule the command line reads its numbers by, too.
bool ParseUInt(const QString& text, unsigned& value) {
    const std::optional<std::uint32_t> parsed = ParseWholeNumber(text.toStdString());
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

void ShowFailure(CDataExchange& dx, const QString& text) {
    // Fail comes after the message, so the focus is placed once the message call has returned.
    AfxMessageBox(dx.m_pDlgWnd, text, MessageIcon::Exclamation);
    dx.Fail();
}

} // namespace

CDataExchange::CDataExchange(QWidget* dialog, bool saveAndValidate)
    : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

QLineEdit* CDataExchange::PrepareEditCtrl(int id) {
    auto* edit = GetDlgItemAs<QLineEdit>(m_pDlgWnd, id);
    Q_ASSERT_X(edit, "PrepareEditCtrl", "the template has no edit box with that id");
    m_pLastControl = edit;
    return edit;
}

void CDataExchange::Fail() {
    m_bFailed = true;
    if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    } else if (m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
    }
}

void DDX_Text(CDataExchange& dx, int id, unsigned& value) {
    if (dx.Failed())
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (!dx.m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    // Parsed into a local, so a rejected text leaves the caller's value as it was.
    unsigned parsed = 0;
    if (!ParseUInt(edit->text(), parsed)) {
        ShowFailure(dx, QString::fromLatin1(kMsgParseUInt));
        return;
    }
    value = parsed;
}

void DDX_Text(CDataExchange& dx, int id, QString& value) {
    if (dx.Failed())
        return;
    QLineEdit* edit = dx.PrepareEditCtrl(id);
    if (!edit)
        return;
    if (dx.m_bSaveAndValidate)
        value = edit->text();
    else
        SetEditText(edit, value);
}

void DDV_MinMaxUInt(CDataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue) {
    if (dx.Failed() || !dx.m_bSaveAndValidate)
        return;
    // Both bounds are allowed: 1 to 10 accepts 1 and 10 and rejects 0 and 11.
    if (value < minValue || value > maxValue) {
        ShowFailure(dx, QString::fromLatin1(kMsgIntRange).arg(minValue).arg(maxValue));
    }
}

void DDV_MaxChars(CDataExchange& dx, const QString& value, int maxChars) {
    if (dx.Failed())
        return;
    if (!dx.m_bSaveAndValidate) {
        // setMaxLength cuts a longer text already in the box, so the limit gives way: with a
        // maximum of 10 and 14 characters present it becomes 14.
        if (auto* edit = qobject_cast<QLineEdit*>(dx.LastControl()))
            edit->setMaxLength(std::max(maxChars, static_cast<int>(edit->text().size())));
        return;
    }
    if (value.size() > maxChars)
        ShowFailure(dx, QString::fromLatin1(kMsgMaxChars).arg(maxChars));
}

bool CDialogData::UpdateData(bool saveAndValidate) {
    CDataExchange dx(m_pDialog, saveAndValidate);
    // A depth, not a flag: when an exchange starts another on the same object, the end of the
    // inner one leaves IsExchangingData true for the outer.
    ++m_nExchangeDepth;
    DoDataExchange(dx);
    --m_nExchangeDepth;
    m_pFailedControl = dx.Failed() ? dx.LastControl() : nullptr;
    return !dx.Failed();
}

void CDialogData::FocusFailedControl() {
    QWidget* control = m_pFailedControl;
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

} // namespace hw
