#include "ui/CTexturesPage.h"

#include "platform/Platform.h"
#include "platform/StringTable.h"
#include "settings/OptionLimits.h"
#include "settings/TextureName.h"

#include <QLineEdit>

#include <cstdint>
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
};

} // namespace

CTexturesPage::CTexturesPage(AppSettings& settings, QWidget* parent)
    : CChildDialog(IDD, parent), m_settings(settings) {
    m_strFaceTexture = QString::fromStdString(m_settings.TextureFace);
    m_strSideTexture = QString::fromStdString(m_settings.TextureSide);
    m_strRedTexture = QString::fromStdString(m_settings.TextureRed);
    m_strGreenTexture = QString::fromStdString(m_settings.TextureGreen);
    m_strBlueTexture = QString::fromStdString(m_settings.TextureBlue);

    OnInitDialog();
}

bool CTexturesPage::OnInitDialog() {
    UpdateData(false);
    EnableToolTips(this);
    CheckDlgButton(this, IDC_CRAYSCALE, false);
    CheckDlgButton(this, IDC_BRIGHT, false);
    // Any stored method but 1 stands for "Crayscale".
    CheckDlgButton(
        this, m_settings.ColourMethod == kColourMethodBright ? IDC_BRIGHT : IDC_CRAYSCALE, true);
    for (const auto& [id, stored] : kSwitches)
        CheckDlgButton(this, id, m_settings.*stored != 0);
    return true;
}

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
}

void CTexturesPage::ApplyToSettings() {
    const std::pair<int, QString*> boxes[] = {
        {IDC_FACE_TEXTURE, &m_strFaceTexture}, {IDC_SIDE_TEXTURE, &m_strSideTexture},
        {IDC_RED_TEXTURE, &m_strRedTexture},   {IDC_GREEN_TEXTURE, &m_strGreenTexture},
        {IDC_BLUE_TEXTURE, &m_strBlueTexture},
    };
    for (const auto& [id, member] : boxes) {
        const QString text = GetDlgItemText(this, id);
        if (text.size() <= static_cast<int>(kMaxTextureNameLength))
            *member = text;
    }
    PublishToSettings();
}

bool CTexturesPage::CheckTextureNames(const std::function<void()>& showPage) {
    const std::pair<int, const char*> boxes[] = {
        {IDC_FACE_TEXTURE, "Face texture:"}, {IDC_SIDE_TEXTURE, "Side texture:"},
        {IDC_RED_TEXTURE, "Red:"},           {IDC_GREEN_TEXTURE, "Green:"},
        {IDC_BLUE_TEXTURE, "Blue:"},
    };
    for (const auto& [id, label] : boxes) {
        const std::string name = GetDlgItemText(this, id).toStdString();
        const char* problem = TextureNameProblem(name);
        if (problem == nullptr)
            continue;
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

CTexturesPage::TextureNames CTexturesPage::Names() const {
    return {m_strFaceTexture, m_strSideTexture, m_strRedTexture, m_strGreenTexture,
            m_strBlueTexture};
}

AppSettings CTexturesPage::AsShown(AppSettings settings) const {
    TakeButtons(settings);
    const std::pair<int, std::string*> boxes[] = {
        {IDC_FACE_TEXTURE, &settings.TextureFace}, {IDC_SIDE_TEXTURE, &settings.TextureSide},
        {IDC_RED_TEXTURE, &settings.TextureRed},   {IDC_GREEN_TEXTURE, &settings.TextureGreen},
        {IDC_BLUE_TEXTURE, &settings.TextureBlue},
    };
    for (const auto& [id, name] : boxes) {
        const QString text = GetDlgItemText(this, id);
        // A name over the limit counts as the one taken before, as in the export.
        if (text.size() <= static_cast<int>(kMaxTextureNameLength))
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
    CChildDialog::hideEvent(event);
    // Put away on its own (not with the whole dialog): take the boxes in and,
    // when they pass, publish.
    if (isHidden() && UpdateData(true))
        PublishToSettings();
}

} // namespace hw
