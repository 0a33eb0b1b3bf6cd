#pragma once
// The "Style" page: how a cell is split, the height multiplier and the size of
// one cell in map units. None of it outlives the run.

#include "export/TerrainBrushes.h"
#include "platform/CChildDialog.h"

class CStylePage : public hw::CChildDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 139;

    explicit CStylePage(QWidget* parent = nullptr);

    void OnSizeKillFocus();
    // The split style whose radio button is checked; "X style" when none is.
    hw::SplitStyle CheckedStyle() const;

    unsigned m_nHFactor = 1;
    unsigned m_nXSize = 32;
    unsigned m_nYSize = 32;

protected:
    void DoDataExchange(hw::CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnInitDialog();
};
