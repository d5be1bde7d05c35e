// The main window: menu, toolbar, page tree, page pane, exchange log and status bar.
#include "shell/MainWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/FileListAccessible.h"
#include "widgets/IconRoomDelegate.h"

namespace {

constexpr int kClientWidth = 919;
constexpr int kClientHeight = 775;
constexpr int kStatusBarHeight = 19;
constexpr int kLogSplitterBar = 620;
constexpr int kPageSplitterBar = 165;
constexpr int kLogPanelWidth = 95;
constexpr int kTreeIndent = 19;
// How far a read-only second copy opens from the centre, right and down.
constexpr int kReadOnlyOffset = 48;
// A status panel as designed: its name, its width (a longer text widens it), and whether a screen
// reader hears the name before the text: a bare port or version would not say what it is, while
// «Объект 12» does.
struct TStatusPanelKind {
    const char* Name;
    int Width;
    bool NameBeforeText;
};
constexpr std::array<TStatusPanelKind, 3> kStatusPanels{{
    {"Порт", 60, true},
    {"Версия модуля", 100, true},
    {"Номер объекта", 50, false},
}};
constexpr int kPortPanel = 1;

const QString kSettingsFilesFilter = QString::fromUtf8("Файлы настроек (*.txt)");
// What the status bar shows while no module is connected.
const char kNotConnected[] = "Нет связи";

// A screen reader reads a label by its accessible name alone, so the name carries the panel's
// text; an empty panel is read by its own name.
QString SpokenStatus(const TStatusPanelKind& kind, const QString& text) {
    const QString name = QString::fromUtf8(kind.Name);
    if (text.isEmpty()) {
        return name;
    }
    if (!kind.NameBeforeText || text == QString::fromUtf8(kNotConnected)) {
        return text;
    }
    return name + ": " + text;
}

std::optional<QString> ExecFileDialog(QFileDialog* dialog) {
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().first();
}

}  // namespace

int StateIndexOf(const QTreeWidgetItem* node) {
    if (node == nullptr) {
        return -1;
    }
    bool ok = false;
    const int index = node->data(0, StateIndexRole).toInt(&ok);
    return ok ? index : -1;
}

void SetStateIndex(QTreeWidgetItem* node, int index) {
    node->setData(0, StateIndexRole, index);
}

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent),
      RunFileDialog(ExecFileDialog),
      AskCloseWithoutSaving(
          [this](const QString& error) { return AskCloseWithoutSavingBox(error); }) {
    setObjectName("mainWindow");
    UpdateTitle();
    setFont(QFont("Tahoma", 8));
    CreateCommands();
    CreateLayout();
    CreateStatusBar();
    CreateFileDialogs();
    for (QFileDialog* dialog : findChildren<QFileDialog*>()) {
        UseFileListAccessibility(*dialog);
    }

    // The client area excludes the menu bar, as on the desktop the design was made for.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        QPoint topLeft = desk.center() - QPoint(width() / 2, height() / 2);
        move(std::max(topLeft.x(), desk.left()), std::max(topLeft.y(), desk.top()));
    }

    // F10 opens the menu bar, as on the Linux desktops.
    auto* openMenuBar = new QAction(this);
    openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    openMenuBar->setShortcutContext(Qt::WindowShortcut);
    connect(openMenuBar, &QAction::triggered, this, [this] {
        for (QAction* top : menuBar()->actions()) {
            if (top->isVisible() && top->isEnabled()) {
                menuBar()->setActiveAction(top);
                return;
            }
        }
    });
    addAction(openMenuBar);

    // Page edits claim keys such as Ctrl+C before the menu sees them; the filter takes them back.
    qApp->installEventFilter(this);
}

