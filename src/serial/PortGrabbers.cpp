// udev reads its rule files by name: a file in an earlier folder replaces one of the same name in
// a later folder, so a link to /dev/null there masks it. The rules are read as lines, which is
// how brltty and ModemManager write theirs.
#include "serial/PortGrabbers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <system_error>

#include "serial/SerialPortInfo.h"

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The rule files udev reads, each name once, from the earliest folder that has it; a mask (a
// link to /dev/null) is such a file, one without lines.
std::vector<fs::path> ActiveRuleFiles(const TSystemRoots& roots) {
    std::set<std::string> seen;
    std::vector<fs::path> files;
    for (const std::string& dir : roots.UdevRulesDirs) {
        std::error_code error;
        std::vector<fs::path> here;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
            here.push_back(entry.path());
        std::sort(here.begin(), here.end());
        for (const fs::path& file : here) {
            const std::string name = file.filename().string();
            if (!name.ends_with(".rules") || !seen.insert(name).second)
                continue;
            files.push_back(file);
        }
    }
    return files;
}

// The first line of the files, lower-cased and not a comment, that `matches` takes.
std::optional<TUdevRuleLine> FindRuleLine(const std::vector<fs::path>& files,
                                          const std::function<bool(const std::string&)>& matches) {
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#')
                continue;
            if (matches(Lower(line)))
                return TUdevRuleLine{file.string(), number};
        }
    }
    return std::nullopt;
}

// The hexadecimal number without its leading zeros, as the kernel writes ENV{PRODUCT}.
std::string WithoutLeadingZeros(const std::string& hex) {
    const std::size_t first = hex.find_first_not_of('0');
    return first == std::string::npos ? "0" : hex.substr(first);
}

// Whether a lower-cased rule line matches the adapter by its sysfs attributes or udev's
// properties.
bool NamesUsbId(const std::string& line, const TUsbId& id) {
    const std::string vendor = "==\"" + Lower(id.Vendor) + "\"";
    const std::string product = "==\"" + Lower(id.Product) + "\"";
    return (Contains(line, "idvendor}" + vendor) || Contains(line, "id_vendor_id}" + vendor)) &&
           (Contains(line, "idproduct}" + product) || Contains(line, "id_model_id}" + product));
}

// brltty's own rules match ENV{PRODUCT}, "1a86/7523/<release>".
bool NamesUsbProduct(const std::string& line, const TUsbId& id) {
    return Contains(line, "\"" + WithoutLeadingZeros(Lower(id.Vendor)) + "/" +
                              WithoutLeadingZeros(Lower(id.Product)) + "/");
}

std::string FirstWord(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

const char kReload[] = "«sudo udevadm control --reload»";

}  // namespace

std::string PortKernelName(const std::string& devicePath) {
    std::error_code error;
    const fs::path device = fs::canonical(devicePath, error);
    return (error ? fs::path(devicePath) : device).filename().string();
}

TUsbId UsbIdOfPort(const std::string& kernelName, const TSystemRoots& roots) {
    const TSerialPortInfo info = SerialPortInfoOf(kernelName, roots.TtyClassDir);
    return info.IsUsb ? TUsbId{info.VendorId, info.ProductId} : TUsbId{};
}

std::vector<TUsbId> UsbDevicesWithoutPort(const TSystemRoots& roots) {
    std::set<std::string> withPort;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.TtyClassDir, error)) {
        const TSerialPortInfo info =
            SerialPortInfoOf(entry.path().filename().string(), roots.TtyClassDir);
        if (!info.UsbDevice.empty())
            withPort.insert(info.UsbDevice);
    }
    std::vector<TUsbId> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.UsbDevicesDir, error)) {
        std::error_code entryError;
        const fs::path device = fs::canonical(entry.path(), entryError);
        // Interfaces (1-1:1.0) carry no idVendor; only devices do.
        if (entryError || !fs::exists(device / "idVendor", entryError) ||
            withPort.count(device.string()) > 0) {
            continue;
        }
        const TUsbId id{FirstWord(device / "idVendor"), FirstWord(device / "idProduct")};
        if (!id.Empty() && std::find(found.begin(), found.end(), id) == found.end())
            found.push_back(id);
    }
    return found;
}

std::optional<TUdevRuleLine> BrlttyRuleFor(const TUsbId& id, const TSystemRoots& roots) {
    if (id.Empty())
        return std::nullopt;
    std::vector<fs::path> files = ActiveRuleFiles(roots);
    std::erase_if(files, [](const fs::path& file) {
        return !Contains(Lower(file.filename().string()), "brltty");
    });
    return FindRuleLine(files, [&](const std::string& line) {
        return NamesUsbProduct(line, id) || NamesUsbId(line, id);
    });
}

std::optional<TUdevRuleLine> ModemManagerIgnoreRuleFor(const TUsbId& id,
                                                       const std::string& kernelName,
                                                       const TSystemRoots& roots) {
    return FindRuleLine(ActiveRuleFiles(roots), [&](const std::string& line) {
        if (!Contains(line, "env{id_mm_device_ignore}=\"1\""))
            return false;
        return id.Empty() ? Contains(line, "kernel==\"" + Lower(kernelName) + "\"")
                          : NamesUsbId(line, id);
    });
}

std::string BrlttyFix(const TUdevRuleLine& rule, const TSystemRoots& roots) {
    const fs::path file(rule.File);
    const std::string remove =
        "; или удалите brltty, если брайлевский дисплей не нужен: «sudo apt remove brltty»";
    if (file.parent_path() == fs::path(roots.LocalRulesDir())) {
        return "закомментируйте строку " + std::to_string(rule.Line) + " файла " + rule.File +
               " (знак # в её начале), выполните " + kReload + " и переподключите адаптер" + remove;
    }
    return "отключите правило brltty: «sudo ln -s /dev/null " + roots.LocalRulesDir() + "/" +
           file.filename().string() + "», затем выполните " + kReload +
           " и переподключите адаптер" + remove;
}

std::string ModemManagerIgnoreRule(const TUsbId& id, const std::string& kernelName) {
    if (id.Empty())
        return "KERNEL==\"" + kernelName + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
    return "SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"" + id.Vendor + "\", ATTRS{idProduct}==\"" +
           id.Product + "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
}

std::string ModemManagerIgnoreRuleFile(const TSystemRoots& roots) {
    return roots.LocalRulesDir() + "/99-tarnel-mm-ignore.rules";
}

std::string ModemManagerFix(const TUsbId& id, const std::string& kernelName,
                            const TSystemRoots& roots) {
    const std::string rule = ModemManagerIgnoreRule(id, kernelName);
    const std::string file = ModemManagerIgnoreRuleFile(roots);
    // A port without USB cannot be plugged in again; ModemManager looks at it anew after a
    // restart.
    const std::string after = id.Empty() ? " и перезапустите ModemManager: «sudo systemctl restart "
                                           "ModemManager»"
                                         : " и переподключите адаптер";
    return "исключите порт из его проверок строкой " + rule + " в файле " + file + ": «echo '" +
           rule + "' | sudo tee -a " + file + "», затем выполните " + kReload + after;
}
