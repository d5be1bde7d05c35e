// The page host: the common page and the five relay pages in one cell of the page pane, the page
// tree that lists them, and which page is on screen.
#pragma once

#include <string>
#include <vector>

#include "model/ModuleCompare.h"
#include "model/ModuleSettings.h"

class QTreeWidget;
class QWidget;
class TCommonPage;
class TIniFile;
class TLogWriter;
class TPageBase;
class TRelayPage;

class TPageHost {
  public:
    // Makes the pages in the pane and lists them in the tree; the common page is on screen.
    TPageHost(QWidget& pane, QTreeWidget& tree);
    TPageHost(const TPageHost&) = delete;
    TPageHost& operator=(const TPageHost&) = delete;
    ~TPageHost() = default;

    // The pages in index order: the position of a page here is its index in the tree.
    const std::vector<TPageBase*>& Pages() const { return m_pages; }
    TCommonPage* CommonPage() const { return m_commonPage; }
    TRelayPage* RelayPage(int number) const;
    TPageBase* CurrentPage() const { return m_currentPage; }
    // The index of the page on screen; -1 before the pages exist.
    int CurrentPageIndex() const;
    QTreeWidget& Tree() const { return m_tree; }

    // Shows the page; a node without a page (the relays' group) gives the selection back to the
    // page on screen.
    void SelectPage(int index);
    // Runs a body that goes through the pages and shows again, on every way out, the page the
    // user had chosen before it.
    template <typename TBody>
    void KeepUsersPage(TBody body);
    // Shows the page of a value and puts the focus on it.
    void ShowPlace(const TSettingsDifference& difference);

    // What the pages hold, as module settings, and the pages showing given settings.
    TModuleSettings Settings() const;
    void ShowSettings(const TModuleSettings& settings);
    // The object number the common page shows; empty once the pages are gone.
    std::string ObjectNumber() const;
    // The captions of every page, in index order.
    std::vector<std::string> Captions() const;
    // Loads the pages and logs each value that a page had to replace; gives those values in the
    // pages' words.
    static std::vector<std::string> Load(const TIniFile& ini, const std::vector<TPageBase*>& pages,
                                         TLogWriter& log);

    // Deletes the pages; the host holds none afterwards.
    void Free();

  private:
    void CreatePages();
    // The pages share one cell of the pane's layout.
    void PlacePages();
    // The common page at the top, the relays under a group node of their own.
    void BuildTree();
    void ShowCurrentPage();
    // The page tree's selection follows the page on screen; the tree's own signal is held back so
    // that the selection never asks for the page a second time.
    void MarkPageInTree(int index);

    QWidget& m_pane;
    QTreeWidget& m_tree;
    TPageBase* m_currentPage = nullptr;
    TCommonPage* m_commonPage = nullptr;
    std::vector<TPageBase*> m_pages;
};

template <typename TBody>
void TPageHost::KeepUsersPage(TBody body) {
    struct TShowAgain {
        TPageHost& host;
        int page;
        ~TShowAgain() { host.SelectPage(page); }
    } showAgain{*this, CurrentPageIndex()};
    body();
}