void TMainWindow::CreateLayout() {
    LogSplitter = new TCollapsibleSplitter(Qt::Vertical, 1);
    LogSplitter->setObjectName("logSplitter");
    LogSplitter->setHandleWidth(5);
    setCentralWidget(LogSplitter);

    auto* upper = new QFrame;
    upper->setObjectName("pagesFrame");
    upper->setFrameShape(QFrame::StyledPanel);
    upper->setFrameShadow(QFrame::Sunken);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(3, 3, 3, 3);
    PageSplitter = new TCollapsibleSplitter(Qt::Horizontal, 0);
    PageSplitter->setObjectName("pageSplitter");
    PageSplitter->setHandleWidth(6);
    upperLayout->addWidget(PageSplitter);

    auto* treePane = new QWidget;
    auto* treeLayout = new QVBoxLayout(treePane);
    treeLayout->setContentsMargins(0, 1, 1, 0);
    PageTree = new QTreeWidget;
    PageTree->setObjectName("pageTree");
    PageTree->setAccessibleName(QString::fromUtf8("Страницы"));
    PageTree->setHeaderHidden(true);
    PageTree->setFrameShape(QFrame::NoFrame);
    PageTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageTree->setSelectionMode(QAbstractItemView::SingleSelection);
    PageTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    PageTree->setAllColumnsShowFocus(true);
    PageTree->setIndentation(kTreeIndent);
    // A page's mark of unwritten values comes and goes; its row keeps its size and its name its
    // place meanwhile.
    PageTree->setItemDelegate(new TIconRoomDelegate(PageTree));
    // The selected page stays marked when the focus moves into the page.
    QPalette treePalette = PageTree->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        treePalette.setColor(QPalette::Inactive, role, treePalette.color(QPalette::Active, role));
    }
    PageTree->setPalette(treePalette);
    treeLayout->addWidget(PageTree);
    connect(PageTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowNodePage(current); });
    PageTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowTreeMenu(at); });

    m_pagePane = new QWidget;
    m_pagePane->setObjectName("PagePane");
    m_pagePane->setAccessibleName(QString::fromUtf8("Страница"));
    // Undo and redo on the pages' context menu too; the grids keep their right button.
    m_pagePane->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pagePane->addActions({UndoAction, RedoAction});
    PageSplitter->addWidget(treePane);
    PageSplitter->addWidget(m_pagePane);
    PageSplitter->setStretchFactor(0, 0);
    PageSplitter->setStretchFactor(1, 1);

    auto* lower = new QWidget;
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    ExchangeLog = new TLogView;
    ExchangeLog->setObjectName("exchangeLog");
    ExchangeLog->setAccessibleName(QString::fromUtf8("Журнал обмена"));
    lowerLayout->addWidget(ExchangeLog, 1);
    connect(ExchangeLog, &TLogView::Addition, this, &TMainWindow::FollowNewLogLine);

    LogPanel = new QFrame;
    LogPanel->setObjectName("logPanel");
    LogPanel->setAccessibleName(QString::fromUtf8("Управление журналом"));
    LogPanel->setFixedWidth(kLogPanelWidth);
    auto* panelLayout = new QVBoxLayout(LogPanel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    ClearLogButton = new QPushButton(CommandIcon(TCommandIcon::Clear), "Очистить");
    ClearLogButton->setObjectName("clearLogButton");
    ClearLogButton->setFocusPolicy(Qt::TabFocus);
    connect(ClearLogButton, &QPushButton::clicked, this, &TMainWindow::ClearLog);
    ScrollLogBox = new QCheckBox("Прокрутка?");
    ScrollLogBox->setObjectName("scrollLogBox");
    ScrollLogBox->setChecked(true);
    panelLayout->addWidget(ClearLogButton);
    panelLayout->addWidget(ScrollLogBox);
    panelLayout->addStretch(1);
    // As designed, unless the fonts at hand need more room for "Прокрутка?".
    LogPanel->setFixedWidth(std::max(kLogPanelWidth, panelLayout->sizeHint().width()));
    lowerLayout->addWidget(LogPanel);

    LogSplitter->addWidget(upper);
    LogSplitter->addWidget(lower);
    LogSplitter->setStretchFactor(0, 1);
    LogSplitter->setStretchFactor(1, 0);
}

void TMainWindow::OrderTabStops() {
    // A widget joins the tab chain at its end, so the pages' controls, made after the log's, would
    // follow them; the log and its controls go back behind the last of the pages'.
    QWidget* lastOfPages = nullptr;
    for (QWidget* stop = nextInFocusChain(); stop != this; stop = stop->nextInFocusChain()) {
        if (stop->focusPolicy() != Qt::NoFocus && m_pagePane->isAncestorOf(stop)) {
            lastOfPages = stop;
        }
    }
    if (lastOfPages == nullptr) {
        return;
    }
    QWidget::setTabOrder(lastOfPages, ExchangeLog);
    QWidget::setTabOrder(ExchangeLog, ClearLogButton);
    QWidget::setTabOrder(ClearLogButton, ScrollLogBox);
}

