/*
 * Moves the texture options between the page's controls, its members and the AppSettings object it
 * was given, which must outlive the page. The constructor copies settings into members and members
 * into boxes. There are two ways back: the checked exchange when the page is hidden, which reports
 * a bad box and then publishes nothing, and the lenient reading in ApplyToSettings and AsShown,
 * which passes over a bad value and keeps an earlier one. The check boxes and colour buttons have
 * no members, so their state is read from the controls whenever settings are written.
 */
#include "ui/CTexturesPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"
#include "settings/WholeNumber.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace hw {

namespace {

// The check boxes and the stored switches they show.
constexpr std::pair<int, std::int32_t AppSettings::*> kSwitches[] = {
    {IDC_TEXTURES_BY_COLOUR, &AppSettings::TextureByColour},
    {IDC_DETAIL_FACE, &AppSettings::DetailFace},
    {IDC_DETAIL_RED, &AppSettings::DetailRed},
    {IDC_DETAIL_GREEN, &AppSettings::DetailGreen},
    {IDC_DETAIL_BLUE, &AppSettings::DetailBlue},
    {IDC_STEEP, &AppSettings::TextureBySlope},
    {IDC_HIGH, &AppSettings::TextureByHeight},
};

// A ground rule's check box and the boxes it greys.
struct GroundRuleBoxes {
    int check, texture, number;
};
// The constructor connects the check boxes listed here and OnGroundRuleClicked greys the boxes
// beside them, so both follow this one table.
constexpr GroundRuleBoxes kGroundRules[] = {
    {IDC_STEEP, IDC_STEEP_TEXTURE, IDC_STEEP_ANGLE},
    {IDC_HIGH, IDC_HIGH_TEXTURE, IDC_HIGH_ABOVE},
};

// A number box's value if it passes the box's check, as the export would take it.
std::optional<unsigned> TypedNumber(const QWidget* page, int id, const OptionRange& range) {
    // Text that does not parse and a number outside the range both give nullopt, and the caller
    // chooses what to fall back on. The limits are compared as unsigned, so a range passed here
    // must not go below zero.
    const std::optional<std::uint32_t> value =
        ParseWholeNumber(GetDlgItemText(page, id).toStdString());
    if (!value || *value < static_cast<std::uint32_t>(range.min) ||
        *value > static_cast<std::uint32_t>(range.max))
        return std::nullopt;
    return *value;
}

} // namespace

CTexturesPage::CTexturesPage(AppSettings& settings, QWidget* parent)
    : CChildDialog(IDD, parent), m_settings(settings) {
    // The members must be filled before OnInitDialog runs, because its UpdateData(false) copies
    // them into the boxes.
    m_strFaceTexture = QString::fromStdString(m_settings.TextureFace);
    m_strSideTexture = QString::fromStdString(m_settings.TextureSide);
    m_strRedTexture = QString::fromStdString(m_settings.TextureRed);
    m_strGreenTexture = QString::fromStdString(m_settings.TextureGreen);
    m_strBlueTexture = QString::fromStdString(m_settings.TextureBlue);
    m_strSteepTexture = QString::fromStdString(m_settings.TextureSteep);
    m_nSteepAngle = static_cast<unsigned>(m_settings.SteepAngle);
    m_strHighTexture = QString::fromStdString(m_settings.TextureHigh);
    m_nHighAbove = static_cast<unsigned>(m_settings.HighAbove);

    // The handlers are connected before the boxes get their stored state, so setting that state
    // may already call them. This does no harm: the handler only reads the check boxes and enables
    // or greys the others.
    for (const GroundRuleBoxes& rule : kGroundRules) {
        if (auto* check = GetDlgItemAs<QAbstractButton>(this, rule.check))
            connect(check, &QAbstractButton::toggled, this, [this] { OnGroundRuleClicked(); });
    }
    OnInitDialog();
}

