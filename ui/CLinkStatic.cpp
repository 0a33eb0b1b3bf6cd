/*
 * Turns a plain label into a clickable link by filtering the label's events, so the label itself
 * needs no subclass. Mouse moves switch the hover state on and off, and a left press followed by a
 * release inside the label opens the target. Hover and followed state only set flags; the colour
 * is worked out from them anew and put into the label's palette. Setters called before
 * SubclassLabel store their values, which it then applies.
 */
#include "ui/CLinkStatic.h"

#include "platform/Platform.h"
#include "platform/ShellOpen.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

namespace hw {

// The hover colour is read from the application's palette once, here, so the application object
// must exist first and later palette changes leave it as it is.
CLinkStatic::CLinkStatic(QObject* parent)
    : QObject(parent), m_crHover(QGuiApplication::palette().color(QPalette::Highlight)) {}

// The label may be gone before this object; the guarded pointer is then null and there is nothing
// to undo. A label that lives on must not keep the mouse captured, since nobody would be left to
// release it.
CLinkStatic::~CLinkStatic() {
    if (QWidget* wnd = m_pWnd.data()) {
        wnd->removeEventFilter(this);
        if (QWidget::mouseGrabber() == wnd)
            wnd->releaseMouse();
    }
}

// Changes where the link leads and its tool tip; the text on an attached label stays.
void CLinkStatic::SetTarget(const QString& target) {
    m_strTarget = target;
    if (QLabel* label = Label())
        label->setToolTip(m_strTarget);
}

void CLinkStatic::SetUnderlined(bool underlined) {
    m_bUnderlined = underlined;
    if (QLabel* label = Label()) {
        // The link font is touched only with a label attached, because SubclassLabel replaces it
        // with the label's own font anyway.
        m_fontLink.setUnderline(m_bUnderlined);
        label->setFont(m_fontLink);
    }
}

void CLinkStatic::SetFollowed(bool followed) {
    m_bFollowed = followed;
    if (QLabel* label = Label()) {
        // Under the pointer the hover colour still wins; the visited colour then shows once the
        // pointer has left.
        CtlColor();
        label->update();
    }
}

void CLinkStatic::SubclassLabel(QLabel* label) {
    Q_ASSERT(label && !m_pWnd);
    // Set before the rest, since FitToText, LoadHandCursor and CtlColor all reach the label
    // through it.
    m_pWnd = label;
    // Shown exactly as typed: a target is never markup.
    label->setTextFormat(Qt::PlainText);
    // A link hears the mouse, unlike the plain labels around it, and mouse
    // moves without a button held are what tell it the pointer arrived.
    label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    label->setMouseTracking(true);
    // One line, so fitting to the text never makes it wrap.
    label->setWordWrap(false);

    // Target and text fill in for each other before the fitting below, which measures the text in
    // the link font.
    if (m_strTarget.isEmpty())
        m_strTarget = label->text();
    if (label->text().isEmpty())
        label->setText(m_strTarget);

    m_fontLink = label->font();
    m_fontLink.setUnderline(m_bUnderlined);
    label->setFont(m_fontLink);

    FitToText();
    LoadHandCursor();
    label->setToolTip(m_strTarget);

    // The dialog's background shows through, as behind every static text.
    label->setAutoFillBackground(false);
    CtlColor();
    label->installEventFilter(this);
}

void CLinkStatic::FitToText() {
    QLabel* label = Label();
    if (!label || !m_bFitToText)
        return;
    QRect rect = label->geometry();
    const QFontMetrics metrics(m_fontLink, label);
    const int textWidth = metrics.horizontalAdvance(label->text());
    const int textHeight = metrics.height();
    const Qt::Alignment align = label->alignment();

    // Centred text loses half the spare height at each edge: 20 high with text 13 high gives a
    // shrink of 3 and a height of 14, the odd pixel staying.
    if (align & Qt::AlignVCenter) {
        const int shrink = (rect.height() - textHeight) / 2;
        rect.adjust(0, shrink, 0, -shrink);
    } else {
        rect.setHeight(textHeight);
    }

    if (align & Qt::AlignHCenter) {
        const int shrink = (rect.width() - textWidth) / 2;
        rect.adjust(shrink, 0, -shrink, 0);
    } else if (align & Qt::AlignRight) {
        // Moves the left edge and keeps the right one: x 10, width 100 and text 60 wide give x 50,
        // width 60.
        rect = QRect(rect.x() + rect.width() - textWidth, rect.y(), textWidth, rect.height());
    } else {
        rect.setWidth(textWidth);
    }
    label->setGeometry(rect);
}

void CLinkStatic::LoadHandCursor() {
    if (!m_hHandCursor)
        m_hHandCursor = QCursor(Qt::PointingHandCursor);
    if (QLabel* label = Label())
        label->setCursor(*m_hHandCursor);
}

int CLinkStatic::OpenTarget(const QString& target) {
    return ShellOpen(target);
}

QString CLinkStatic::OpenErrorText(int code) {
    QString reason;
    // OnLinkClicked counts codes above 32 as success, so the named failures end at 32. A code
    // without a case, such as 6, is shown by its number.
    switch (code) {
    case 0:
        reason = QStringLiteral("The operating system is out\nof memory or resources.");
        break;
    case 2:
        reason = QStringLiteral("The specified file was not found.");
        break;
    case 3:
        reason = QStringLiteral("The specified path was not found.");
        break;
    case 5:
        reason = QStringLiteral("The operating system denied\naccess to the specified file.");
        break;
    case 8:
        reason = QStringLiteral("There was not enough memory to complete the operation.");
        break;
    case 11:
        reason =
            QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        break;
    case 26:
        reason = QStringLiteral("A sharing violation occurred. ");
        break;
    case 27:
        reason = QStringLiteral("The filename association is\nincomplete or invalid.");
        break;
    case 28:
        reason = QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
        break;
    case 29:
        reason = QStringLiteral("The DDE transaction failed.");
        break;
    case 30:
        reason = QStringLiteral("The DDE transaction could not\nbe completed because other DDE "
                                "transactions\nwere being processed.");
        break;
    case 31:
        reason = QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
        break;
    case 32:
        reason = QStringLiteral("The specified dynamic-link library was not found.");
        break;
    default:
        reason = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
        break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + reason;
}

void CLinkStatic::ShowOpenError(int code) {
    QLabel* label = Label();
    AfxMessageBox(label ? label->window() : nullptr, OpenErrorText(code), MessageIcon::Exclamation,
                  MessageButtons::Ok);
}

void CLinkStatic::OnLinkClicked() {
    // Let go of the mouse before anything opens: the new browser window, or our
    // message box, must be able to take it.
    if (m_bMouseOver)
        OnMouseLeft();

    const int result = OpenTarget(m_strTarget);
    // A failed attempt also takes the visited colour away from a link followed earlier.
    m_bFollowed = result > 32;
    if (result > 32) {
        SetFollowed(true);
    } else {
        // Painted at once, because the message box below holds up this function until it is
        // closed.
        Redraw();
        Desktop().Beep();
        ShowOpenError(result);
    }
}

QColor CLinkStatic::CurrentColour() const {
    if (m_bMouseOver)
        return m_crHover;
    return m_bFollowed ? m_crVisitedLink : m_crUnvisited;
}

bool CLinkStatic::eventFilter(QObject* watched, QEvent* event) {
    // A label on its way out gets no more of our handling.
    QLabel* label = Label();
    if (watched != m_pWnd.data() || !label)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        OnMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as its own event type and counts as a press too.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // While the mouse is captured, presses outside the label arrive here as well, so the
        // position is checked.
        m_bPressed = label->rect().contains(mouse->position().toPoint());
        return m_bPressed;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_bPressed)
            return false;
        // Cleared before the click runs, which may show a message box and handle further events
        // meanwhile. Releasing outside the label cancels the click.
        m_bPressed = false;
        if (label->rect().contains(mouse->position().toPoint()))
            OnLinkClicked();
        return true;
    }
    case QEvent::Leave:
        // Normally the captured mouse tells us; this covers a capture the window
        // system would not give.
        if (m_bMouseOver && QWidget::mouseGrabber() != label)
            OnMouseLeft();
        return false;
    case QEvent::Hide:
        // A link hidden under the pointer gives up the mouse and its hover state, so it does not
        // come back lit.
        if (m_bMouseOver)
            OnMouseLeft();
        return false;
    default:
        return false;
    }
}

void CLinkStatic::OnMouseMove(const QPoint& point) {
    if (m_bMouseOver) {
        if (!Label()->rect().contains(point))
            OnMouseLeft();
    } else {
        m_bMouseOver = true;
        Redraw();
        // Holding the mouse is how we hear that it leaves again.
        Label()->grabMouse();
    }
}

void CLinkStatic::OnMouseLeft() {
    // Cleared first: Redraw picks the colour by this flag, and a Leave or Hide arriving meanwhile
    // finds nothing left to do.
    m_bMouseOver = false;
    QLabel* label = Label();
    if (QWidget::mouseGrabber() == label)
        label->releaseMouse();
    Redraw();
}

// Needs an attached label, as does Redraw.
void CLinkStatic::CtlColor() {
    QLabel* label = Label();
    QPalette palette = label->palette();
    const QColor colour = CurrentColour();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

void CLinkStatic::Redraw() {
    CtlColor();
    Label()->repaint();
}

} // namespace hw
