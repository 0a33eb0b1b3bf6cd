#pragma once
// The settings record's store on QSettings: one group "Settings" below the
// organisation and the application, integers kept as integers and texts as
// texts. On Windows that is the per-user registry key
// Software\<organisation>\<application>\Settings.

#include "settings/AppSettings.h"

#include <QString>

#include <memory>

class QSettings;

namespace hw {

inline constexpr const char* kRegistryKey = "Pellmoor";
inline constexpr const char* kSettingsSection = "Settings";

class CSettingsStore final : public ISettingsStore {
  public:
    // The user's own store of that organisation and application.
    CSettingsStore(const QString& organisation, const QString& application);
    // A store in an INI file of its own (tests, never the user's store).
    explicit CSettingsStore(const QString& iniFilePath);
    ~CSettingsStore() override;
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    std::optional<std::int32_t> ReadInt(const std::string& name) override;
    std::optional<std::string> ReadString(const std::string& name) override;
    void WriteInt(const std::string& name, std::int32_t value) override;
    void WriteString(const std::string& name, const std::string& value) override;

    // Writes pending changes out now (they are also written on destruction);
    // false when they could not be written.
    bool Flush() override;
    std::string Location() const override;

  private:
    std::unique_ptr<QSettings> m_pSettings;
};

} // namespace hw
