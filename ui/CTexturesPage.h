#pragma once
// The "Textures" page: texture names for top faces and sides, textures chosen
// by the dominant colour, the "Detail" flags and the colour method. It shows the
// persisted settings and publishes its state back into them.

#include "platform/CChildDialog.h"
#include "settings/AppSettings.h"
#include "ui/Resource.h"

#include <QString>

#include <functional>

namespace hw {

class CTexturesPage : public CChildDialog {
    Q_OBJECT
  public:
    static constexpr int IDD = IDD_TEXTURES_PAGE;

    explicit CTexturesPage(AppSettings& settings, QWidget* parent = nullptr);

    // Takes the five name boxes in (a name typed while the page is in front
    // counts too; a box over its limit keeps the name taken before, without a
    // message), then publishes the buttons and the names into the settings.
    void ApplyToSettings();
    // Whether the five names can stand in the map. When one cannot, showPage
    // brings the page to the front, a message names the box and says why,
    // and the box gets the focus with its text selected.
    bool CheckTextureNames(const std::function<void()>& showPage);
    // The colour method as the buttons show it, written into settings (with
    // neither button checked it stays as it is).
    void TakeColourMethod(AppSettings& settings) const;
    // The colour method and the check boxes as they stand, written into settings.
    void TakeButtons(AppSettings& settings) const;

    // The five names as last taken in, in the order of the page.
    struct TextureNames {
        QString face, side, red, green, blue;
        bool operator==(const TextureNames&) const = default;
    };
    TextureNames Names() const;
    // The settings as they would be published now: the buttons as they stand
    // and the names as typed (a name over its limit counting as the one taken
    // before), over settings.
    AppSettings AsShown(AppSettings settings) const;

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool OnInitDialog();
    // The buttons as they stand and the five names as the members hold them.
    void PublishToSettings();

    AppSettings& m_settings;
    QString m_strFaceTexture;
    QString m_strSideTexture;
    QString m_strRedTexture;
    QString m_strGreenTexture;
    QString m_strBlueTexture;
};

} // namespace hw