void TMainWindow::CreateStatusBar() {
    StatusBar = statusBar();
    StatusBar->setObjectName("statusBar");
    StatusBar->setAccessibleName(QString::fromUtf8("Строка состояния"));
    StatusBar->setFixedHeight(kStatusBarHeight);
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QString("StatusPanel%1").arg(i + 1));
        panel->setFixedWidth(kStatusPanels[i].Width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        StatusBar->addWidget(panel);
        m_statusPanels[i] = panel;
    }
    UnwrittenPanel = new QLabel;
    UnwrittenPanel->setObjectName("StatusUnwritten");
    UnwrittenPanel->setContentsMargins(2, 0, 2, 0);
    StatusBar->addWidget(UnwrittenPanel);
    ShowConnection(std::nullopt);
    ShowUnwritten(0);
}

void TMainWindow::ShowConnection(const std::optional<TShownConnection>& connection) {
    EnableCommands(connection.has_value());
    QLabel* portPanel = m_statusPanels[0];
    if (!connection) {
        SetStatusText(1, QString::fromUtf8(kNotConnected));
        portPanel->setToolTip(QString());
        portPanel->setAccessibleDescription(QString());
        SetStatusText(2, QString());
        SetStatusText(3, QString());
        return;
    }
    SetStatusText(1, QString::fromStdString(connection->Port));
    SetStatusText(3, QString::fromUtf8("Объект %1").arg(connection->ObjectNumber));
    // The line's totals stand under the port's path, for a look when the line seems slow.
    if (!connection->LineCounts.empty()) {
        portPanel->setToolTip(portPanel->toolTip() + "\n" +
                              QString::fromStdString(connection->LineCounts));
    }
    portPanel->setAccessibleDescription(portPanel->toolTip());
}

void TMainWindow::ShowUnwritten(int count) {
    const QString spoken = QString::fromUtf8("Не записано: %1").arg(count);
    // The panel stays empty while nothing differs; a screen reader still hears the count.
    UnwrittenPanel->setText(count > 0 ? spoken : QString());
    UnwrittenPanel->setAccessibleName(spoken);
    UnwrittenPanel->setToolTip(count > 0 ? QString::fromUtf8("Значений страниц, которые "
                                                             "отличаются от модуля: %1")
                                               .arg(count)
                                         : QString());
    UnwrittenPanel->setAccessibleDescription(UnwrittenPanel->toolTip());
}

void TMainWindow::CreateFileDialogs() {
    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName("openDialog");
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The file need not exist: a missing settings file loads as defaults.
    OpenDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName("saveDialog");
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    ReportDialog = new QFileDialog(this);
    ReportDialog->setObjectName("ReportDialog");
    ReportDialog->setAcceptMode(QFileDialog::AcceptSave);
    ReportDialog->setFileMode(QFileDialog::AnyFile);
    ReportDialog->setNameFilter(QString::fromUtf8("Отчёт PDF (*.pdf)"));
    ReportDialog->setDefaultSuffix("pdf");
    ReportDialog->setDirectory(QDir::homePath());
    ReportDialog->setSizeGripEnabled(true);
    for (QFileDialog* dialog : {OpenDialog, SaveDialog}) {
        dialog->setNameFilter(kSettingsFilesFilter);
        dialog->setDirectory(QDir::homePath());
        dialog->setOption(QFileDialog::HideNameFilterDetails, true);
        dialog->setDefaultSuffix("txt");
        dialog->setSizeGripEnabled(true);
    }
}

void TMainWindow::ShowBusy(bool busy) {
    PageTree->setEnabled(!busy);
    ToolBar->setEnabled(!busy);
    for (QMenu* menu : TopLevelMenus()) {
        menu->menuAction()->setEnabled(!busy);
    }
}