bool CTexturesPage::OnInitDialog() {
    UpdateData(false);
    EnableToolTips(this);
    // Both buttons are cleared first, so that only the one for the stored method is checked
    // afterwards.
    CheckDlgButton(this, IDC_CRAYSCALE, false);
    CheckDlgButton(this, IDC_BRIGHT, false);
    // Any stored method but 1 stands for "Crayscale".
    CheckDlgButton(
        this, m_settings.ColourMethod == kColourMethodBright ? IDC_BRIGHT : IDC_CRAYSCALE, true);
    // Each entry pairs a control with a pointer to an AppSettings member. A stored value other
    // than 0 counts as on.
    for (const auto& [id, stored] : kSwitches)
        CheckDlgButton(this, id, m_settings.*stored != 0);
    // Qt sends toggled only when the state changes. A rule stored as off may find its box
    // unchecked already and send nothing, so without this call its texture and number boxes could
    // stay enabled.
    OnGroundRuleClicked();
    return true;
}

// Works both rules out afresh from their check boxes instead of using the signal's argument, so
// one handler serves either box and OnInitDialog can call it directly.
void CTexturesPage::OnGroundRuleClicked() {
    for (const GroundRuleBoxes& rule : kGroundRules) {
        const bool on = IsDlgButtonChecked(this, rule.check);
        for (int id : {rule.texture, rule.number})
            if (QWidget* box = GetDlgItem(this, id))
                box->setEnabled(on);
    }
}

// Runs in both directions: members to boxes when the page is filled, boxes to members when it is
// taken in. Each length check directly follows the exchange of its own box, so a failure is tied
// to the right control; keep the pairs together when adding a box.
void CTexturesPage::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_FACE_TEXTURE, m_strFaceTexture);
    DDV_MaxChars(dx, m_strFaceTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_SIDE_TEXTURE, m_strSideTexture);
    DDV_MaxChars(dx, m_strSideTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_RED_TEXTURE, m_strRedTexture);
    DDV_MaxChars(dx, m_strRedTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_GREEN_TEXTURE, m_strGreenTexture);
    DDV_MaxChars(dx, m_strGreenTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_BLUE_TEXTURE, m_strBlueTexture);
    DDV_MaxChars(dx, m_strBlueTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_STEEP_TEXTURE, m_strSteepTexture);
    DDV_MaxChars(dx, m_strSteepTexture, static_cast<int>(kMaxTextureNameLength));
    DDX_Text(dx, IDC_HIGH_TEXTURE, m_strHighTexture);
    DDV_MaxChars(dx, m_strHighTexture, static_cast<int>(kMaxTextureNameLength));
    ExchangeGroundNumbers(dx);
}

// Shared by the full exchange and by CheckGroundNumbers, so the angle and the height follow the
// same rules on both paths.
void CTexturesPage::ExchangeGroundNumbers(CDataExchange& dx) {
    // A greyed box waits for its rule: what it holds is not checked until
    // the rule is switched on again.
    const auto exchange = [&](int check, int id, unsigned& member, const OptionRange& range) {
        // The test applies only when saving. When the page is filled, the number of a rule that is
        // off is still written into its greyed box.
        if (dx.m_bSaveAndValidate && !IsDlgButtonChecked(this, check))
            return;
        // A value out of range never reaches the member.
        unsigned value = member;
        DDX_Text(dx, id, value);
        DDV_MinMaxUInt(dx, value, static_cast<unsigned>(range.min),
                       static_cast<unsigned>(range.max));
        // Failed speaks for the whole exchange, not for this box alone. After a texture name has
        // failed its check, the numbers exchanged later keep their former values too, even if they
        // are good.
        if (!dx.Failed())
            member = value;
    };
    exchange(IDC_STEEP, IDC_STEEP_ANGLE, m_nSteepAngle, kSteepAngleRange);
    exchange(IDC_HIGH, IDC_HIGH_ABOVE, m_nHighAbove, kHighAboveRange);
}

