#include "ui/CStylePage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>

CStylePage::CStylePage(QWidget* parent) : hw::CChildDialog(IDD, parent) {
    for (int id : {hw::IDC_X_SIZE, hw::IDC_Y_SIZE}) {
        if (QWidget* box = hw::GetDlgItem(this, id))
            box->installEventFilter(this);
    }
    // Sealing changes the brush count and the map's size.
    if (auto* seal = hw::GetDlgItemAs<QCheckBox>(this, hw::IDC_SEAL))
        connect(seal, &QCheckBox::toggled, this, [this] { emit FiguresOutOfDate(); });
    if (auto* check = hw::GetDlgItemAs<QAbstractButton>(this, hw::IDC_SIMPLIFY))
        connect(check, &QAbstractButton::toggled, this, [this] { OnSimplifyClicked(); });
    OnInitDialog();
}

void CStylePage::ShowSealSettings(const hw::AppSettings& settings) {
    hw::CheckDlgButton(this, hw::IDC_SEAL, settings.SealInSkyBox != 0);
    m_strSkyTexture = QString::fromStdString(settings.TextureSky);
    hw::SetDlgItemText(this, hw::IDC_SKY_TEXTURE, m_strSkyTexture);
}

void CStylePage::ApplySealToSettings(hw::AppSettings& settings) {
    const QString typed = hw::GetDlgItemText(this, hw::IDC_SKY_TEXTURE);
    if (typed.size() <= static_cast<qsizetype>(hw::kMaxTextureNameLength))
        m_strSkyTexture = typed;
    settings.SealInSkyBox = hw::StoredFlag(SealChecked());
    settings.TextureSky = m_strSkyTexture.toStdString();
}

bool CStylePage::SealChecked() const {
    return hw::IsDlgButtonChecked(this, hw::IDC_SEAL);
}

bool CStylePage::CheckSkyTexture(const std::function<void()>& showPage) {
    const char* problem =
        hw::TextureNameProblem(hw::GetDlgItemText(this, hw::IDC_SKY_TEXTURE).toStdString());
    if (problem == nullptr)
        return true;
    if (showPage)
        showPage();
    hw::AfxMessageBox(this,
                      QStringLiteral("Please enter a texture name that can stand in the map in "
                                     "\"%1\": this one %2.")
                          .arg(QStringLiteral("Sky:"), QString::fromLatin1(problem)),
                      hw::MessageIcon::Exclamation);
    if (auto* edit = hw::GetDlgItemAs<QLineEdit>(this, hw::IDC_SKY_TEXTURE)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

bool CStylePage::OnInitDialog() {
    UpdateData(false);
    hw::CheckDlgButton(this, hw::IDC_CROSS_STYLE, true);
    hw::EnableToolTips(this);
    return true;
}

void CStylePage::DoDataExchange(hw::CDataExchange& dx) {
    hw::DDX_Text(dx, hw::IDC_H_FACTOR, m_nHFactor);
    hw::DDV_MinMaxUInt(dx, m_nHFactor, hw::kHFactorRange.min, hw::kHFactorRange.max);
    hw::DDX_Text(dx, hw::IDC_X_SIZE, m_nXSize);
    hw::DDV_MinMaxUInt(dx, m_nXSize, hw::kCellSizeRange.min, hw::kCellSizeRange.max);
    hw::DDX_Text(dx, hw::IDC_Y_SIZE, m_nYSize);
    hw::DDV_MinMaxUInt(dx, m_nYSize, hw::kCellSizeRange.min, hw::kCellSizeRange.max);
    hw::DDX_Text(dx, hw::IDC_SKY_TEXTURE, m_strSkyTexture);
    hw::DDV_MaxChars(dx, m_strSkyTexture, static_cast<int>(hw::kMaxTextureNameLength));
    if (dx.m_bSaveAndValidate)
        m_bSimplify = hw::IsDlgButtonChecked(this, hw::IDC_SIMPLIFY);
    else
        hw::CheckDlgButton(this, hw::IDC_SIMPLIFY, m_bSimplify);
    // The boxes are greyed while "Simplify" is off; their values wait for it.
    hw::DDX_Text(dx, hw::IDC_MAX_ERROR, m_nMaxError);
    hw::DDV_MinMaxUInt(dx, m_nMaxError, 0, hw::kSimplifyMaxErrorLimit);
    hw::DDX_Text(dx, hw::IDC_MAX_BRUSHES, m_nMaxBrushes);
    hw::DDV_MinMaxUInt(dx, m_nMaxBrushes, hw::kSimplifyMinBrushes, hw::kSimplifyMaxBrushesLimit);
    if (!dx.m_bSaveAndValidate)
        OnSimplifyClicked();
}

void CStylePage::OnSimplifyClicked() {
    const bool on = hw::IsDlgButtonChecked(this, hw::IDC_SIMPLIFY);
    for (int id : {hw::IDC_MAX_ERROR, hw::IDC_MAX_BRUSHES})
        if (QWidget* box = hw::GetDlgItem(this, id))
            box->setEnabled(on);
}

void CStylePage::LoadSimplify(const hw::AppSettings& settings) {
    m_bSimplify = settings.Simplify != 0;
    m_nMaxError = static_cast<unsigned>(settings.SimplifyMaxError);
    m_nMaxBrushes = static_cast<unsigned>(settings.SimplifyMaxBrushes);
    UpdateData(false);
}

void CStylePage::ApplySimplifyToSettings(hw::AppSettings& settings) const {
    settings.Simplify = hw::StoredFlag(m_bSimplify);
    settings.SimplifyMaxError = static_cast<std::int32_t>(m_nMaxError);
    settings.SimplifyMaxBrushes = static_cast<std::int32_t>(m_nMaxBrushes);
}

CStylePage::StyleOptions CStylePage::Options() const {
    return {m_nHFactor,  m_nXSize,    m_nYSize,     m_strSkyTexture,
            m_bSimplify, m_nMaxError, m_nMaxBrushes};
}

void CStylePage::SetOptions(const StyleOptions& options) {
    m_nHFactor = options.hFactor;
    m_nXSize = options.xSize;
    m_nYSize = options.ySize;
    m_strSkyTexture = options.skyTexture;
    m_bSimplify = options.simplify;
    m_nMaxError = options.maxError;
    m_nMaxBrushes = options.maxBrushes;
    UpdateData(false);
}

hw::SimplifyOptions CStylePage::SimplifyOptions() const {
    hw::SimplifyOptions options;
    if (m_bSimplify) {
        options.maxError = m_nMaxError;
        options.maxBrushes = m_nMaxBrushes;
    }
    return options;
}

hw::SplitStyle CStylePage::CheckedStyle() const {
    // In the export's order: "X style", then "\\ style", else "// style".
    if (hw::IsDlgButtonChecked(this, hw::IDC_CROSS_STYLE))
        return hw::SplitStyle::Cross;
    if (hw::IsDlgButtonChecked(this, hw::IDC_BACKSLASH_STYLE))
        return hw::SplitStyle::Backslash;
    return hw::SplitStyle::Slash;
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
    return hw::CChildDialog::eventFilter(watched, event);
}

void CStylePage::hideEvent(QHideEvent* event) {
    hw::CChildDialog::hideEvent(event);
    if (isHidden())
        emit FiguresOutOfDate();
}

void CStylePage::showEvent(QShowEvent* event) {
    hw::CChildDialog::showEvent(event);
    // Brought forward because a value failed its check while the page was
    // away: the focus goes to that box, its text selected.
    if (FailedControl())
        FocusFailedControl();
}