QList<QMenu*> TMainWindow::TopLevelMenus() const {
    return {FileMenu, EditMenu, ConnectionMenu, PanelMenu, SettingsMenu, HelpMenu};
}

void TMainWindow::SetStatusText(int panel, const QString& text) {
    if (panel < 1 || panel > static_cast<int>(m_statusPanels.size())) {
        return;
    }
    const auto index = static_cast<std::size_t>(panel - 1);
    QLabel* shown = m_statusPanels[index];
    shown->setText(text);
    shown->setAccessibleName(SpokenStatus(kStatusPanels[index], text));
    shown->setFixedWidth(std::max(kStatusPanels[index].Width, shown->sizeHint().width()));
    if (panel == kPortPanel) {
        // As the driver reads a port name: a path as it is, a bare name under /dev.
        const bool bareName = !text.isEmpty() && !text.startsWith('/');
        shown->setToolTip(bareName ? "/dev/" + text : text);
        shown->setAccessibleDescription(shown->toolTip());
    }
}

void TMainWindow::SetStatusText(int panel, const std::string& text) {
    SetStatusText(panel, QString::fromStdString(text));
}

QString TMainWindow::StatusText(int panel) const {
    if (panel >= 1 && panel <= static_cast<int>(m_statusPanels.size())) {
        return m_statusPanels[static_cast<std::size_t>(panel - 1)]->text();
    }
    return {};
}

QString TMainWindow::FileFolder() const {
    return OpenDialog->directory().absolutePath();
}

void TMainWindow::SetFileFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return;
    }
    OpenDialog->setDirectory(folder);
    SaveDialog->setDirectory(folder);
}

void TMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    OrderTabStops();
    // The bars go to their design positions once the splitters have their real sizes; a splitter
    // given sizes earlier would scale them to its final size instead.
    if (!m_barsPlaced) {
        m_barsPlaced = true;
        const int height = LogSplitter->height() - LogSplitter->handleWidth();
        LogSplitter->setSizes({kLogSplitterBar, std::max(0, height - kLogSplitterBar)});
        const int width = PageSplitter->width() - PageSplitter->handleWidth();
        PageSplitter->setSizes({kPageSplitterBar, std::max(0, width - kPageSplitterBar)});
        if (const QScreen* shownOn = screen()) {
            FitToScreen(shownOn->availableGeometry());
        }
    }
}

void TMainWindow::UpdateTitle() {
    QString title =
        QString::fromUtf8("Программа настройки Тарнел v ") + QStringLiteral(TARNEL_VERSION);
    if (!m_titleFile.isEmpty()) {
        title += QString::fromUtf8(" — ") + m_titleFile + (m_titleFileChanged ? "*" : "");
    }
    if (m_readOnlyCopy) {
        title += QString::fromUtf8(" — только чтение");
    }
    setWindowTitle(title);
}

void TMainWindow::ShowFile(const std::string& fileName, bool changed) {
    m_titleFile = QFileInfo(QString::fromStdString(fileName)).fileName();
    m_titleFileChanged = changed;
    UpdateTitle();
}

void TMainWindow::ShowRecentFiles(const std::vector<std::string>& files) {
    for (QAction* item : m_recentFileActions) {
        m_menuItems.removeAll(item);
        FileMenu->removeAction(item);
        item->deleteLater();
    }
    m_recentFileActions.clear();
    if (m_recentFilesEnd == nullptr) {
        m_recentFilesEnd = FileMenu->insertSeparator(ExitAction);
    }
    m_recentFilesEnd->setVisible(!files.empty());
    int number = 0;
    for (const std::string& file : files) {
        const QString path = QString::fromStdString(file);
        auto* item =
            new QAction(QString("&%1 %2").arg(++number).arg(QFileInfo(path).fileName()), FileMenu);
        item->setToolTip(path);
        item->setStatusTip(path);
        connect(item, &QAction::triggered, this, [this, path] { LoadRecentFile(path); });
        FileMenu->insertAction(m_recentFilesEnd, item);
        m_recentFileActions.push_back(item);
    }
}

void TMainWindow::MarkReadOnlyCopy() {
    m_readOnlyCopy = true;
    UpdateTitle();
    m_placementOffset = QPoint(kReadOnlyOffset, kReadOnlyOffset);
}
