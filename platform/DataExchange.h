#pragma once
// Dialog data exchange: moving values between a dialog's members and its
// controls, and checking them on the way in.
//
// A dialog lists its exchanges once, in DoDataExchange; UpdateData(false)
// writes the members into the controls, UpdateData(true) reads and checks
// them. A failed check shows the standard message, puts the focus back into the
// offending box with its text selected, and makes UpdateData answer false, so
// whatever asked for the exchange stops. Later exchanges of the same pass are
// skipped.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;

namespace hw {

inline constexpr const char* kMsgParseUInt = "Please enter a positive integer.";
inline constexpr const char* kMsgIntRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* kMsgMaxChars = "Please enter no more than %1 characters.";

class CDataExchange {
  public:
    CDataExchange(QWidget* dialog, bool saveAndValidate);

    // The edit box with that id, remembered as the control a failure returns to.
    QLineEdit* PrepareEditCtrl(int id);
    // Ends the pass after a check has shown its message.
    void Fail();
    bool Failed() const { return m_bFailed; }
    // The control of the latest exchange, which the checks that follow it judge.
    QWidget* LastControl() const { return m_pLastControl; }

    QWidget* const m_pDlgWnd;
    const bool m_bSaveAndValidate; // true: controls to members, with checks

  private:
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

// An unsigned decimal number. Reading fails on anything else, an empty box included.
void DDX_Text(CDataExchange& dx, int id, unsigned& value);
void DDX_Text(CDataExchange& dx, int id, QString& value);
// Checks act only when reading.
void DDV_MinMaxUInt(CDataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue);
// Writing sets the box's limit; reading fails on a longer text.
void DDV_MaxChars(CDataExchange& dx, const QString& value, int maxChars);

// The exchange half of a dialog, mixed into a widget class.
class CDialogData {
  public:
    explicit CDialogData(QWidget* dialog) : m_pDialog(dialog) {}
    virtual ~CDialogData() = default;
    CDialogData(const CDialogData&) = delete;
    CDialogData& operator=(const CDialogData&) = delete;

    // false when a check failed (its message has been shown).
    bool UpdateData(bool saveAndValidate = true);
    // True while an exchange runs. Handlers of change notifications look at it,
    // since values written into controls during an exchange are no user's edit.
    bool IsExchangingData() const { return m_nExchangeDepth > 0; }
    // The box the last failed exchange returned the focus to, while that
    // exchange is the latest; nullptr after one that succeeded. A dialog that
    // brings a hidden page forward after its check failed focuses it again.
    QWidget* FailedControl() const { return m_pFailedControl; }
    void FocusFailedControl();

  protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;

  private:
    QWidget* m_pDialog;
    QPointer<QWidget> m_pFailedControl;
    int m_nExchangeDepth = 0;
};

} // namespace hw
