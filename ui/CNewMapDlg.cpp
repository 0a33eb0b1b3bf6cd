/*
 * Asks for the parameters of a generated ground. The start values are copied both into m_ground
 * and into one member per number box; UpdateData moves those members to and from the boxes through
 * DoDataExchange. Only an OK that passes the checks writes them to m_ground, so until then
 * Parameters() still gives the start values.
 */
#include "ui/CNewMapDlg.h"

#include "platform/DialogTemplate.h"
#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"

#include <QAbstractButton>
#include <QPushButton>

namespace hw {

namespace {

constexpr int kKindIds[] = {IDC_NEW_ROUGH, IDC_NEW_WAVES, IDC_NEW_FLAT};

int KindId(GroundKind kind) {
    switch (kind) {
    case GroundKind::Rough:
        return IDC_NEW_ROUGH;
    case GroundKind::Waves:
        return IDC_NEW_WAVES;
    case GroundKind::Flat:
        return IDC_NEW_FLAT;
    }
    return IDC_NEW_ROUGH;
}

// An id that is neither Waves nor Flat counts as Rough, the same fallback as in KindId.
GroundKind KindOf(int id) {
    return id == IDC_NEW_WAVES  ? GroundKind::Waves
           : id == IDC_NEW_FLAT ? GroundKind::Flat
                                : GroundKind::Rough;
}

unsigned Max(const OptionRange& range) {
    return static_cast<unsigned>(range.max);
}
unsigned Min(const OptionRange& range) {
    return static_cast<unsigned>(range.min);
}

} // namespace

CNewMapDlg::CNewMapDlg(const GroundParameters& start, QWidget* parent)
    : QDialog(parent), CDialogData(this), m_ground(start), m_nWidth(start.width),
      m_nHeight(start.height), m_nSeed(start.seed), m_nRelief(start.relief) {
    // The controls have to exist before they are looked up and connected below.
    BuildDialog(this, LoadDialogTemplate(IDD));
    EnableToolTips(this);
    if (auto* ok = GetDlgItemAs<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, &CNewMapDlg::OnOK);
    if (auto* cancel = GetDlgItemAs<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (const int id : kKindIds) {
        if (auto* button = GetDlgItemAs<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::toggled, this, &CNewMapDlg::OnKindChanged);
    }
    // The two ids bound a range, here and in OnOK, so the id of Waves must lie between them.
    CheckRadioButton(this, IDC_NEW_ROUGH, IDC_NEW_FLAT, KindId(start.kind));
    UpdateData(false);
    // toggled fires only on a change, so a button that was already checked would leave the seed
    // box's state unset without this call.
    OnKindChanged();
}

CNewMapDlg::~CNewMapDlg() = default;

void CNewMapDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_NEW_WIDTH, m_nWidth);
    // Each check follows its own exchange, since on OK the member holds the box's value only from
    // then on.
    DDV_MinMaxUInt(dx, m_nWidth, Min(kGroundSizeRange), Max(kGroundSizeRange));
    DDX_Text(dx, IDC_NEW_HEIGHT, m_nHeight);
    DDV_MinMaxUInt(dx, m_nHeight, Min(kGroundSizeRange), Max(kGroundSizeRange));
    // A greyed box is not the user's to fix: flat ground keeps the seed as it was.
    if (!IsDlgButtonChecked(this, IDC_NEW_FLAT) || !dx.m_bSaveAndValidate) {
        // Filling the boxes always writes the seed, so the greyed box still shows a number.
        // Reading back with Flat chosen skips it, and OnOK passes on the seed that m_nSeed already
        // held.
        DDX_Text(dx, IDC_NEW_SEED, m_nSeed);
        DDV_MinMaxUInt(dx, m_nSeed, Min(kGroundSeedRange), Max(kGroundSeedRange));
    }
    DDX_Text(dx, IDC_NEW_RELIEF, m_nRelief);
    DDV_MinMaxUInt(dx, m_nRelief, Min(kGroundReliefRange), Max(kGroundReliefRange));
}

void CNewMapDlg::OnKindChanged() {
    if (QWidget* seed = GetDlgItem(this, IDC_NEW_SEED))
        seed->setEnabled(!IsDlgButtonChecked(this, IDC_NEW_FLAT));
}

void CNewMapDlg::OnOK() {
    // Leaving here keeps m_ground whole, though some of the box members may already hold new
    // values.
    if (!UpdateData(true))
        return;
    m_ground.kind = KindOf(GetCheckedRadioButton(this, IDC_NEW_ROUGH, IDC_NEW_FLAT));
    m_ground.width = m_nWidth;
    m_ground.height = m_nHeight;
    m_ground.seed = m_nSeed;
    m_ground.relief = m_nRelief;
    accept();
}

std::optional<GroundParameters> AskForNewGround(QWidget* parent, const GroundParameters& start) {
    CNewMapDlg dialog(start, parent);
    if (ModalDialogs().Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Copied into the result before the dialog, a local, is destroyed.
    return dialog.Parameters();
}

} // namespace hw
