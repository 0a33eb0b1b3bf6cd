#pragma once
// The "General" page: the output file, chosen or typed, and the four figures of
// the map that would be written now.

#include "platform/CChildDialog.h"
#include "ui/Resource.h"

#include <QString>

class QLabel;

class CGeneralPage : public hw::CChildDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = hw::IDD_GENERAL_PAGE;

    explicit CGeneralPage(QWidget* parent = nullptr);

    void OnBrowse();

    // Written only by the main dialog's figures.
    QLabel* m_stSurFaces = nullptr;
    QLabel* m_stMaxMapSize = nullptr;
    QLabel* m_stFaces = nullptr;
    QLabel* m_stPolyhedrons = nullptr;
    // What the last export wrote, until the next change; written by the main dialog.
    QLabel* m_stLastExport = nullptr;
    static constexpr int kLastExportLine = hw::IDC_LAST_EXPORT;
    // Whether the map fits Quake 2's limits; counted off the user-interface
    // thread and written by the main dialog's figures. Long lines wrap.
    QLabel* m_stQ2Limits = nullptr;
    static constexpr int kQ2LimitsLine = hw::IDC_Q2_LIMITS;
    QString m_strMapFile = QStringLiteral("terrain.map");

  protected:
    void DoDataExchange(hw::CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool OnInitDialog();
};
