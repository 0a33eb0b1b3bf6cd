#include "ui/CTexturesPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"

#include <QLineEdit>

#include <cstdint>
#include <string>
#include <utility>

namespace {

// The check boxes and the stored switches they show.
constexpr std::pair<int, std::int32_t hw::AppSettings::*> kSwitches[] = {
    {hw::IDC_TEXTURES_BY_COLOUR, &hw::AppSettings::TextureByColour},
    {hw::IDC_DETAIL_FACE, &hw::AppSettings::DetailFace},
    {hw::IDC_DETAIL_RED, &hw::AppSettings::DetailRed},
    {hw::IDC_DETAIL_GREEN, &hw::AppSettings::DetailGreen},
    {hw::IDC_DETAIL_BLUE, &hw::AppSettings::DetailBlue},
};

} // namespace

CTexturesPage::CTexturesPage(hw::AppSettings& settings, QWidget* parent)
    : hw::CChildDialog(IDD, parent), m_settings(settings) {
    m_strFaceTexture = QString::fromStdString(m_settings.TextureFace);
    m_strSideTexture = QString::fromStdString(m_settings.TextureSide);
    m_strRedTexture = QString::fromStdString(m_settings.TextureRed);
    m_strGreenTexture = QString::fromStdString(m_settings.TextureGreen);
    m_strBlueTexture = QString::fromStdString(m_settings.TextureBlue);

    OnInitDialog();
}

bool CTexturesPage::OnInitDialog() {
    UpdateData(false);
    hw::EnableToolTips(this);
    hw::CheckDlgButton(this, hw::IDC_CRAYSCALE, false);
    hw::CheckDlgButton(this, hw::IDC_BRIGHT, false);
    // Any stored method but 1 stands for "Crayscale".
    hw::CheckDlgButton(this,
                       m_settings.ColourMethod == hw::kColourMethodBright ? hw::IDC_BRIGHT
                                                                          : hw::IDC_CRAYSCALE,
                       true);
    for (const auto& [id, stored] : kSwitches)
        hw::CheckDlgButton(this, id, m_settings.*stored != 0);
    return true;
}

void CTexturesPage::DoDataExchange(hw::CDataExchange& dx) {
    hw::DDX_Text(dx, hw::IDC_FACE_TEXTURE, m_strFaceTexture);
    hw::DDV_MaxChars(dx, m_strFaceTexture, static_cast<int>(hw::kMaxTextureNameLength));
    hw::DDX_Text(dx, hw::IDC_SIDE_TEXTURE, m_strSideTexture);
    hw::DDV_MaxChars(dx, m_strSideTexture, static_cast<int>(hw::kMaxTextureNameLength));
    hw::DDX_Text(dx, hw::IDC_RED_TEXTURE, m_strRedTexture);
    hw::DDV_MaxChars(dx, m_strRedTexture, static_cast<int>(hw::kMaxTextureNameLength));
    hw::DDX_Text(dx, hw::IDC_GREEN_TEXTURE, m_strGreenTexture);
    hw::DDV_MaxChars(dx, m_strGreenTexture, static_cast<int>(hw::kMaxTextureNameLength));
    hw::DDX_Text(dx, hw::IDC_BLUE_TEXTURE, m_strBlueTexture);
    hw::DDV_MaxChars(dx, m_strBlueTexture, static_cast<int>(hw::kMaxTextureNameLength));
}

void CTexturesPage::ApplyToSettings() {
    const std::pair<int, QString*> boxes[] = {
        {hw::IDC_FACE_TEXTURE, &m_strFaceTexture}, {hw::IDC_SIDE_TEXTURE, &m_strSideTexture},
        {hw::IDC_RED_TEXTURE, &m_strRedTexture},   {hw::IDC_GREEN_TEXTURE, &m_strGreenTexture},
        {hw::IDC_BLUE_TEXTURE, &m_strBlueTexture},
    };
    for (const auto& [id, member] : boxes) {
        const QString text = hw::GetDlgItemText(this, id);
        if (text.size() <= static_cast<int>(hw::kMaxTextureNameLength))
            *member = text;
    }
    PublishToSettings();
}

