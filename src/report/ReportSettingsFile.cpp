#include "report/ReportSettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "ini/FileErrorMessage.h"
#include "ini/FileHandle.h"
#include "ini/IniFile.h"
#include "model/ModuleSettingsIni.h"

namespace {

// The settings reader takes a file it cannot open for an empty one; a report of it must say why
// it was not read instead of calling it a file without settings.
void CheckReadable(const std::string& fileName) {
    // Not blocking: a named pipe with no writer would hold the program for ever.
    const TFileHandle file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) {
        throw std::runtime_error(FileErrorMessage(fileName, errno, false));
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        throw std::runtime_error(FileErrorMessage(fileName, errno, false));
    }
    if (S_ISDIR(info.st_mode)) {
        throw std::runtime_error(FileErrorMessage(fileName, EISDIR, false));
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::runtime_error(FileErrorMessage(fileName, 0, false));
    }
}

}  // namespace

TModuleSettings ReadReportSettings(const std::string& fileName) {
    CheckReadable(fileName);
    const TIniFile ini(fileName);
    if (!HoldsModuleSettings(ini)) {
        throw std::runtime_error("В файле " + fileName + " нет настроек модуля");
    }
    TModuleSettings settings;
    // What the pages would replace is replaced here alike; the report shows the pages' values.
    std::vector<TSettingsReplacement> replaced;
    LoadShownModuleSettings(ini, settings, replaced);
    return settings;
}
