#include "shell/ModuleBackup.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>

#include "backup/BackupStore.h"
#include "control/DeviceController.h"
#include "log/LogWriter.h"
#include "serial/AdapterSerial.h"
#include "shell/AppErrorReport.h"
#include "shell/EditHistory.h"
#include "shell/ModuleConnection.h"
#include "shell/ToolSettings.h"
#include "shell/UserQuestions.h"

bool TModuleBackup::BackUpBeforeWrite() {
    TDeviceController* device = m_connection.Device();
    if (device == nullptr) {
        return false;
    }
    if (m_backedUp) {
        return true;
    }
    const QString refused = QString::fromUtf8(" Запись не выполнена.");
    const TBackupStore store(m_settings.BackupFolder());
    // A folder that takes no copy is found before the module is asked anything.
    try {
        store.CheckWritable();
    } catch (const std::runtime_error& error) {
        return WriteWithoutBackup(error);
    }
    if (!m_connection.ReadUnknownAside()) {
        // The user's cancel says enough; a read that failed is listed in the error window too.
        if (m_connection.Device() != nullptr && !m_connection.Device()->Cancelled()) {
            ReportError(QString::fromUtf8("Резервная копия не сохранена: модуль прочитан не "
                                          "полностью.") +
                        refused);
        }
        return false;
    }
    device = m_connection.Device();
    try {
        const std::filesystem::path path =
            SaveCopy(device->KnownValues().Values(), device->Device().GetObjectNumber(),
                     device->VersionAnswer(), m_connection.PortName());
        m_log.WriteInfo("Резервная копия модуля: " + path.string());
    } catch (const std::runtime_error& error) {
        return WriteWithoutBackup(error);
    }
    m_backedUp = true;
    return true;
}

std::filesystem::path TModuleBackup::SaveCopy(const TModuleSettings& module, int objectNumber,
                                              const std::string& version,
                                              const std::string& portName) const {
    const TBackupStore store(m_settings.BackupFolder());
    return store.Save(module, objectNumber, version, std::chrono::system_clock::now(),
                      TBackupOrigin{portName, AdapterSerialNumber(portName), m_history.FileName()});
}

// The copies are saved as each module is reached; a folder that takes none is found before the
// first module is asked anything.
TCopyFolder TModuleBackup::CheckFolderForWrites() {
    try {
        TBackupStore(m_settings.BackupFolder()).CheckWritable();
    } catch (const std::runtime_error& error) {
        const bool backedUp = m_backedUp;
        const bool write = WriteWithoutBackup(error);
        // The connection's own copy is another matter.
        m_backedUp = backedUp;
        return write ? TCopyFolder::WithoutCopies : TCopyFolder::Refused;
    }
    return TCopyFolder::TakesCopies;
}

// On site the installer may have no other folder at hand: the write can go on without a copy, at
// the user's word only, and the log keeps that it did.
bool TModuleBackup::WriteWithoutBackup(const std::runtime_error& error) {
    std::string reason = error.what();
    const std::string prefix = "Резервная копия не сохранена: ";
    if (reason.rfind(prefix, 0) == 0) {
        reason.erase(0, prefix.size());
    }
    const std::string folder = m_settings.BackupFolder().string();
    m_log.WriteError("Резервная копия модуля не сохранена в папку " + folder + ": " + reason);
    const std::string question =
        "Резервную копию модуля не удалось сохранить в папку " + folder + ": " + reason +
        "\n\nЗаписать в модуль без резервной копии? Другую папку для копий можно выбрать "
        "командой «Настройки → Папка резервных копий…».";
    if (!m_questions.AskWriteWithoutBackup(question)) {
        m_log.WriteInfo("Запись не выполнена: нет резервной копии");
        return false;
    }
    m_log.WriteError("Запись без резервной копии модуля");
    // The module changes from here on: a later copy would not hold it as it was.
    m_backedUp = true;
    return true;
}

void TModuleBackup::ChooseFolder() {
    const std::optional<std::string> chosen =
        m_questions.ChooseFolder(m_settings.BackupFolder().string());
    if (!chosen || chosen->empty()) {
        return;
    }
    m_settings.ChooseBackupFolder(*chosen);
    m_log.WriteInfo("Папка резервных копий: " + m_settings.BackupFolder().string());
}
