#pragma once
// The program's string table: texts looked up by number, tool tips among them,
// which answer by the id of the control the mouse rests on.

#include <QString>

class QWidget;

namespace hw {

// The string with that id from the program's string table (":/strings.json"),
// or an empty string when there is none.
QString LoadString(int id);

// The tool tip of a control: the string whose id is the control's id. Controls
// without an id, or without a string of that id, have none (empty).
QString OnToolTipNeedText(const QWidget* control);

// Gives every control of a dialog (its direct children) its tool tip.
void EnableToolTips(QWidget* dialog);

} // namespace hw