// Uses an exchange of its own instead of UpdateData, so only the two numbers are checked and a bad
// texture name cannot make it fail.
bool CTexturesPage::CheckGroundNumbers(const std::function<void()>& showPage) {
    CDataExchange dx(this, true);
    ExchangeGroundNumbers(dx);
    if (!dx.Failed())
        return true;
    // The page has to come to the front before the focus is set, since a hidden box cannot take
    // it. An empty showPage is allowed and skips this step.
    if (showPage)
        showPage();
    if (auto* edit = qobject_cast<QLineEdit*>(dx.LastControl())) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

// Reads the boxes one by one instead of calling UpdateData, so nothing is reported and the call
// cannot fail; it always ends by publishing.
void CTexturesPage::ApplyToSettings() {
    const std::pair<int, QString*> boxes[] = {
        {IDC_FACE_TEXTURE, &m_strFaceTexture}, {IDC_SIDE_TEXTURE, &m_strSideTexture},
        {IDC_RED_TEXTURE, &m_strRedTexture},   {IDC_GREEN_TEXTURE, &m_strGreenTexture},
        {IDC_BLUE_TEXTURE, &m_strBlueTexture}, {IDC_STEEP_TEXTURE, &m_strSteepTexture},
        {IDC_HIGH_TEXTURE, &m_strHighTexture},
    };
    // Each name is judged alone: one that is too long keeps its old member while the others are
    // still taken in.
    for (const auto& [id, member] : boxes) {
        const QString text = GetDlgItemText(this, id);
        if (text.size() <= static_cast<int>(kMaxTextureNameLength))
            *member = text;
    }
    // TypedNumber does not look at the rule's check box. A good number in a greyed box is
    // therefore taken in here, whereas ExchangeGroundNumbers would skip it.
    if (const auto angle = TypedNumber(this, IDC_STEEP_ANGLE, kSteepAngleRange))
        m_nSteepAngle = *angle;
    if (const auto above = TypedNumber(this, IDC_HIGH_ABOVE, kHighAboveRange))
        m_nHighAbove = *above;
    PublishToSettings();
}

// Checks the text in the boxes, not the members, so it also covers what has been typed but not yet
// taken in. It stops at the first bad name; a second one is reported only on the next call.
bool CTexturesPage::CheckTextureNames(const std::function<void()>& showPage) {
    const std::pair<int, const char*> boxes[] = {
        {IDC_FACE_TEXTURE, "Face texture:"}, {IDC_SIDE_TEXTURE, "Side texture:"},
        {IDC_RED_TEXTURE, "Red:"},           {IDC_GREEN_TEXTURE, "Green:"},
        {IDC_BLUE_TEXTURE, "Blue:"},         {IDC_STEEP_TEXTURE, "Steep"},
        {IDC_HIGH_TEXTURE, "High"},
    };
    for (const auto& [id, label] : boxes) {
        // A rule that is off writes its texture nowhere.
        const bool unused = (id == IDC_STEEP_TEXTURE && !IsDlgButtonChecked(this, IDC_STEEP)) ||
                            (id == IDC_HIGH_TEXTURE && !IsDlgButtonChecked(this, IDC_HIGH));
        if (unused)
            continue;
        // TextureNameProblem gives nullptr for a usable name, otherwise a phrase that completes
        // the sentence "this one ..." in the message below.
        const std::string name = GetDlgItemText(this, id).toStdString();
        const char* problem = TextureNameProblem(name);
        if (problem == nullptr)
            continue;
        // Shown before the message, so the user can see the box that the message names.
        if (showPage)
            showPage();
        AfxMessageBox(this,
                      QStringLiteral("Please enter a texture name that can stand in the map in "
                                     "\"%1\": this one %2.")
                          .arg(QString::fromLatin1(label), QString::fromLatin1(problem)),
                      MessageIcon::Exclamation);
        if (auto* edit = GetDlgItemAs<QLineEdit>(this, id)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return false;
    }
    return true;
}

void CTexturesPage::TakeColourMethod(AppSettings& settings) const {
    if (IsDlgButtonChecked(this, IDC_CRAYSCALE))
        settings.ColourMethod = kColourMethodCrayscale;
    if (IsDlgButtonChecked(this, IDC_BRIGHT))
        settings.ColourMethod = kColourMethodBright;
}

void CTexturesPage::TakeButtons(AppSettings& settings) const {
    TakeColourMethod(settings);
    for (const auto& [id, stored] : kSwitches)
        settings.*stored = StoredFlag(IsDlgButtonChecked(this, id));
}

// The struct is filled by position. All its fields are QStrings, so a swapped pair would still
// compile; keep this order equal to the declaration's.
CTexturesPage::TextureNames CTexturesPage::Names() const {
    return {m_strFaceTexture, m_strSideTexture,  m_strRedTexture, m_strGreenTexture,
            m_strBlueTexture, m_strSteepTexture, m_strHighTexture};
}

// Works on its own copy of the settings and changes neither the members nor m_settings, so it can
// be called at any time to see what the page would give.
AppSettings CTexturesPage::AsShown(AppSettings settings) const {
    TakeButtons(settings);
    const std::pair<int, std::string*> boxes[] = {
        {IDC_FACE_TEXTURE, &settings.TextureFace}, {IDC_SIDE_TEXTURE, &settings.TextureSide},
        {IDC_RED_TEXTURE, &settings.TextureRed},   {IDC_GREEN_TEXTURE, &settings.TextureGreen},
        {IDC_BLUE_TEXTURE, &settings.TextureBlue}, {IDC_STEEP_TEXTURE, &settings.TextureSteep},
        {IDC_HIGH_TEXTURE, &settings.TextureHigh},
    };
    for (const auto& [id, name] : boxes) {
        const QString text = GetDlgItemText(this, id);
        // A name over the limit counts as the one taken before, as in the export.
        if (text.size() <= static_cast<int>(kMaxTextureNameLength))
            *name = text.toStdString();
    }
    // A number that cannot be used falls back on the page's member, while a name over the limit
    // leaves the text that came in with the settings argument.
    settings.SteepAngle = static_cast<std::int32_t>(
        TypedNumber(this, IDC_STEEP_ANGLE, kSteepAngleRange).value_or(m_nSteepAngle));
    settings.HighAbove = static_cast<std::int32_t>(
        TypedNumber(this, IDC_HIGH_ABOVE, kHighAboveRange).value_or(m_nHighAbove));
    return settings;
}

// Reads only the buttons from the controls; names and numbers come from the members. Callers
// therefore take the boxes in first, or the settings would get the values from before the last
// edit.
void CTexturesPage::PublishToSettings() {
    TakeButtons(m_settings);
    m_settings.TextureFace = m_strFaceTexture.toStdString();
    m_settings.TextureSide = m_strSideTexture.toStdString();
    m_settings.TextureRed = m_strRedTexture.toStdString();
    m_settings.TextureGreen = m_strGreenTexture.toStdString();
    m_settings.TextureBlue = m_strBlueTexture.toStdString();
    m_settings.TextureSteep = m_strSteepTexture.toStdString();
    m_settings.SteepAngle = static_cast<std::int32_t>(m_nSteepAngle);
    m_settings.TextureHigh = m_strHighTexture.toStdString();
    m_settings.HighAbove = static_cast<std::int32_t>(m_nHighAbove);
}

// Qt sends a hide event also when a parent window goes away, but isHidden is true only if the page
// itself was hidden. Closing the whole dialog therefore checks and publishes nothing here.
void CTexturesPage::hideEvent(QHideEvent* event) {
    CChildDialog::hideEvent(event);
    // Put away on its own (not with the whole dialog): take the boxes in and,
    // when they pass, publish.
    if (!isHidden())
        return;
    // A failed check leaves the settings untouched. The signal lets the owner show the page again,
    // and showEvent then puts the focus on the failed box.
    if (UpdateData(true))
        PublishToSettings();
    else
        emit TakeInFailed();
}

void CTexturesPage::showEvent(QShowEvent* event) {
    CChildDialog::showEvent(event);
    // Brought back because a box failed its check as the page was put away.
    if (FailedControl())
        FocusFailedControl();
}

} // namespace hw
