// What the Qt back end's tests reach beyond the shared driver: the widgets.
#pragma once

#include <QString>
#include <QStringList>

#include "QtDialog.h"

class QListWidget;

namespace varnoke::test {

// A mouse click on row `row` of `list`, scrolled into view first, where a
// user would click it.
void ClickRow(QListWidget* list, int row);

inline QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list;
}

} // namespace varnoke::test
