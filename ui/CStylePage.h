#pragma once
// The "Style" page: how a cell is split, the height multiplier and the size of
// one cell in map units. None of it outlives the run.

#include "export/Simplify.h"
#include "export/TerrainBrushes.h"
#include "platform/CChildDialog.h"
#include "settings/AppSettings.h"
#include "ui/Resource.h"

#include <QString>

#include <functional>

class CStylePage : public hw::CChildDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = hw::IDD_STYLE_PAGE;

    explicit CStylePage(QWidget* parent = nullptr);

    void OnSizeKillFocus();
    // The split style whose radio button is checked; "X style" when none is.
    hw::SplitStyle CheckedStyle() const;

    unsigned m_nHFactor = 1;
    unsigned m_nXSize = 32;
    unsigned m_nYSize = 32;
    QString m_strSkyTexture; // exchanged with its box, limited like the texture names

    // "Seal in a sky box" and the sky texture are kept in the settings: the
    // page shows them and publishes them back (a name over its limit keeps
    // the one published before).
    void ShowSealSettings(const hw::AppSettings& settings);
    void ApplySealToSettings(hw::AppSettings& settings);
    bool SealChecked() const;
    // The sky texture must stand in the map as the other texture names must:
    // false, after showPage and a message with the box in focus, when not.
    bool CheckSkyTexture(const std::function<void()>& showPage);
    // Simplified terrain: the check box and its two boxes, persisted per user.
    bool m_bSimplify = false;
    unsigned m_nMaxError = 2;
    unsigned m_nMaxBrushes = 8000;

    // The simplify controls from the stored options, and back.
    void LoadSimplify(const hw::AppSettings& settings);
    void ApplySimplifyToSettings(hw::AppSettings& settings) const;
    // As last taken in: both limits when "Simplify" is checked, else none.
    hw::SimplifyOptions SimplifyOptions() const;

  protected:
    void DoDataExchange(hw::CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnInitDialog();
    void OnSimplifyClicked();
};
