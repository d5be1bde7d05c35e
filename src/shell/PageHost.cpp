#include "shell/PageHost.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "ini/IniFile.h"
#include "log/LogWriter.h"
#include "model/KnownModuleValues.h"
#include "pages/CommonPage.h"
#include "pages/PageBase.h"
#include "pages/RelayPage.h"
#include "shell/MainWindow.h"

namespace {

void MarkPageNode(QTreeWidget& tree, int index) {
    if (index < 0) {
        return;
    }
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if (StateIndexOf(*it) == index) {
            if (tree.currentItem() != *it || !(*it)->isSelected()) {
                const QSignalBlocker quiet(&tree);
                tree.setCurrentItem(*it);
            }
            tree.scrollToItem(*it);
            // The blocked signals would have repainted the selection; the viewport is told here.
            tree.viewport()->update();
            return;
        }
    }
}

}  // namespace

TPageHost::TPageHost(QWidget& pane, QTreeWidget& tree) : m_pane(pane), m_tree(tree) {
    CreatePages();
    PlacePages();
    BuildTree();
    m_tree.expandAll();
    MarkPageInTree(CurrentPageIndex());
}

TRelayPage* TPageHost::RelayPage(int number) const {
    for (TPageBase* page : m_pages) {
        if (auto* relay = dynamic_cast<TRelayPage*>(page);
            relay && relay->Settings().Number == number) {
            return relay;
        }
    }
    return nullptr;
}

void TPageHost::CreatePages() {
    m_commonPage = new TCommonPage(&m_pane);
    m_pages.push_back(m_commonPage);
    for (int n = 1; n <= kRelayCount; ++n) {
        auto* relay = new TRelayPage(&m_pane);
        relay->SetNumber(n);
        m_pages.push_back(relay);
    }
    for (TPageBase* page : m_pages) {
        page->hide();
    }
    m_currentPage = m_commonPage;
    ShowCurrentPage();
}

// The pages share one cell of a margin-free layout, so the shown page follows every change of the
// pane's size (window resized, splitter dragged or collapsed); hidden pages take no room.
void TPageHost::PlacePages() {
    auto* layout = qobject_cast<QGridLayout*>(m_pane.layout());
    if (layout == nullptr) {
        layout = new QGridLayout(&m_pane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    for (TPageBase* page : m_pages) {
        page->setParent(&m_pane);
        page->setGeometry(m_pane.contentsRect());
        layout->addWidget(page, 0, 0);
    }
}

void TPageHost::BuildTree() {
    m_tree.clear();
    QTreeWidgetItem* relayGroup = nullptr;
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        TPageBase& page = *m_pages[static_cast<std::size_t>(i)];
        const auto* relay = dynamic_cast<const TRelayPage*>(&page);
        if (relay != nullptr && relay->Settings().Number == 1) {
            relayGroup = new QTreeWidgetItem(&m_tree, QStringList{QString::fromUtf8("Реле")});
            SetStateIndex(relayGroup, -1);
        }
        auto* node = relay != nullptr && relayGroup != nullptr
                         ? new QTreeWidgetItem(relayGroup, QStringList{page.Caption()})
                         : new QTreeWidgetItem(&m_tree, QStringList{page.Caption()});
        SetStateIndex(node, i);
    }
}

void TPageHost::ShowCurrentPage() {
    m_currentPage->setGeometry(m_pane.contentsRect());
    m_currentPage->show();
}

void TPageHost::Free() {
    m_currentPage = nullptr;
    m_commonPage = nullptr;
    for (TPageBase* page : m_pages) {
        delete page;
    }
    m_pages.clear();
}

void TPageHost::SelectPage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) {
        // A node without a page (the relays' group) shows no page of its own: the selection goes
        // back to the page on screen once the click that chose the node is done with it.
        QTimer::singleShot(0, &m_tree, [tree = &m_tree, shown = CurrentPageIndex()] {
            MarkPageNode(*tree, shown);
        });
        return;
    }
    if (m_currentPage != nullptr) {
        m_currentPage->hide();
    }
    m_currentPage = m_pages[static_cast<std::size_t>(index)];
    ShowCurrentPage();
    MarkPageInTree(index);
}

int TPageHost::CurrentPageIndex() const {
    const auto found = std::find(m_pages.begin(), m_pages.end(), m_currentPage);
    return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

void TPageHost::MarkPageInTree(int index) {
    MarkPageNode(m_tree, index);
}

void TPageHost::ShowPlace(const TSettingsDifference& difference) {
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        TPageBase* page = m_pages[static_cast<std::size_t>(i)];
        if (page->Name().toStdString() != difference.Section) {
            continue;
        }
        SelectPage(i);
        if (auto* relay = dynamic_cast<TRelayPage*>(page)) {
            if (const std::optional<int> place = RelayPlaceOfKey(difference.Key)) {
                relay->ShowPlace(*place);
            }
        } else if (page == m_commonPage) {
            m_commonPage->ObjectNumberEdit->setFocus();
        }
        return;
    }
}

TModuleSettings TPageHost::Settings() const {
    TModuleSettings settings;
    settings.Common = m_commonPage->Settings();
    for (int n = 1; n <= kRelayCount; ++n) {
        settings.Relays.at(n - 1) = RelayPage(n)->Settings();
    }
    return settings;
}

void TPageHost::ShowSettings(const TModuleSettings& settings) {
    m_commonPage->ShowSettings(settings.Common);
    for (int n = 1; n <= kRelayCount; ++n) {
        RelayPage(n)->ShowSettings(settings.Relays.at(n - 1));
    }
}

std::string TPageHost::ObjectNumber() const {
    return m_commonPage != nullptr ? m_commonPage->Settings().ObjectNumber : std::string();
}

std::vector<std::string> TPageHost::Captions() const {
    std::vector<std::string> captions;
    for (const TPageBase* page : m_pages) {
        captions.push_back(page->Caption().toStdString());
    }
    return captions;
}

std::vector<std::string> TPageHost::Load(const TIniFile& ini, const std::vector<TPageBase*>& pages,
                                         TLogWriter& log) {
    std::vector<std::string> replaced;
    for (TPageBase* page : pages) {
        page->LoadFromIni(ini);
        for (const TPageBase::TLoadReplacement& replacement : page->TakeLoadReplacements()) {
            log.WriteInfo(replacement.LogLine);
            replaced.push_back(replacement.Text);
        }
    }
    return replaced;
}
