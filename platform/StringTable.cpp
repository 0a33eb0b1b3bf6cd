/*
 * Parses a JSON resource into a hash from id to text, which serves direct lookups and the tool
 * tips set on a dialog's children.
 */
#include "platform/StringTable.h"

#include "platform/DialogTemplate.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

namespace hw {

namespace {

QHash<int, QString> ReadStringTable() {
    QHash<int, QString> table;
    QFile file(QStringLiteral(":/strings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    // Malformed JSON, or a root that is no object, leaves the table empty.
    const QJsonObject strings = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = strings.begin(); it != strings.end(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        // The key "12" passes; "12a" is skipped.
        if (ok && it.value().isString())
            table.insert(id, it.value().toString());
    }
    return table;
}

} // namespace

QString LoadString(int id) {
    // Filled on the first call and kept, so a failed read is not retried.
    static const QHash<int, QString> table = ReadStringTable();
    return table.value(id);
}

QString OnToolTipNeedText(const QWidget* control) {
    const int id = ControlId(control);
    // These ids get no tip even if the table holds them.
    if (id == 0 || id == IDC_STATIC)
        return {};
    return LoadString(id);
}

void EnableToolTips(QWidget* dialog) {
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        child->setToolTip(OnToolTipNeedText(child));
}

} // namespace hw
