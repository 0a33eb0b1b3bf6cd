#pragma once
// Dialog templates as data, and the builder that turns one into widgets.
//
// A template lists its controls with their ids, kinds, captions, rectangles in
// dialog units and styles, in template order. Dialog units follow the dialog's
// font: x units are a quarter of the font's average character width, y units
// an eighth of its height, so a dialog grows with its font and its texts keep
// fitting. Every built control carries its id as the property "controlId" and
// as its object name, so the string table and tests find controls by id.

#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <vector>

class QLineEdit;

namespace hw {

// The id of controls that nobody refers to (labels, frames).
inline constexpr int IDC_STATIC = -1;

enum class ControlKind {
    PushButton,
    DefPushButton,
    Static,  // text label or frame
    Picture, // static showing an image resource; the caption names it
    GroupBox,
    Edit,
    RadioButton, // automatic: checking one unchecks the others of its group
    CheckBox,    // automatic
    TabControl,
    ActiveX, // a hosted control identified by its class
};

// Style bits of a control, named after the behaviour they ask for.
enum ControlStyle : unsigned {
    CS_TABSTOP = 1u << 0,
    CS_GROUP = 1u << 1,  // starts a new group (radio buttons)
    CS_HIDDEN = 1u << 2, // created invisible
    CS_DISABLED = 1u << 3,
    CS_SUNKEN = 1u << 4,      // thin sunken border (statics)
    CS_CENTERIMAGE = 1u << 5, // text vertically centred on one line
    CS_CENTER = 1u << 6,      // text or title centred horizontally
    CS_TRANSPARENT = 1u << 7,
    CS_MULTILINE = 1u << 8, // button caption wraps
    CS_NUMBER = 1u << 9,    // edit accepts digits only
    CS_AUTOHSCROLL = 1u << 10,
    CS_BORDER = 1u << 11,
    CS_CLIENTEDGE = 1u << 12, // sunken edge round the client area
    CS_DLGFRAME = 1u << 13,
    CS_STATICEDGE = 1u << 14,
    CS_FLAT = 1u << 15,
    CS_NOPREFIX = 1u << 16, // ampersands shown as typed
    CS_ETCHEDFRAME = 1u << 17,
};

// Style bits of the dialog itself.
enum DialogStyle : unsigned {
    DS_CHILD = 1u << 0, // a page inside another window, not a window of its own
    DS_CAPTION = 1u << 1,
    DS_SYSMENU = 1u << 2,
    DS_MINIMIZEBOX = 1u << 3,
    DS_CENTER = 1u << 4,
    DS_MODALFRAME = 1u << 5,
    DS_APPWINDOW = 1u << 6, // shown on the task bar
    DS_VISIBLE = 1u << 7,
};

struct ControlTemplate {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    QString caption;
    QString className; // ActiveX: the control's class id
    QRect rect;        // dialog units
    unsigned style = 0;
};

struct DialogTemplate {
    int id = 0;
    QString caption;
    QString fontFace;
    int fontPoints = 8;
    QSize size; // dialog units
    unsigned style = 0;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* Find(int controlId) const;
};

class TemplateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a template from its JSON text. Throws TemplateError naming what is wrong.
DialogTemplate ParseDialogTemplate(const QByteArray& json);
// The program's template resource id (":/dialogs/<id>.json"). Throws TemplateError.
DialogTemplate LoadDialogTemplate(int id);

// The template's font when the system has it, else the desktop's own font at
// the template's size: the dialog font stands for the desktop's dialog font.
QFont DialogFont(const DialogTemplate& dialog);
// Average character width and height of a font, the base of dialog units.
QSize DialogBaseUnits(const QFont& font);
// Dialog units to pixels, rounded to the nearest pixel.
QRect MapDialogRect(const QRect& dialogUnits, QSize baseUnits);

// Makes the widget for a control the dialog handles itself (a tab control it
// subclasses, a hosted control); nullptr leaves it to the builder.
using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

// Builds the template onto host: font, size, window caption and flags (top-level
// templates only), then the controls in template order. Template order is also
// the tab order, and earlier controls stand above later ones.
void BuildDialog(QWidget* host, const DialogTemplate& dialog, const ControlFactory& factory = {});

// The control id a widget carries, IDC_STATIC when it has none.
int ControlId(const QWidget* control);
// The direct child of host with that control id, or nullptr.
QWidget* GetDlgItem(const QWidget* host, int id);

template <class T> T* GetDlgItemAs(const QWidget* host, int id) {
    return qobject_cast<T*>(GetDlgItem(host, id));
}

// Check state of a check box or radio button; false when there is no such control.
bool IsDlgButtonChecked(const QWidget* host, int id);
void CheckDlgButton(QWidget* host, int id, bool checked);
// Checks checkId and clears every other button with an id from firstId to lastId.
void CheckRadioButton(QWidget* host, int firstId, int lastId, int checkId);
// The id of the first checked button from firstId to lastId, 0 when none is.
int GetCheckedRadioButton(const QWidget* host, int firstId, int lastId);
// Puts text into an edit box whole. A box's character limit only stops typing:
// a longer text set by the program stays as it is (the box's limit grows to
// hold it), so the data exchange can still refuse it instead of a silent cut.
void SetEditText(QLineEdit* edit, const QString& text);
// The text of a control (a label, an edit box, a button).
void SetDlgItemText(QWidget* host, int id, const QString& text);
QString GetDlgItemText(const QWidget* host, int id);

} // namespace hw
