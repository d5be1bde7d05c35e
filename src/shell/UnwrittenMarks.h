// The unwritten marks: the values of the pages that differ from what the connection knows the
// module holds, marked on the pages, in the page tree and in the status bar.
#pragma once

#include <string>
#include <vector>

class TDeviceController;
class TMainWindow;
class TPageHost;

class TUnwrittenMarks {
  public:
    TUnwrittenMarks(TMainWindow& mainForm, TPageHost& pages)
        : m_mainForm(mainForm), m_pages(pages) {}

    // Marks what differs from the module the device knows; without a device nothing is marked.
    void Show(const TDeviceController* device);
    // How many values differ; 0 without a device or once the pages are gone.
    int Count(const TDeviceController* device) const;
    // The captions of the pages with values that differ, in index order.
    std::vector<std::string> PageCaptions(const TDeviceController* device) const;

  private:
    TMainWindow& m_mainForm;
    TPageHost& m_pages;
};
