#pragma once
// The "General" page: the output file, chosen or typed, and the four figures of
// the map that would be written now.

#include "platform/CChildDialog.h"
#include "quake2/Targets.h"
#include "ui/Resource.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstddef>
#include <initializer_list>

class QLabel;
class QScrollArea;

namespace hw {

class CLimitGauges;
class CQ2LimitsLine;

class CGeneralPage : public CChildDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = IDD_GENERAL_PAGE;

    explicit CGeneralPage(QWidget* parent = nullptr);

    void OnBrowse();

    // The map file's name as last taken in from its box (or chosen).
    const QString& MapFile() const { return m_strMapFile; }

    // The four figures, in this order.
    enum FigureIndex : std::size_t { kPolyhedrons, kFaces, kMaxMapSize, kSurFaces };
    using FigureTexts = std::array<QString, 4>;
    // Writes the figures named by which (indexes into texts), leaving the rest.
    void ShowFigures(const FigureTexts& texts, std::initializer_list<std::size_t> which);
    void ShowFigures(const FigureTexts& texts) {
        ShowFigures(texts, {kPolyhedrons, kFaces, kMaxMapSize, kSurFaces});
    }
    void ClearFigures() { ShowFigures({}); }

    // The line on the map just written: the file's name on a line of its own
    // (a long one giving way in its middle), then what was written; its tool
    // tip says more. Stays until the next change clears it.
    void ShowExportLine(const QString& fileName, const QString& written, const QString& toolTip);
    void ClearExportLine();

    // The "Quake 2 limits" line is written by its counter; long lines wrap.
    // Below it the gauges show what the map uses of each limit, scrolling
    // when the lines above leave them too little room.
    void AttachLimitsLine(CQ2LimitsLine& counter) const;
    CLimitGauges* Gauges() const { return m_pGauges; }

    // The "Target" choice: the game whose limits the figures count and the
    // fit keeps to. Read as it stands.
    void ShowTarget(TargetId target);
    TargetId CheckedTarget() const;

  signals:
    // The figures no longer describe the options as they stand; handled at once.
    void FiguresOutOfDate();
    // Another target was chosen.
    void TargetChanged();

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool OnInitDialog();
    // The limits line as high as its text, the gauges in the room below it.
    void LayOutLimits();

    // Written only through ShowFigures, in the order of FigureIndex.
    std::array<QLabel*, 4> m_stFigures{};
    QLabel* m_stLastExport = nullptr;
    QLabel* m_stQ2Limits = nullptr;
    QRect m_rcLimits; // the room of the limits line and the gauges
    QScrollArea* m_pGaugeArea = nullptr;
    CLimitGauges* m_pGauges = nullptr;
    QString m_strMapFile = QStringLiteral("terrain.map");
};

} // namespace hw
