#include "shell/UnwrittenMarks.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "control/DeviceController.h"
#include "model/KnownModuleValues.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"
#include "shell/MainWindow.h"
#include "shell/PageHost.h"
#include "widgets/Icons.h"

void TUnwrittenMarks::Show(const TDeviceController* device) {
    TCommonPage* common = m_pages.CommonPage();
    if (common == nullptr) {
        return;
    }
    const TKnownModuleValues* known = device != nullptr ? &device->KnownValues() : nullptr;
    if (known != nullptr && known->ObjectNumberKnown()) {
        common->ShowModuleObjectNumber(known->Values().Common.ObjectNumber);
    } else {
        common->ShowModuleObjectNumber(std::nullopt);
    }
    for (int n = 1; n <= kRelayCount; ++n) {
        if (known != nullptr) {
            m_pages.RelayPage(n)->ShowModuleValues(known->Values().Relays.at(n - 1),
                                                   known->KnownPlaces(n));
        } else {
            m_pages.RelayPage(n)->ForgetModuleValues();
        }
    }
    const TModuleSettings pages = m_pages.Settings();
    const std::vector<TPageBase*>& shown = m_pages.Pages();
    int total = 0;
    const QIcon marked = UnwrittenMarkIcon();
    for (QTreeWidgetItemIterator it(&m_pages.Tree()); *it != nullptr; ++it) {
        const int index = StateIndexOf(*it);
        if (index < 0 || index >= static_cast<int>(shown.size())) {
            continue;
        }
        const TPageBase* page = shown[static_cast<std::size_t>(index)];
        const auto* relay = dynamic_cast<const TRelayPage*>(page);
        const int count =
            known == nullptr
                ? 0
                : known->UnwrittenCount(pages, relay != nullptr ? relay->Settings().Number : 0);
        total += count;
        const QString note =
            count > 0 ? QString::fromUtf8("Не записано: %1").arg(count) : QString();
        (*it)->setIcon(0, count > 0 ? marked : QIcon());
        (*it)->setToolTip(0, note);
        (*it)->setData(0, Qt::AccessibleDescriptionRole, note);
    }
    m_mainForm.ShowUnwritten(total);
}

int TUnwrittenMarks::Count(const TDeviceController* device) const {
    if (device == nullptr || m_pages.CommonPage() == nullptr) {
        return 0;
    }
    return device->KnownValues().UnwrittenCount(m_pages.Settings());
}

std::vector<std::string> TUnwrittenMarks::PageCaptions(const TDeviceController* device) const {
    std::vector<std::string> captions;
    const TModuleSettings pages = m_pages.Settings();
    for (int n = 0; n <= kRelayCount; ++n) {
        if (device != nullptr && device->KnownValues().UnwrittenCount(pages, n) > 0) {
            captions.push_back(n == 0 ? m_pages.CommonPage()->Caption().toStdString()
                                      : m_pages.RelayPage(n)->Caption().toStdString());
        }
    }
    return captions;
}
