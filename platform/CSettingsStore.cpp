/*
 * Keeps named integers and texts in a QSettings object that the class owns. Reads and writes alike
 * turn their name into a path inside one group through Key, so they agree on where a value lives.
 * Reads look at the type the stored value comes back with and answer nullopt for a missing or
 * unfitting one, while Flush pushes pending writes out and reports the outcome.
 */
#include "platform/CSettingsStore.h"

#include <QDir>
#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <limits>

namespace hw {

namespace {

QString Key(const std::string& name) {
    return QString::fromLatin1(kSettingsSection) + QLatin1Char('/') + QString::fromStdString(name);
}

// A stored 32-bit value, signed or unsigned, read back as the record's int.
std::optional<std::int32_t> FromWide(qlonglong value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    // Values above the signed range keep their 32 bits: 4294967295 comes back as -1, while -5
    // passes through the unsigned cast and is -5 again.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

CSettingsStore::CSettingsStore(const QString& organisation, const QString& application)
    : m_pSettings(std::make_unique<QSettings>(organisation, application)) {}

CSettingsStore::CSettingsStore(const QString& iniFilePath)
    : m_pSettings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
CSettingsStore::~CSettingsStore() = default;

std::optional<std::int32_t> CSettingsStore::ReadInt(const std::string& name) {
    const QVariant value = m_pSettings->value(Key(name));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FromWide(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong wide = value.toULongLong();
        // Tested before the cast to signed: the largest 64-bit value would turn into -1 there and
        // pass FromWide's range check.
        if (wide > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return FromWide(static_cast<qlonglong>(wide));
    }
    case QMetaType::QString: {
        // Text files keep every value as text; a number written there reads back so.
        bool ok = false;
        const qlonglong wide = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? FromWide(wide) : std::nullopt;
    }
    // A missing name gives an invalid QVariant, which ends up here too.
    default:
        return std::nullopt;
    }
}

std::optional<std::string> CSettingsStore::ReadString(const std::string& name) {
    const QVariant value = m_pSettings->value(Key(name));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

void CSettingsStore::WriteInt(const std::string& name, std::int32_t value) {
    m_pSettings->setValue(Key(name), static_cast<int>(value));
}

void CSettingsStore::WriteString(const std::string& name, const std::string& value) {
    m_pSettings->setValue(Key(name), QString::fromStdString(value));
}

bool CSettingsStore::Flush() {
    m_pSettings->sync();
    return m_pSettings->status() == QSettings::NoError;
}

std::string CSettingsStore::Location() const {
    // As the user's system writes it: C:\Users\..., or the registry key.
    return QDir::toNativeSeparators(m_pSettings->fileName()).toStdString();
}

} // namespace hw
