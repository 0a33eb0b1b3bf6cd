#pragma once
// The "Textures" page: texture names for top faces and sides, textures chosen
// by the dominant colour, the "Detail" flags, the colour method, and the
// textures of steep and of high top faces. It shows the persisted settings and
// publishes its state back into them.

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

    // Takes the name and number boxes in (what is typed while the page is in
    // front counts too; a name over its limit or a number that fails its check
    // keeps the value taken before, without a message), then publishes the
    // buttons, the names and the numbers into the settings.
    void ApplyToSettings();
    // Whether the names can stand in the map (the steep and high ones only
    // while their rule is on). When one cannot, showPage brings the page to
    // the front, a message names the box and says why, and the box gets the
    // focus with its text selected.
    bool CheckTextureNames(const std::function<void()>& showPage);
    // Takes the angle and the height in, checking them as the page's boxes are
    // checked (each only while its rule is on). On a failure the standard
    // message names the range, showPage brings the page to the front and the
    // box gets the focus with its text selected.
    bool CheckGroundNumbers(const std::function<void()>& showPage);
    // The colour method as the buttons show it, written into settings (with
    // neither button checked it stays as it is).
    void TakeColourMethod(AppSettings& settings) const;
    // The colour method and the check boxes as they stand, written into settings.
    void TakeButtons(AppSettings& settings) const;

    // The names as last taken in, in the order of the page.
    struct TextureNames {
        QString face, side, red, green, blue, steep, high;
        bool operator==(const TextureNames&) const = default;
    };
    TextureNames Names() const;
    // The settings as they would be published now: the buttons as they stand
    // and the names as typed (a name over its limit counting as the one taken
    // before, and a number likewise), over settings.
    AppSettings AsShown(AppSettings settings) const;

  signals:
    // The page was put away with a box that failed its check (its message has
    // been shown): whoever shows the page brings it back.
    void TakeInFailed();

  protected:
    void DoDataExchange(CDataExchange& dx) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool OnInitDialog();
    // The buttons as they stand, and the names and numbers as the members hold them.
    void PublishToSettings();
    // The angle and the height, each checked only while its rule is on.
    void ExchangeGroundNumbers(CDataExchange& dx);
    // The texture and number boxes of a rule are greyed while it is off.
    void OnGroundRuleClicked();

    AppSettings& m_settings;
    QString m_strFaceTexture;
    QString m_strSideTexture;
    QString m_strRedTexture;
    QString m_strGreenTexture;
    QString m_strBlueTexture;
    QString m_strSteepTexture;
    unsigned m_nSteepAngle = kDefaultSteepAngle;
    QString m_strHighTexture;
    unsigned m_nHighAbove = kDefaultHighAbove;
};

} // namespace hw