bool CTexturesPage::CheckTextureNames(const std::function<void()>& showPage) {
    const std::pair<int, const char*> boxes[] = {
        {hw::IDC_FACE_TEXTURE, "Face texture:"}, {hw::IDC_SIDE_TEXTURE, "Side texture:"},
        {hw::IDC_RED_TEXTURE, "Red:"},           {hw::IDC_GREEN_TEXTURE, "Green:"},
        {hw::IDC_BLUE_TEXTURE, "Blue:"},
    };
    for (const auto& [id, label] : boxes) {
        const std::string name = hw::GetDlgItemText(this, id).toStdString();
        const char* problem = hw::TextureNameProblem(name);
        if (problem == nullptr)
            continue;
        if (showPage)
            showPage();
        hw::AfxMessageBox(this,
                          QStringLiteral("Please enter a texture name that can stand in the map in "
                                         "\"%1\": this one %2.")
                              .arg(QString::fromLatin1(label), QString::fromLatin1(problem)),
                          hw::MessageIcon::Exclamation);
        if (auto* edit = hw::GetDlgItemAs<QLineEdit>(this, id)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return false;
    }
    return true;
}

void CTexturesPage::TakeColourMethod(hw::AppSettings& settings) const {
    if (hw::IsDlgButtonChecked(this, hw::IDC_CRAYSCALE))
        settings.ColourMethod = hw::kColourMethodCrayscale;
    if (hw::IsDlgButtonChecked(this, hw::IDC_BRIGHT))
        settings.ColourMethod = hw::kColourMethodBright;
}

void CTexturesPage::TakeButtons(hw::AppSettings& settings) const {
    TakeColourMethod(settings);
    for (const auto& [id, stored] : kSwitches)
        settings.*stored = hw::StoredFlag(hw::IsDlgButtonChecked(this, id));
}

CTexturesPage::TextureNames CTexturesPage::Names() const {
    return {m_strFaceTexture, m_strSideTexture, m_strRedTexture, m_strGreenTexture,
            m_strBlueTexture};
}

hw::AppSettings CTexturesPage::AsShown(hw::AppSettings settings) const {
    TakeButtons(settings);
    const std::pair<int, std::string*> boxes[] = {
        {hw::IDC_FACE_TEXTURE, &settings.TextureFace},
        {hw::IDC_SIDE_TEXTURE, &settings.TextureSide},
        {hw::IDC_RED_TEXTURE, &settings.TextureRed},
        {hw::IDC_GREEN_TEXTURE, &settings.TextureGreen},
        {hw::IDC_BLUE_TEXTURE, &settings.TextureBlue},
    };
    for (const auto& [id, name] : boxes) {
        const QString text = hw::GetDlgItemText(this, id);
        // A name over the limit counts as the one taken before, as in the export.
        if (text.size() <= static_cast<int>(hw::kMaxTextureNameLength))
            *name = text.toStdString();
    }
    return settings;
}

void CTexturesPage::PublishToSettings() {
    TakeButtons(m_settings);
    m_settings.TextureFace = m_strFaceTexture.toStdString();
    m_settings.TextureSide = m_strSideTexture.toStdString();
    m_settings.TextureRed = m_strRedTexture.toStdString();
    m_settings.TextureGreen = m_strGreenTexture.toStdString();
    m_settings.TextureBlue = m_strBlueTexture.toStdString();
}

void CTexturesPage::hideEvent(QHideEvent* event) {
    hw::CChildDialog::hideEvent(event);
    // Put away on its own (not with the whole dialog): take the boxes in and,
    // when they pass, publish.
    if (isHidden() && UpdateData(true))
        PublishToSettings();
}
