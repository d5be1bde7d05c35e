#include "shell/ConnectDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <cstdint>

#include "ini/IniFile.h"
#include "pages/PageBase.h"
#include "protocol/AnswerText.h"
#include "shell/AppErrorReport.h"
#include "shell/PortBox.h"
#include "shell/ToolSettingsKeys.h"
#include "widgets/Icons.h"
#include "widgets/InputController.h"
#include "widgets/StoredControls.h"

using namespace ToolSettingsKeys;

namespace {

const char kMasterKeyMask[] = "!9999;1;_";
const char kMasterKeyDefault[] = "9618";
constexpr int kMasterKeyDigits = 4;

TLabel* MakeLabel(const QString& caption, QWidget* parent, const QRect& geometry) {
    auto* label = new TLabel(caption, parent);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

TConnectDialog::TConnectDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("connectDialog");
    // The dialog's own heading says what it is; its title bar names the program, as message boxes'
    // do.
    setWindowTitle(ToolTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowOpacity(kOpacity / 255.0);
    setFixedSize(255, 234);
    // Where Tahoma is missing, a narrow substitute keeps the advice inside its designed box.
    QFont font;
    font.setFamilies({"Tahoma", "DejaVu Sans Condensed"});
    font.setPointSize(8);
    setFont(font);

    TitleLabel = MakeLabel(QString::fromUtf8("Подключение к реле"), this, QRect(56, 8, 190, 20));
    TitleLabel->setObjectName("titleLabel");
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);

    PortLabel = MakeLabel(QString::fromUtf8("Com-порт:"), this, QRect(10, 52, 80, 21));
    PortLabel->setObjectName("portLabel");

    PlugPicture = new QLabel(this);
    PlugPicture->setObjectName("plugPicture");
    PlugPicture->setGeometry(8, 4, 41, 38);
    DrawPlug();

    ObjectNumberLabel = MakeLabel(QString::fromUtf8("№ реле:"), this, QRect(10, 80, 80, 21));
    ObjectNumberLabel->setObjectName("objectNumberLabel");

    AdviceLabel = MakeLabel(
        QString::fromUtf8("* Для корректного подключения к панели через кабель "
                          "программирования необходимо подключаться в промежуток времени от "
                          "5 до 30 сек. после подачи питания."),
        this, QRect(5, 110, 245, 80));
    AdviceLabel->setObjectName("adviceLabel");
    AdviceLabel->setWordWrap(true);
    AdviceLabel->setAlignment(Qt::AlignCenter);
    QFont advice = AdviceLabel->font();
    advice.setPointSize(10);
    AdviceLabel->setFont(advice);
    AdviceLabel->SetFontColor(Qt::red);

    MasterKeyLabel = MakeLabel(QString::fromUtf8("Мастер-ключ:"), this, QRect(10, 108, 80, 21));
    MasterKeyLabel->setObjectName("masterKeyLabel");
    MasterKeyLabel->hide();

    PortBox = new TComboBox(this);
    PortBox->setObjectName("portBox");
    PortBox->SetSettingsKey(kPortIndexKey);
    PortBox->setEditable(true);
    PortBox->setGeometry(96, 52, 144, 21);
    PortBox->setAccessibleName(QString::fromUtf8("Com-порт"));
    // The typed port is read out under the box's own name.
    PortBox->lineEdit()->setAccessibleName(PortBox->accessibleName());
    PortBox->OnDropDown = [this] { RefreshPorts(); };
    // A chosen port shows from its name on, however long its description, and its tooltip gives
    // the device's path.
    connect(PortBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        PortBox->lineEdit()->setCursorPosition(0);
        PortBox->setToolTip(index >= 0 ? PortBox->itemData(index, Qt::ToolTipRole).toString()
                                       : QString());
    });

    ObjectNumberEdit = new TEdit(this);
    ObjectNumberEdit->setObjectName("objectNumberEdit");
    ObjectNumberEdit->SetSettingsKey(kModuleNumberKey);
    ObjectNumberEdit->setGeometry(96, 80, 57, 21);
    ObjectNumberEdit->setAccessibleName(QString::fromUtf8("№ реле"));
    ObjectNumberEdit->SetMaxLength(2);
    ObjectNumberEdit->SetDigitsOnly(true);
    ObjectNumberEdit->setText("10");
    ObjectNumberEdit->OnKeyPress = [](QChar& key) { TInputController::FilterDigitKey(key); };

