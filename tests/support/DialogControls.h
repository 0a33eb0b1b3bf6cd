#pragma once
// The main dialog's own controls, found by their ids as a user's tools would:
// the tab control with the pages, the slider and the preview with its frame.

#include "platform/DialogTemplate.h"
#include "ui/CGeneralPage.h"
#include "ui/CHeightMapView.h"
#include "ui/CLimitGauges.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CSlider.h"
#include "ui/Resource.h"

#include <QFrame>
#include <QStringList>
#include <QWidget>

namespace hw::test {

inline CPageTabCtrl* Tabs(const QWidget& dlg) {
    return GetDlgItemAs<CPageTabCtrl>(&dlg, IDC_TABS);
}
inline CSlider* Slider(const QWidget& dlg) {
    return GetDlgItemAs<CSlider>(&dlg, IDC_SLIDER);
}
inline CHeightMapView* PreviewOf(const QWidget& dlg) {
    return GetDlgItemAs<CHeightMapView>(&dlg, IDC_PREVIEW);
}
inline QFrame* PreviewFrame(const QWidget& dlg) {
    return GetDlgItemAs<QFrame>(&dlg, IDC_PREVIEW_FRAME);
}

// The Info group's limits as a screen reader reads them, in the order the
// command line's --figures prints them: the lines of the limits line, with
// the gauges' usage line before the fit's line (or after the others).
inline QString InfoLimitLines(const CGeneralPage& page) {
    QStringList lines;
    const QString text = GetDlgItemText(&page, IDC_Q2_LIMITS);
    if (!text.isEmpty())
        lines = text.split(QLatin1Char('\n'));
    const QString usage = page.Gauges() ? page.Gauges()->UsageLine() : QString();
    if (!usage.isEmpty()) {
        qsizetype at = lines.size();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QStringLiteral("Fit: ")))
                at = i;
        lines.insert(at, usage);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace hw::test
