#pragma once
// A static text of a dialog that acts as a hyperlink: drawn in the link colours,
// a pointing hand over it, its target in a tool tip, and a click opens the
// target through the desktop.
//
// Like a control bound through data exchange, the object is made first (the
// dialog holds it as a member), can be given a target and the underline setting,
// and is then attached to the dialog's label with SubclassLabel.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace hw {

class CLinkStatic : public QObject {
    Q_OBJECT
  public:
    explicit CLinkStatic(QObject* parent = nullptr);
    ~CLinkStatic() override;
    CLinkStatic(const CLinkStatic&) = delete;
    CLinkStatic& operator=(const CLinkStatic&) = delete;

    // Before attaching these only store; afterwards the tool tip and the font
    // follow at once.
    void SetTarget(const QString& target);
    void SetUnderlined(bool underlined);
    void SetFollowed(bool followed);

    // Attaches to a label of the dialog: it takes the label's text as target
    // when none is set (and the target as text when the label is empty), gets
    // the link font, shrinks to its text and shows the target as tool tip.
    void SubclassLabel(QLabel* label);

    // Resizes the label to its text. The edge that stays put follows the label's
    // alignment: left and top unless it is centred or right-aligned.
    void FitToText();
    void LoadHandCursor();

    // Opens target through the desktop (see ShellOpen) and returns the result
    // code: above 32 on success.
    int OpenTarget(const QString& target);
    // "Unable to open hyperlink:" and what the code means, in a message box.
    void ShowOpenError(int code);
    // The text of that box for a code.
    static QString OpenErrorText(int code);

    void OnLinkClicked();

    // The attached label; nullptr before attaching and once it is being destroyed.
    QLabel* GetLabel() const { return Label(); }
    const QString& GetTarget() const { return m_strTarget; }
    bool IsFollowed() const { return m_bFollowed; }
    bool IsUnderlined() const { return m_bUnderlined; }
    bool IsMouseOver() const { return m_bMouseOver; }
    // The colour the text is drawn in now.
    QColor CurrentColour() const;

    const QColor m_crUnvisited{0, 0, 238};
    const QColor m_crVisitedLink{85, 26, 139};
    const QColor m_crHover;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnMouseMove(const QPoint& point);
    void OnMouseLeft();
    // Puts the colour of the current state into the label's palette.
    void CtlColor();
    void Redraw();

    bool m_bMouseOver = false;
    bool m_bFollowed = false;
    bool m_bUnderlined = true;
    bool m_bFitToText = true;
    bool m_bPressed = false;
    QString m_strTarget;
    QFont m_fontLink;
    std::optional<QCursor> m_hHandCursor;
    // Held as a widget: while the label is being destroyed it is no QLabel any
    // more, and Label() then answers nullptr instead of a wrong cast.
    QPointer<QWidget> m_pWnd;
    QLabel* Label() const { return qobject_cast<QLabel*>(m_pWnd.data()); }
};

} // namespace hw