    // Nothing the tool sends uses the master key, so its edit stays hidden; it remains because
    // current.ini has always kept its value, normalised, under [FormConnect] meMasterKey, and a
    // file written before must read and write back the same.
    MasterKeyEdit = new TMaskEdit(this);
    MasterKeyEdit->setObjectName("masterKeyEdit");
    MasterKeyEdit->SetSettingsKey(kMasterKeyKey);
    MasterKeyEdit->setGeometry(96, 108, 57, 21);
    MasterKeyEdit->SetEditMask(kMasterKeyMask);
    MasterKeyEdit->setMaxLength(kMasterKeyDigits);
    MasterKeyEdit->SetHint(kMasterKeyDefault);
    MasterKeyEdit->SetText(kMasterKeyDefault);
    MasterKeyEdit->hide();
    connect(MasterKeyEdit, &QLineEdit::textChanged, this, &TConnectDialog::KeepMasterKeyFourDigits);

    // The keyboard order is the order of making: the port, the number, then the buttons. The
    // button box passes the focus on to its first button, so it too comes after the boxes.
    DialogButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    DialogButtons->setObjectName("dialogButtons");
    DialogButtons->setGeometry(5, 198, 245, 30);
    DialogButtons->button(QDialogButtonBox::Ok)->setText("OK");
    DialogButtons->button(QDialogButtonBox::Ok)->setDefault(true);
    DialogButtons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Отмена"));
    connect(DialogButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(DialogButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    PortBox->setFocus();

    if (owner != nullptr) {
        move(owner->geometry().center() - rect().center());
    }
}

void TConnectDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window's screen is known once it shows, and it may later move to one of another scale.
    if (QWindow* window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, &TConnectDialog::DrawPlug,
                Qt::UniqueConnection);
    }
    DrawPlug();
}

void TConnectDialog::DrawPlug() {
    PlugPicture->setPixmap(ConnectPicture(PlugPicture->devicePixelRatioF()));
}

void TConnectDialog::SetPorts(std::vector<TSerialPortInfo> ports) {
    FillPortBox(*PortBox, std::move(ports));
}

std::string TConnectDialog::PortName() const {
    return PortNameInBox(*PortBox);
}

void TConnectDialog::RefreshPorts() {
    if (!ListPorts) {
        return;
    }
    std::vector<TSerialPortInfo> ports;
    try {
        ports = ListPorts();
    } catch (const std::exception&) {
        return;
    }
    const std::string chosen = PortName();
    const bool typed = PortBox->ItemIndex() < 0;
    const QString text = PortBox->currentText();
    SetPorts(std::move(ports));
    if (typed) {
        PortBox->setEditText(text);
    } else {
        ShowPort(chosen);
    }
}

void TConnectDialog::ShowPort(const std::string& name) {
    ShowPortInBox(*PortBox, name);
}

// The saved port is chosen again only when it is present. Otherwise the one USB adapter, if
// there is exactly one, is the likely cable; with none or several the saved text stays, so the
// tool never connects to a port the user did not see chosen.
void TConnectDialog::ChooseSavedPort(const TIniFile& ini) {
    const std::string section = kConnectSection;
    std::string saved = ini.ReadString(section, kPortNameKey, "");
    if (saved.empty() && ini.ValueExists(section, kPortIndexKey)) {
        // A name by hand under the index's key is a name; a bare index of an older file is not
        // trusted, since the ports it counted may not be these.
        const std::string stored = ini.ReadString(section, kPortIndexKey, "");
        std::int32_t index = 0;
        if (!TryStrToInt(stored, index)) {
            saved = stored;
        }
    }
    PortBox->SetItemIndex(-1);
    if (!saved.empty() && PortBox->findData(QString::fromStdString(saved)) >= 0) {
        ShowPort(saved);
        return;
    }
    if (saved.empty() && !ini.ValueExists(section, kPortIndexKey)) {
        return;
    }
    int usbIndex = -1;
    int usbCount = 0;
    for (int i = 0; i < PortBox->count(); ++i) {
        if (PortBox->itemData(i, kPortIsUsbRole).toBool()) {
            usbIndex = i;
            ++usbCount;
        }
    }
    if (usbCount == 1) {
        PortBox->SetItemIndex(usbIndex);
    } else if (!saved.empty()) {
        PortBox->setEditText(QString::fromStdString(saved));
    }
}

std::string TConnectDialog::ModuleNumberText() const {
    return ObjectNumberEdit->text().toStdString();
}

void TConnectDialog::LoadFromIni(const TIniFile& ini) {
    LoadFormFromIni(ini, kConnectSection, *this);
    ChooseSavedPort(ini);
}

void TConnectDialog::SaveToIni(TIniFile& ini) {
    SaveFormToIni(ini, kConnectSection, *this);
    ini.WriteString(kConnectSection, kPortNameKey, PortName());
}

void TConnectDialog::KeepMasterKeyFourDigits() {
    QString digits = MasterKeyEdit->Text();
    digits.replace(' ', '0');
    bool ok = false;
    int value = digits.toInt(&ok, 10);
    if (!ok) {
        value = 0;
    }
    MasterKeyEdit->SetText(QString::asprintf("%.4d", value));
}
