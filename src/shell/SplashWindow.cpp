#include "shell/SplashWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

TSplashWindow::TSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("splashWindow");
    setWindowTitle(QString::fromUtf8("Загрузка"));
    setFixedSize(311, 55);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    TitleLabel = new QLabel(QString::fromUtf8("Программа настройки Тарнел"), this);
    TitleLabel->setObjectName("titleLabel");
    QFont font("Tahoma");
    font.setBold(true);
    font.setPixelSize(17);
    TitleLabel->setFont(font);
    QPalette labelPal = TitleLabel->palette();
    labelPal.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::Highlight));
    TitleLabel->setPalette(labelPal);
    TitleLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitleLabel);
    // Where Tahoma is missing the substitute draws the title wider, and the window grows with it.
    const QMargins margins = layout->contentsMargins();
    setFixedSize(
        std::max(width(), TitleLabel->sizeHint().width() + margins.left() + margins.right()),
        height());

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    SetOpacity(kStartOpacity);
}

void TSplashWindow::SetOpacity(int opacity) {
    m_opacity = std::clamp(opacity, 0, 255);
    setWindowOpacity(m_opacity / 255.0);
}

void TSplashWindow::FadeIn() {
    for (int i = 0; i < kFadeSteps; ++i) {
        QApplication::processEvents();
        SetOpacity(m_opacity + kFadeStep);
    }
}
