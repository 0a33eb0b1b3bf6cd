#include "ui/CStylePage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"
#include "terrain/TerrainLayers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>

#include <array>
#include <iterator>

namespace hw {

namespace {
// The radio buttons of "Terrain in vis", by VisTerrain.
constexpr int kVisButtons[] = {IDC_VIS_AUTO, IDC_VIS_STRUCTURAL, IDC_VIS_SKELETON, IDC_VIS_DETAIL};
static_assert(std::size(kVisButtons) == kVisTerrainCount);
} // namespace

CStylePage::CStylePage(QWidget* parent) : CChildDialog(IDD, parent) {
    for (int id : {IDC_X_SIZE, IDC_Y_SIZE, IDC_GAP}) {
        if (QWidget* box = GetDlgItem(this, id))
            box->installEventFilter(this);
    }
    // Sealing changes the brush count and the map's size.
    if (auto* seal = GetDlgItemAs<QCheckBox>(this, IDC_SEAL))
        connect(seal, &QCheckBox::toggled, this, [this] { emit FiguresOutOfDate(); });
    // The orientation changes the brushes, the map's height and what can be made.
    for (int id : {IDC_FLOOR, IDC_CEILING, IDC_CAVE})
        if (auto* radio = GetDlgItemAs<QAbstractButton>(this, id))
            connect(radio, &QAbstractButton::toggled, this, [this](bool on) {
                if (!on)
                    return;
                OnOrientationClicked();
                emit FiguresOutOfDate();
            });
    // The vis choice changes the counts of a sealed level.
    for (int id : kVisButtons)
        if (auto* vis = GetDlgItemAs<QAbstractButton>(this, id))
            connect(vis, &QAbstractButton::toggled, this, [this](bool on) {
                if (on)
                    emit FiguresOutOfDate();
            });
    if (auto* check = GetDlgItemAs<QAbstractButton>(this, IDC_SIMPLIFY))
        connect(check, &QAbstractButton::toggled, this, [this] { OnSimplifyClicked(); });
    // The mode takes effect at once, as the split style does.
    if (auto* fit = GetDlgItemAs<QAbstractButton>(this, IDC_FIT))
        connect(fit, &QAbstractButton::toggled, this, [this] {
            m_bFit = !IsDlgButtonChecked(this, IDC_BUDGET);
            OnSimplifyClicked();
        });
    OnInitDialog();
}

void CStylePage::ShowSealSettings(const AppSettings& settings) {
    CheckDlgButton(this, IDC_SEAL, settings.SealInSkyBox != 0);
    CheckDlgButton(this, kVisButtons[StoredVisTerrain(VisTerrainFromStored(settings.VisTerrain))],
                   true);
    CheckDlgButton(this, IDC_GROUP, settings.GroupTerrain != 0);
    m_strSkyTexture = QString::fromStdString(settings.TextureSky);
    SetDlgItemText(this, IDC_SKY_TEXTURE, m_strSkyTexture);
}

void CStylePage::ApplySealToSettings(AppSettings& settings) {
    const QString typed = GetDlgItemText(this, IDC_SKY_TEXTURE);
    if (typed.size() <= static_cast<qsizetype>(kMaxTextureNameLength))
        m_strSkyTexture = typed;
    settings.SealInSkyBox = StoredFlag(SealChecked());
    settings.VisTerrain = StoredVisTerrain(CheckedVis());
    settings.GroupTerrain = StoredFlag(IsDlgButtonChecked(this, IDC_GROUP));
    settings.TextureSky = m_strSkyTexture.toStdString();
}

bool CStylePage::SealChecked() const {
    return IsDlgButtonChecked(this, IDC_SEAL);
}

VisTerrain CStylePage::CheckedVis() const {
    for (int n = 0; n < kVisTerrainCount; ++n)
        if (IsDlgButtonChecked(this, kVisButtons[n]))
            return static_cast<VisTerrain>(n);
    return VisTerrain::Auto;
}

bool CStylePage::CheckSkyTexture(const std::function<void()>& showPage) {
    const char* problem = TextureNameProblem(GetDlgItemText(this, IDC_SKY_TEXTURE).toStdString());
    if (problem == nullptr)
        return true;
    if (showPage)
        showPage();
    AfxMessageBox(this,
                  QStringLiteral("Please enter a texture name that can stand in the map in "
                                 "\"%1\": this one %2.")
                      .arg(QStringLiteral("Sky:"), QString::fromLatin1(problem)),
                  MessageIcon::Exclamation);
    if (auto* edit = GetDlgItemAs<QLineEdit>(this, IDC_SKY_TEXTURE)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

bool CStylePage::OnInitDialog() {
    UpdateData(false);
    CheckDlgButton(this, IDC_CROSS_STYLE, true);
    CheckDlgButton(this, IDC_FLOOR, true);
    OnOrientationClicked();
    CheckDlgButton(this, IDC_VIS_AUTO, true);
    EnableToolTips(this);
    return true;
}

void CStylePage::DoDataExchange(CDataExchange& dx) {
    // A box's value stands in its member before its check; a pass that fails
    // puts back the values taken in before it, so that what Options() gives
    // the figures, a count and the 3D view is always in range (a cell of 0
    // units would divide by zero).
    const std::array<unsigned, 7> before = {m_nHFactor, m_nXSize,    m_nYSize,     m_nGap,
                                            m_nReserve, m_nMaxError, m_nMaxBrushes};
    const QString skyBefore = m_strSkyTexture;
    DoCheckedExchange(dx);
    if (dx.m_bSaveAndValidate && dx.Failed()) {
        m_nHFactor = before[0];
        m_nXSize = before[1];
        m_nYSize = before[2];
        m_nGap = before[3];
        m_nReserve = before[4];
        m_nMaxError = before[5];
        m_nMaxBrushes = before[6];
        m_strSkyTexture = skyBefore;
    }
}

void CStylePage::DoCheckedExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_H_FACTOR, m_nHFactor);
    DDV_MinMaxUInt(dx, m_nHFactor, kHFactorRange.min, kHFactorRange.max);
    DDX_Text(dx, IDC_X_SIZE, m_nXSize);
    DDV_MinMaxUInt(dx, m_nXSize, kCellSizeRange.min, kCellSizeRange.max);
    DDX_Text(dx, IDC_Y_SIZE, m_nYSize);
    DDV_MinMaxUInt(dx, m_nYSize, kCellSizeRange.min, kCellSizeRange.max);
    // Its range is checked with the reason when the map is made (CheckOrientation).
    DDX_Text(dx, IDC_GAP, m_nGap);
    DDX_Text(dx, IDC_SKY_TEXTURE, m_strSkyTexture);
    DDV_MaxChars(dx, m_strSkyTexture, static_cast<int>(kMaxTextureNameLength));
    if (dx.m_bSaveAndValidate) {
        m_bSimplify = IsDlgButtonChecked(this, IDC_SIMPLIFY);
        m_bFit = !IsDlgButtonChecked(this, IDC_BUDGET);
    } else {
        CheckDlgButton(this, IDC_SIMPLIFY, m_bSimplify);
        CheckDlgButton(this, m_bFit ? IDC_FIT : IDC_BUDGET, true);
    }
    // The boxes are greyed while "Simplify" is off or in the other mode;
    // their values wait for it.
    DDX_Text(dx, IDC_RESERVE, m_nReserve);
    DDV_MinMaxUInt(dx, m_nReserve, kReserveRange.min, kReserveRange.max);
    DDX_Text(dx, IDC_MAX_ERROR, m_nMaxError);
    DDV_MinMaxUInt(dx, m_nMaxError, 0, kSimplifyMaxErrorLimit);
    DDX_Text(dx, IDC_MAX_BRUSHES, m_nMaxBrushes);
    DDV_MinMaxUInt(dx, m_nMaxBrushes, kSimplifyMinBrushes, kSimplifyMaxBrushesLimit);
    if (!dx.m_bSaveAndValidate)
        OnSimplifyClicked();
}

void CStylePage::OnSimplifyClicked() {
    const bool on = IsDlgButtonChecked(this, IDC_SIMPLIFY);
    const bool fit = !IsDlgButtonChecked(this, IDC_BUDGET);
    const auto enable = [this](std::initializer_list<int> ids, bool enabled) {
        for (int id : ids)
            if (QWidget* control = GetDlgItem(this, id))
                control->setEnabled(enabled);
    };
    enable({IDC_FIT, IDC_BUDGET}, on);
    enable({IDC_RESERVE}, on && fit);
    enable({IDC_MAX_ERROR, IDC_MAX_BRUSHES}, on && !fit);
}

void CStylePage::LoadSimplify(const AppSettings& settings) {
    m_bSimplify = settings.Simplify != 0;
    m_nMaxError = static_cast<unsigned>(settings.SimplifyMaxError);
    m_nMaxBrushes = static_cast<unsigned>(settings.SimplifyMaxBrushes);
    m_bFit = settings.SimplifyFit != 0;
    m_nReserve = static_cast<unsigned>(settings.FitReserve);
    UpdateData(false);
}

void CStylePage::ApplySimplifyToSettings(AppSettings& settings) const {
    settings.Simplify = StoredFlag(m_bSimplify);
    settings.SimplifyMaxError = static_cast<std::int32_t>(m_nMaxError);
    settings.SimplifyMaxBrushes = static_cast<std::int32_t>(m_nMaxBrushes);
    settings.SimplifyFit = StoredFlag(m_bFit);
    settings.FitReserve = static_cast<std::int32_t>(m_nReserve);
}

CStylePage::StyleOptions CStylePage::Options() const {
    return {m_nHFactor,  m_nXSize,      m_nYSize, m_strSkyTexture, m_bSimplify,
            m_nMaxError, m_nMaxBrushes, m_bFit,   m_nReserve,      m_nGap};
}

void CStylePage::SetOptions(const StyleOptions& options) {
    m_nHFactor = options.hFactor;
    m_nXSize = options.xSize;
    m_nYSize = options.ySize;
    m_strSkyTexture = options.skyTexture;
    m_bSimplify = options.simplify;
    m_nMaxError = options.maxError;
    m_nMaxBrushes = options.maxBrushes;
    m_bFit = options.fit;
    m_nReserve = options.reserve;
    m_nGap = options.gap;
    UpdateData(false);
}

hw::SimplifyOptions CStylePage::SimplifyOptions() const {
    hw::SimplifyOptions options;
    if (m_bSimplify && !m_bFit) {
        options.maxError = m_nMaxError;
        options.maxBrushes = m_nMaxBrushes;
    }
    return options;
}

SplitStyle CStylePage::CheckedStyle() const {
    // In the export's order: "X style", then "\\ style", else "// style".
    if (IsDlgButtonChecked(this, IDC_CROSS_STYLE))
        return SplitStyle::Cross;
    if (IsDlgButtonChecked(this, IDC_BACKSLASH_STYLE))
        return SplitStyle::Backslash;
    return SplitStyle::Slash;
}

Orientation CStylePage::CheckedOrientation() const {
    if (IsDlgButtonChecked(this, IDC_CAVE))
        return Orientation::Cave;
    if (IsDlgButtonChecked(this, IDC_CEILING))
        return Orientation::Ceiling;
    return Orientation::Floor;
}

void CStylePage::OnOrientationClicked() {
    // The gap is a cave's alone; its value waits for one.
    if (QWidget* gap = GetDlgItem(this, IDC_GAP))
        gap->setEnabled(IsDlgButtonChecked(this, IDC_CAVE));
}

bool CStylePage::CheckOrientation(bool sealed, std::int64_t worldBound,
                                  const std::function<void()>& showPage) {
    const Orientation orientation = CheckedOrientation();
    const std::optional<std::string> problem =
        OrientationProblem(orientation, m_nGap, m_nHFactor, sealed, worldBound);
    if (!problem)
        return true;
    if (showPage)
        showPage();
    AfxMessageBox(this, QString::fromStdString(*problem), MessageIcon::Exclamation);
    const bool gapWrong =
        orientation == Orientation::Cave && (m_nGap < static_cast<unsigned>(kGapRange.min) ||
                                             m_nGap > static_cast<unsigned>(kGapRange.max));
    if (auto* edit = GetDlgItemAs<QLineEdit>(this, gapWrong ? IDC_GAP : IDC_H_FACTOR)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

void CStylePage::OnSizeKillFocus() {
    emit FiguresOutOfDate();
}

bool CStylePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box for another control of the dialog is what counts.
        // Another window coming to the front, a context menu opening, or the
        // page being put away (which asks for the figures itself) is no such
        // move, and a check there would only report the same value twice.
        // Nor is a move onto "Close" (closing takes nothing in, and a message
        // here would swallow the click) or onto "Done" (which checks the page
        // itself and would report the same value again).
        const QWidget* next = QApplication::focusWidget();
        const bool exempt = next && next->property(kNoLeaveCheckProperty).toBool();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            isVisible() && !exempt) {
            // The box first finishes losing the focus (an edit box drops its
            // selection then), so that a failed check's focus and selection,
            // put back into the box, are what stays.
            static_cast<QObject*>(watched)->event(event);
            OnSizeKillFocus();
            return true;
        }
    }
    return CChildDialog::eventFilter(watched, event);
}

void CStylePage::hideEvent(QHideEvent* event) {
    CChildDialog::hideEvent(event);
    if (isHidden())
        emit FiguresOutOfDate();
}

void CStylePage::showEvent(QShowEvent* event) {
    CChildDialog::showEvent(event);
    // Brought forward because a value failed its check while the page was
    // away: the focus goes to that box, its text selected.
    if (FailedControl())
        FocusFailedControl();
}

} // namespace hw
