/*
 * Turns JSON descriptions of dialogs into Qt widgets and gives access to the finished controls by
 * number. LoadDialogTemplate reads a resource and ParseDialogTemplate checks it into a
 * DialogTemplate, throwing TemplateError at the first thing that does not fit. BuildDialog then
 * sets the host's font, derives the base units from it, and scales each rectangle from dialog
 * units to pixels while creating the controls. It stores the control's number as a property and,
 * except for IDC_STATIC, as the object name. The helpers at the end depend on those two marks to
 * find, check and fill controls, so they work on a host only after it has been built.
 */
#include "platform/DialogTemplate.h"

#include "platform/CMultiLineButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <utility>

namespace hw {

namespace {

// One row of a style table: the word used in the JSON and the bit it sets.
struct Named {
    const char* name;
    unsigned value;
};

// ParseControl looks the "kind" word up here, and a word without a row is an error. A new kind
// needs a row here and a case in MakeStandard; without the case it becomes a bare QWidget.
constexpr std::pair<const char*, ControlKind> kKinds[] = {
    {"pushbutton", ControlKind::PushButton},   {"defpushbutton", ControlKind::DefPushButton},
    {"static", ControlKind::Static},           {"picture", ControlKind::Picture},
    {"groupbox", ControlKind::GroupBox},       {"edit", ControlKind::Edit},
    {"radiobutton", ControlKind::RadioButton}, {"checkbox", ControlKind::CheckBox},
    {"tabcontrol", ControlKind::TabControl},   {"activex", ControlKind::ActiveX},
};

constexpr Named kControlStyles[] = {
    {"tabstop", CS_TABSTOP},         {"group", CS_GROUP},
    {"hidden", CS_HIDDEN},           {"disabled", CS_DISABLED},
    {"sunken", CS_SUNKEN},           {"centerimage", CS_CENTERIMAGE},
    {"center", CS_CENTER},           {"transparent", CS_TRANSPARENT},
    {"multiline", CS_MULTILINE},     {"number", CS_NUMBER},
    {"autohscroll", CS_AUTOHSCROLL}, {"border", CS_BORDER},
    {"clientedge", CS_CLIENTEDGE},   {"dlgframe", CS_DLGFRAME},
    {"staticedge", CS_STATICEDGE},   {"flat", CS_FLAT},
    {"noprefix", CS_NOPREFIX},       {"etchedframe", CS_ETCHEDFRAME},
};

constexpr Named kDialogStyles[] = {
    {"child", DS_CHILD},         {"caption", DS_CAPTION},
    {"sysmenu", DS_SYSMENU},     {"minimizebox", DS_MINIMIZEBOX},
    {"center", DS_CENTER},       {"modalframe", DS_MODALFRAME},
    {"appwindow", DS_APPWINDOW}, {"visible", DS_VISIBLE},
};

// Being noreturn, it lets the parsers go on after a failed check as if the value were good, with
// no error path of their own.
[[noreturn]] void Fail(const QString& what) {
    throw TemplateError(what.toStdString());
}

// Combines the listed words into one bit mask. A missing list means no styles, and repeating a
// word changes nothing. An item that is not a string matches no row and is rejected like an
// unknown word. The table's length is deduced from the array, so rows can be added freely.
template <std::size_t N>
unsigned ParseStyles(const QJsonValue& value, const Named (&table)[N], const QString& where) {
    if (value.isUndefined())
        return 0;
    if (!value.isArray())
        Fail(where + ": \"style\" must be a list");
    unsigned bits = 0;
    for (const QJsonValue& item : value.toArray()) {
        const QString name = item.toString();
        bool found = false;
        for (const Named& entry : table) {
            if (name == QLatin1String(entry.name)) {
                bits |= entry.value;
                found = true;
                break;
            }
        }
        if (!found)
            Fail(where + ": unknown style \"" + name + "\"");
    }
    return bits;
}

int RequireInt(const QJsonObject& object, const char* key, const QString& where) {
    // A missing key yields an undefined value, which is no number either, so absence and a wrong
    // type give the same message.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        Fail(where + ": \"" + key + "\" must be a number");
    return value.toInt();
}

QRect ParseRect(const QJsonValue& value, const QString& where) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        Fail(where + ": \"rect\" must be [x, y, width, height]");
    for (const QJsonValue& v : a) {
        if (!v.isDouble())
            Fail(where + ": \"rect\" must hold numbers");
    }
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

ControlTemplate ParseControl(const QJsonObject& object, const QString& dialogWhere, int index) {
    ControlTemplate control;
    // Names the spot for error messages and grows as more is known: "dialog 5, control 3" first,
    // then "dialog 5, control 3 (id 100)" once the id has been read.
    QString where = dialogWhere + QStringLiteral(", control %1").arg(index);
    control.id =
        object.contains(QLatin1String("id")) ? RequireInt(object, "id", where) : IDC_STATIC;
    where += QStringLiteral(" (id %1)").arg(control.id);
    const QString kind = object.value(QLatin1String("kind")).toString();
    bool found = false;
    // The words in kKinds are distinct, so running on after a match cannot change the result.
    for (const auto& [name, value] : kKinds) {
        if (kind == QLatin1String(name)) {
            control.kind = value;
            found = true;
        }
    }
    if (!found)
        Fail(where + ": unknown kind \"" + kind + "\"");
    control.caption = object.value(QLatin1String("caption")).toString();
    control.className = object.value(QLatin1String("class")).toString();
    control.rect = ParseRect(object.value(QLatin1String("rect")), where);
    control.style = ParseStyles(object.value(QLatin1String("style")), kControlStyles, where);
    return control;
}

// Check boxes and radio buttons of a template are laid out for a 13-pixel
// indicator with three pixels before the caption. The desktop style's larger
// indicator and spacing would push the end of a caption out of its rectangle.
class CDialogControlStyle final : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 3;
        default:
            // Everything else comes from the proxied style, so these buttons otherwise look like
            // the rest of the application.
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QStyle* IndicatorStyle() {
    // One for the whole program, following the application's own style and
    // going with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new CDialogControlStyle;
        // QWidget::setStyle does not take ownership, so the application object is made the owner.
        // When it is destroyed the QPointer becomes null, and a later call would create a new
        // style instead of returning a dangling one.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Captions mark their keyboard mnemonic with '&' and show "&&" as one '&'.
QString StripMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    // An '&' with a character after it is skipped and that character copied unexamined, which is
    // how a doubled one survives: "Save && &Exit" becomes "Save & Exit". A single '&' at the very
    // end has nothing to mark and is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        text += caption[i];
    }
    return text;
}

QWidget* MakeStatic(const ControlTemplate& c, QWidget* parent, const QRect& px) {
    auto* label = new QLabel(parent);
    // With the default format QLabel would interpret a caption that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText((c.style & CS_NOPREFIX) ? c.caption : StripMnemonic(c.caption));
    Qt::Alignment align = (c.style & CS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    // Vertically centred text stays on one line, since word wrap is turned on only in the other
    // branch.
    if (c.style & CS_CENTERIMAGE) {
        align |= Qt::AlignVCenter;
    } else {
        align |= Qt::AlignTop;
        // A plain desktop label breaks its text between words. One only a
        // line high keeps its text on that line: a last word pushed onto a
        // second line would vanish below the label's edge.
        label->setWordWrap(px.height() >= 2 * QFontMetrics(parent->font()).height());
    }
    label->setAlignment(align);
    // The frame styles exclude each other here. When several are set, the client edge or dialog
    // frame wins over the etched frame, and that over the sunken and static edges.
    if (c.style & (CS_CLIENTEDGE | CS_DLGFRAME)) {
        label->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    } else if (c.style & CS_ETCHEDFRAME) {
        label->setFrameStyle(QFrame::Box | QFrame::Sunken);
    } else if (c.style & (CS_SUNKEN | CS_STATICEDGE)) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    // A label frame is no box of its own: some space between the edge and the text.
    if (label->frameStyle() != QFrame::NoFrame && !c.caption.isEmpty())
        label->setIndent(1);
    // Labels let the mouse through to whatever lies below, as desktop statics do.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget* MakePicture(const ControlTemplate& c, QWidget* parent) {
    auto* label = new QLabel(parent);
    // For a picture the caption holds the image's path. An image that cannot be loaded gives a
    // null pixmap, so the label stays empty and no error is raised. The image is not scaled to the
    // control's rectangle.
    label->setPixmap(QPixmap(c.caption));
    label->setAlignment((c.style & CS_CENTER) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    if (c.style & (CS_SUNKEN | CS_STATICEDGE | CS_CLIENTEDGE))
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Creates the Qt widget for a control that the dialog's factory did not supply. Only looks and
// focus behaviour are set here; BuildDialog adds position, number, visibility, the disabled state
// and radio grouping afterwards. The parent owns the result.
QWidget* MakeStandard(const ControlTemplate& c, QWidget* parent, const QRect& px, bool topLevel) {
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        // Push buttons get the caption with its '&' intact, because Qt turns it into the shortcut.
        // Group boxes, radio buttons and check boxes get it stripped and so have no shortcut from
        // it.
        QPushButton* button = (c.style & CS_MULTILINE) ? new CMultiLineButton(c.caption, parent)
                                                       : new QPushButton(c.caption, parent);
        // Only a window's own buttons compete for Enter; a page's default
        // button must not take it over from the dialog around it.
        if (topLevel)
            button->setDefault(c.kind == ControlKind::DefPushButton);
        // Without the tab stop style the button can still take the focus by a click, but the Tab
        // key passes it by.
        button->setFocusPolicy((c.style & CS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        return button;
    }
    case ControlKind::Static:
        return MakeStatic(c, parent, px);
    case ControlKind::Picture:
        return MakePicture(c, parent);
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(StripMnemonic(c.caption), parent);
        box->setAlignment((c.style & CS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
        box->setFlat((c.style & CS_FLAT) != 0);
        box->setFocusPolicy(Qt::NoFocus);
        // A group box only frames its neighbours; clicks inside reach them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame((c.style & (CS_BORDER | CS_CLIENTEDGE)) != 0);
        // The validator restricts typing to digits and permits an empty box. It sets no upper
        // bound and does not filter text set by the program, so range and emptiness remain matters
        // for the data exchange.
        if (c.style & CS_NUMBER) {
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        edit->setFocusPolicy((c.style & CS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        return edit;
    }
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: {
        // The cast gives both branches a common type; pointers to two sibling classes would not
        // compile in one conditional expression.
        QAbstractButton* button =
            c.kind == ControlKind::RadioButton
                ? static_cast<QAbstractButton*>(new QRadioButton(StripMnemonic(c.caption), parent))
                : new QCheckBox(StripMnemonic(c.caption), parent);
        button->setStyle(IndicatorStyle());
        button->setFocusPolicy((c.style & CS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        return button;
    }
    case ControlKind::TabControl:
    case ControlKind::ActiveX: {
        // Nothing standard stands in for these; the dialog supplies its own.
        auto* placeholder = new QWidget(parent);
        placeholder->setFocusPolicy(Qt::NoFocus);
        return placeholder;
    }
    }
    // Reached only by a kind value without a case above.
    return new QWidget(parent);
}

Qt::WindowFlags WindowFlagsFor(unsigned style) {
    // CustomizeWindowHint switches off the default window decorations, so the title bar, system
    // menu, close and minimize buttons appear only when the template's styles ask for them. The
    // system menu style brings the close button along.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (style & DS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (style & DS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & DS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Multiplies before dividing, to keep the fraction, and rounds halves away from zero. 7 * 6 / 4 is
// 10.5 and gives (42 + 2) / 4 = 11; -7 gives -11, because the negative side is computed on the
// positive value and negated.
long MulDivRound(long value, long numerator, long denominator) {
    const long product = value * numerator;
    const long half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

} // namespace

// Returns the first control with that id, or nullptr. The pointer leads into the template's own
// list, so it is valid only while the template lives and that list is unchanged.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
    for (const ControlTemplate& c : controls) {
        if (c.id == controlId)
            return &c;
    }
    return nullptr;
}

// Builds the template from JSON text. Syntax, id, font size, dialog size and each control are
// checked in turn, and the first mismatch throws, so a caller gets a complete template or none.
// Captions, font, styles and the control list may be left out.
DialogTemplate ParseDialogTemplate(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        Fail(QStringLiteral("dialog template: %1 at offset %2")
                 .arg(error.errorString())
                 .arg(error.offset));
    if (!doc.isObject())
        Fail(QStringLiteral("dialog template: not an object"));
    const QJsonObject root = doc.object();
    DialogTemplate dialog;
    // Read before the other fields so that their error messages can name the dialog.
    dialog.id = RequireInt(root, "id", QStringLiteral("dialog template"));
    const QString where = QStringLiteral("dialog %1").arg(dialog.id);
    dialog.caption = root.value(QLatin1String("caption")).toString();
    const QJsonObject font = root.value(QLatin1String("font")).toObject();
    dialog.fontFace = font.value(QLatin1String("face")).toString();
    // A template without a font size gets 8 points; one without a face keeps it empty, which makes
    // DialogFont use the application's font.
    dialog.fontPoints = font.value(QLatin1String("points")).toInt(8);
    if (dialog.fontPoints <= 0)
        Fail(where + ": font size must be positive");
    const QJsonArray size = root.value(QLatin1String("size")).toArray();
    if (size.size() != 2 || !size[0].isDouble() || !size[1].isDouble())
        Fail(where + ": \"size\" must be [width, height]");
    dialog.size = QSize(size[0].toInt(), size[1].toInt());
    dialog.style = ParseStyles(root.value(QLatin1String("style")), kDialogStyles, where);
    const QJsonArray controls = root.value(QLatin1String("controls")).toArray();
    int index = 0;
    for (const QJsonValue& c : controls) {
        if (!c.isObject())
            Fail(where + QStringLiteral(": control %1 is not an object").arg(index));
        dialog.controls.push_back(ParseControl(c.toObject(), where, index));
        ++index;
    }
    return dialog;
}

DialogTemplate LoadDialogTemplate(int id) {
    QFile file(QStringLiteral(":/dialogs/%1.json").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("dialog template %1 is not among the program's resources").arg(id));
    DialogTemplate dialog = ParseDialogTemplate(file.readAll());
    // The number inside the file must agree with the one in its name, so a resource stored under
    // the wrong name is caught on loading.
    if (dialog.id != id)
        Fail(QStringLiteral("dialog template %1 says it is %2").arg(id).arg(dialog.id));
    return dialog;
}

// The point size applies to either font, so a missing face changes the letter shapes but not the
// requested size. The base units are measured from the font returned here, so the layout scales
// with the substitute.
QFont DialogFont(const DialogTemplate& dialog) {
    QFont font;
    if (!dialog.fontFace.isEmpty() && QFontDatabase::hasFamily(dialog.fontFace))
        font = QFont(dialog.fontFace);
    else
        font = QApplication::font();
    font.setPointSize(dialog.fontPoints);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    // The average width is taken over the alphabet in both cases, halved with
    // rounding, as the desktop measures dialog fonts.
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The advance covers 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds up. An advance of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
    const int width = (alphabet / 26 + 1) / 2;
    return QSize(qMax(1, width), qMax(1, metrics.height()));
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 6 by 13, the rectangle (7, 7, 50, 14) becomes (11, 11, 75, 23). Position
// and size are rounded separately.
QRect MapDialogRect(const QRect& du, QSize base) {
    const int left = static_cast<int>(MulDivRound(du.x(), base.width(), 4));
    const int top = static_cast<int>(MulDivRound(du.y(), base.height(), 8));
    const int width = static_cast<int>(MulDivRound(du.width(), base.width(), 4));
    const int height = static_cast<int>(MulDivRound(du.height(), base.height(), 8));
    return QRect(left, top, width, height);
}

// Fills the host with the template's controls. A template without the child style also makes the
// host a window with title, flags and fixed size; a child page is only resized and leaves its
// placement to the dialog around it. The factory may be empty, and may return nullptr for a
// control to get the standard one.
void BuildDialog(QWidget* host, const DialogTemplate& dialog, const ControlFactory& factory) {
    const bool topLevel = (dialog.style & DS_CHILD) == 0;
    const QFont font = DialogFont(dialog);
    // Set before the controls exist because MakeStatic measures the parent's font to decide on
    // wrapping, and it must be the font the base units come from.
    host->setFont(font);
    const QSize base = DialogBaseUnits(font);
    const QSize size = MapDialogRect(QRect(QPoint(0, 0), dialog.size), base).size();
    if (topLevel) {
        host->setWindowTitle(dialog.caption);
        // setWindowFlags hides a window that is already visible, so the host has to be shown after
        // this function.
        host->setWindowFlags(WindowFlagsFor(dialog.style));
        host->setFixedSize(size);
        if (dialog.style & DS_CENTER) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                host->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
            }
        }
    } else {
        host->resize(size);
    }

    std::vector<QWidget*> built;
    built.reserve(dialog.controls.size());
    QButtonGroup* radioGroup = nullptr;
    for (const ControlTemplate& c : dialog.controls) {
        const QRect px = MapDialogRect(c.rect, base);
        QWidget* widget = factory ? factory(c, host) : nullptr;
        // A widget from the factory still gets its number, rectangle and visibility below, but the
        // disabled style and radio grouping are left to whoever made it.
        const bool custom = widget != nullptr;
        if (!widget)
            widget = MakeStandard(c, host, px, topLevel);
        widget->setProperty("controlId", c.id);
        // Controls sharing IDC_STATIC stay unnamed, as that number identifies none of them;
        // GetDlgItem refuses it for the same reason.
        if (c.id != IDC_STATIC)
            widget->setObjectName(QString::number(c.id));
        widget->setGeometry(px);
        if (!custom && (c.style & CS_DISABLED))
            widget->setEnabled(false);
        widget->setVisible((c.style & CS_HIDDEN) == 0);

        // Automatic radio buttons exclude each other within a run of them; a
        // control with the group style, or any other control, ends the run.
        auto* radio = qobject_cast<QRadioButton*>(widget);
        // For radio buttons A with the group style, B, C with the group style and D, the groups
        // are A and B, then C and D. A text label between A and B would split them as well.
        if (!radio || (c.style & CS_GROUP))
            radioGroup = nullptr;
        if (radio && !custom) {
            // Created on the first button of a run. Without groups of their own, radio buttons
            // under one parent would all exclude each other.
            if (!radioGroup)
                radioGroup = new QButtonGroup(host);
            radioGroup->addButton(radio);
        }
        built.push_back(widget);
    }
    // Each call puts its widget beneath all siblings, so going through the list in order leaves
    // the first control on top and the last at the bottom. A group box listed after the controls
    // it surrounds therefore lies behind them.
    for (QWidget* widget : built)
        widget->lower();
}

int ControlId(const QWidget* control) {
    if (!control)
        return IDC_STATIC;
    bool ok = false;
    // A widget that BuildDialog did not number has no such property; the conversion then fails and
    // it counts as IDC_STATIC.
    const int id = control->property("controlId").toInt(&ok);
    return ok ? id : IDC_STATIC;
}

QWidget* GetDlgItem(const QWidget* host, int id) {
    if (!host || id == IDC_STATIC)
        return nullptr;
    // Looks at direct children only, so a control with the same number on a nested page is not
    // mistaken for the host's own.
    return host->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

bool IsDlgButtonChecked(const QWidget* host, int id) {
    const auto* button = GetDlgItemAs<QAbstractButton>(host, id);
    // A missing control, or one that is not a button, counts as unchecked.
    return button && button->isChecked();
}

void CheckDlgButton(QWidget* host, int id, bool checked) {
    if (auto* button = GetDlgItemAs<QAbstractButton>(host, id)) {
        // Radio buttons of a group must also be allowed to go unchecked.
        QButtonGroup* group = button->group();
        // Qt ignores unchecking the checked button of an exclusive group, so exclusivity is lifted
        // for that one call and restored afterwards. A group that was not exclusive stays that
        // way.
        const bool exclusive = group && group->exclusive();
        if (exclusive && !checked)
            group->setExclusive(false);
        button->setChecked(checked);
        if (exclusive && !checked)
            group->setExclusive(true);
    }
}

// Unchecks the others in the inclusive range before checking the chosen one; for 1 to 3 with 2
// chosen, 1 and 3 are cleared first. Numbers without a button are skipped, so a checkId that has
// none leaves the whole range unchecked.
void CheckRadioButton(QWidget* host, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (id != checkId)
            CheckDlgButton(host, id, false);
    }
    CheckDlgButton(host, checkId, true);
}

// Returns the lowest checked number in the inclusive range. 0 means none is checked, so 0 cannot
// serve as a button's number here.
int GetCheckedRadioButton(const QWidget* host, int firstId, int lastId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(host, id))
            return id;
    }
    return 0;
}

void SetEditText(QLineEdit* edit, const QString& text) {
    // QLineEdit cuts text down to its maximum length, so the limit is raised first: with a limit
    // of 10, a text of 14 characters moves it to 14. It is not lowered again for a shorter text.
    if (text.size() > edit->maxLength())
        edit->setMaxLength(static_cast<int>(text.size()));
    edit->setText(text);
}

// Sets an edit's content or another control's caption, and does nothing for a missing control or
// another kind of widget. The text goes in as given, without StripMnemonic, so on a button an '&'
// acts as a mnemonic mark.
void SetDlgItemText(QWidget* host, int id, const QString& text) {
    QWidget* control = GetDlgItem(host, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetEditText(edit, text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
}

// Returns what the widget holds, which can differ from the template: a label built without the
// noprefix style has already lost its '&' marks, while a push button still has them. A missing or
// unsupported control gives an empty string.
QString GetDlgItemText(const QWidget* host, int id) {
    const QWidget* control = GetDlgItem(host, id);
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return {};
}

} // namespace hw
