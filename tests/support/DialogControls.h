#pragma once
// The main dialog's own controls, found by their ids as a user's tools would:
// the tab control with the pages, the slider and the preview with its frame.

#include "platform/DialogTemplate.h"
#include "ui/CHeightMapView.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CSlider.h"
#include "ui/Resource.h"

#include <QFrame>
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

} // namespace hw::test
