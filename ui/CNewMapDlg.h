#pragma once
// "New Height Map": the kind of ground, its size, seed and relief, for the
// main dialog's "New..." entry. OK takes the boxes in with the usual checks;
// a value out of range is refused with the range, and the dialog stays.

#include "platform/DataExchange.h"
#include "terrain/GeneratedGround.h"
#include "ui/Resource.h"

#include <QDialog>

#include <optional>

namespace hw {

// The name a generated height map goes by until it is saved.
inline constexpr const char* kUntitledName = "Untitled";

class CNewMapDlg : public QDialog, public CDialogData {
    Q_OBJECT
  public:
    static constexpr int IDD = IDD_NEW_MAP;

    // Shows these values to start with.
    explicit CNewMapDlg(const GroundParameters& start, QWidget* parent = nullptr);
    ~CNewMapDlg() override;

    // The values as last taken in (by OK).
    const GroundParameters& Parameters() const { return m_ground; }

    // Bound to OK: takes the boxes in and ends the dialog when they pass.
    void OnOK();

  protected:
    void DoDataExchange(CDataExchange& dx) override;

  private:
    // Flat ground has no seed: its box is greyed while "Flat" is chosen.
    void OnKindChanged();

    GroundParameters m_ground;
    unsigned m_nWidth = 0;
    unsigned m_nHeight = 0;
    unsigned m_nSeed = 0;
    unsigned m_nRelief = 0;
};

// Runs the dialog through the platform's modal dialogs, starting from start;
// the values chosen, or nullopt when it was cancelled.
std::optional<GroundParameters> AskForNewGround(QWidget* parent, const GroundParameters& start);

} // namespace hw
